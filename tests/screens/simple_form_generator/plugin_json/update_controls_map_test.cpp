#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "screens/simple_form_generator/plugin_json/gen_control_to_json.h"
#include "screens/simple_form_generator/plugin_json/plugin_json_test_support.h"
#include "screens/simple_form_generator/plugin_json/update_controls_map.h"

namespace neska {
namespace {

using namespace plugin_json_test;

// Five fields a, b, c, d, e, each with validateA.
GenControls fiveFields() {
    GenControls out;
    for (const char* n : {"a", "b", "c", "d", "e"}) {
        auto c = GenControl::textField(n, std::string("Label ") + n);
        c->validate = validateA;
        c->key = std::string("key-") + n;
        out.push_back(c);
    }
    return out;
}

std::string marker(const PluginJson& list) { return "{CMD:UPDATE_CONTROLS_MAP:" + list.dump() + "}"; }

std::vector<std::string> names(const GenControls& controls) {
    std::vector<std::string> out;
    for (const auto& c : controls) out.push_back(c->fieldName);
    return out;
}

TEST(UpdateControls, TheFormShowsTheUpdatesControlsInItsOrder) {
    GenControls form = fiveFields();
    const GenControlPtr d = form[3];
    PluginJson list = controlsToJson({form[3], form[1]});
    list[0]["value"] = "changed";
    list[0]["label"] = "New label";
    PluginJson added = controlToJson(*GenControl::textField("f", "Added"));
    list.push_back(added);

    auto r = updateControls("Check the amount " + marker(list), form);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value(), "{CMD:UPDATE_CONTROLS}Check the amount ");
    EXPECT_EQ(names(form), (std::vector<std::string>{"d", "b", "f"}));
    // The same object, changed, with its callbacks and key.
    EXPECT_EQ(form[0], d);
    EXPECT_EQ(d->value, GenValue("changed"));
    EXPECT_EQ(d->label, "New label");
    EXPECT_EQ(validateOf(d->validate), &validateA);
    EXPECT_EQ(d->key, "key-d");
    // A new field comes without callbacks.
    EXPECT_FALSE(form[2]->validate);
    EXPECT_EQ(form[2]->label, "Added");
}

TEST(UpdateControls, WhatAnUpdateDoesNotCopy) {
    GenControls form = fiveFields();
    form[0]->allowImageEditing = true;
    form[0]->isTag = true;
    form[0]->maxWidth = 320;
    PluginJson list = controlsToJson({form[0]});
    list[0]["allowImageEditing"] = false;
    list[0]["isTag"] = false;
    list[0]["maxWidth"] = 10.0;
    list[0].erase("label");  // a left-out key takes its default
    ASSERT_TRUE(updateControls(marker(list), form).ok());
    ASSERT_EQ(form.size(), 1u);
    EXPECT_TRUE(form[0]->allowImageEditing);
    EXPECT_TRUE(form[0]->isTag);
    EXPECT_EQ(form[0]->maxWidth, 320);
    EXPECT_EQ(form[0]->label, "");
}

TEST(UpdateControls, MarkerControlsComeBackAsNewOnes) {
    GenControls form = {GenControl::row(), GenControl::textField("a", "A"), GenControl::endRow()};
    const GenControlPtr row = form[0];
    auto r = updateControls(marker(controlsToJson(form)), form);
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(form.size(), 3u);
    EXPECT_NE(form[0], row);
    EXPECT_EQ(form[0]->fieldName.rfind("fn_", 0), 0u);
    EXPECT_EQ(form[0]->controlType, GenControlType::row);
    EXPECT_EQ(form[2]->controlType, GenControlType::endRow);
}

TEST(UpdateControls, TheListIsReadWhereTheMarkerIs) {
    PluginJson list = controlsToJson({GenControl::textField("b", "B [x]")});
    struct Case {
        const char* what;
        std::string answer;
        std::string result;
        std::vector<std::string> fields;
    };
    const std::vector<Case> cases = {
        {"brackets around", "Rows [1-3] checked " + marker(list) + " see [note]",
         "{CMD:UPDATE_CONTROLS}Rows [1-3] checked  see [note]", {"b"}},
        {"no marker", "Total [ok]", "Total [ok]", {"a", "b", "c", "d", "e"}},
        {"marker without a list", "{CMD:UPDATE_CONTROLS_MAP:}", "{CMD:UPDATE_CONTROLS_MAP:}", {"a", "b", "c", "d", "e"}},
        {"list never closes", "{CMD:UPDATE_CONTROLS_MAP:[{\"fieldName\":\"b\"}", "{CMD:UPDATE_CONTROLS_MAP:[{\"fieldName\":\"b\"}",
         {"a", "b", "c", "d", "e"}},
        {"another command kept", "{CMD:UPDATE_CONTROLS_MAP: " + list.dump() + " }{CMD:TOAST:Done}",
         "{CMD:UPDATE_CONTROLS}{CMD:TOAST:Done}", {"b"}},
    };
    for (const auto& c : cases) {
        GenControls form = fiveFields();
        auto r = updateControls(c.answer, form);
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.error();
        EXPECT_EQ(r.value(), c.result) << c.what;
        EXPECT_EQ(names(form), c.fields) << c.what;
    }
}

TEST(UpdateControls, AListThatCannotBeReadLeavesTheFormAlone) {
    const std::vector<std::string> answers = {
        "{CMD:UPDATE_CONTROLS_MAP:[{\"fieldName\":\"a\"}]}",                          // no control type
        "{CMD:UPDATE_CONTROLS_MAP:[{\"fieldName\":\"a\",\"controlType\":\"text\"}, 5]}",  // not an object
        "{CMD:UPDATE_CONTROLS_MAP:[{\"fieldName\":\"a\",\"controlType\":\"text\",}]}",   // not JSON
    };
    for (const auto& answer : answers) {
        GenControls form = fiveFields();
        const GenControls before = form;
        auto r = updateControls(answer, form);
        EXPECT_FALSE(r.ok()) << answer;
        EXPECT_EQ(form, before) << answer;
        EXPECT_EQ(form[0]->label, "Label a") << answer;
    }
}

}  // namespace
}  // namespace neska

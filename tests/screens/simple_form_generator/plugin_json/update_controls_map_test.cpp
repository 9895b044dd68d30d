/*
 * Runs updateControls on answers that carry a JSON list of controls inside a command marker, and
 * checks both the returned text and the form it changes in place. An entry whose field name the
 * form already has is written into that existing object, an unknown name gives a new control, and
 * a field left out of the list leaves the form. Most tests build the list from real controls with
 * controlsToJson, alter some keys, wrap it with marker() and then compare names, object identity
 * and properties. A list that is found but cannot be read gives an error and must leave the form
 * untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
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

// Keeps the order of the controls, so one comparison checks which fields are left and where they
// stand.
std::vector<std::string> names(const GenControls& controls) {
    std::vector<std::string> out;
    for (const auto& c : controls) out.push_back(c->fieldName);
    return out;
}

TEST(UpdateControls, TheFormShowsTheUpdatesControlsInItsOrder) {
    GenControls form = fiveFields();
    // Held apart from the form, because the update reorders it: d stands at index 3 before and at
    // index 0 after, and only this pointer can show that it is still the same object.
    const GenControlPtr d = form[3];
    // Only d and b are listed, in that order, so a, c and e must be gone afterwards.
    PluginJson list = controlsToJson({form[3], form[1]});
    list[0]["value"] = "changed";
    list[0]["label"] = "New label";
    PluginJson added = controlToJson(*GenControl::textField("f", "Added"));
    list.push_back(added);

    auto r = updateControls("Check the amount " + marker(list), form);
    ASSERT_TRUE(r.ok()) << r.error();
    // The command moves to the front although the marker stood at the end, and the blank before
    // the marker stays in the text.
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
    // Set before the list is written and then reversed in the list, so a copied value would differ
    // from the kept one.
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
    // The label was "Label a". Leaving out the key clears it instead of keeping the old text.
    EXPECT_EQ(form[0]->label, "");
}

// The form's control of the field name that fullControl() carries, with its callbacks, key and
// its own expand icon (an update's icon of an unknown uniqueId is dropped).
GenControlPtr existingFull() {
    auto c = GenControl::textField("full", "Before");
    // Away from fullControl() in every key.
    c->controlType = GenControlType::text;
    c->dropdownDisplayControl = GenDropdownDisplay::code;
    c->dropdownDisplayList = GenDropdownDisplay::code;
    c->validate = validateA;
    c->key = "key-full";
    // The icon has validateB while the control has validateA, so a callback that ended up in the
    // wrong place would show.
    c->expandIcons.emplace_back(GenIcon{"add", std::nullopt}, "file", "File", validateB, "icon-1");
    return c;
}

TEST(UpdateControls, EveryCopiedPropertyReachesTheExistingControl) {
    const PluginJson full = controlToJson(*fullControl());
    // Each round builds its own existingFull(), so this one JSON describes the target's state
    // before every update.
    const PluginJson before = controlToJson(*existingFull());
    // What an update leaves as it was.
    const std::vector<std::string> kept = {"allowImageEditing", "isTag", "maxWidth"};
    int copied = 0;
    // One key at a time, so that two properties copied into each other's place show, then all at once.
    std::vector<std::string> keys;
    // A key with equal values on both sides could not show whether it was copied, so it is
    // skipped. The field name is left out because the update finds its control by it. The const
    // lookup in before needs the key to be there, so controlToJson has to write the same keys for
    // both controls.
    for (auto it = full.begin(); it != full.end(); ++it)
        if (it.key() != "fieldName" && before[it.key()] != *it) keys.push_back(it.key());
    // The empty key stands for the last round, which sends the full update.
    keys.push_back("");
    for (const std::string& key : keys) {
        // A single-key update starts from the target's own state, so that key is the only
        // difference and a value landing in another property shows up in the comparison.
        PluginJson update = key.empty() ? full : before;
        if (!key.empty()) update[key] = full[key];
        // The text control is not in the update, so it goes and the target moves from index 1 to
        // index 0.
        GenControls form = {GenControl::text("Other"), existingFull()};
        const GenControlPtr target = form[1];
        auto r = updateControls(marker(PluginJson::array({update})), form);
        ASSERT_TRUE(r.ok()) << key << ": " << r.error();
        ASSERT_EQ(form.size(), 1u) << key;
        EXPECT_EQ(form[0], target) << key;
        // The existing object now reads as the update does, but for what an update keeps.
        auto read = controlFromJson(update);
        ASSERT_TRUE(read.ok()) << key << ": " << read.error();
        // The expectation goes through controlFromJson too, so anything that reading itself
        // changes or drops is not counted as a failure of the update.
        PluginJson expected = controlToJson(*read.value());
        for (const std::string& k : kept) expected[k] = before[k];
        EXPECT_EQ(controlToJson(*target).dump(), expected.dump()) << key;
        // The three kept keys are run as well, but not counted as copied.
        if (key.empty() || std::find(kept.begin(), kept.end(), key) == kept.end()) ++copied;
        EXPECT_EQ(validateOf(target->validate), &validateA) << key;
        EXPECT_EQ(target->key, "key-full") << key;
        ASSERT_EQ(target->expandIcons.size(), 1u) << key;
        EXPECT_EQ(validateOf(target->expandIcons[0].validate), &validateB) << key;
    }
    // 53 keys less the six callbacks and key, the field name and the three kept, and the run with all.
    EXPECT_EQ(copied, 53 - 6 - 1 - 3 + 1);

    // Hiding and showing a field, the plug-in's usual update.
    GenControls form = fiveFields();
    // The list names all five fields in order, so form[2] remains field c through both updates.
    PluginJson list = controlsToJson(form);
    list[2]["isVisible"] = false;
    ASSERT_TRUE(updateControls(marker(list), form).ok());
    EXPECT_FALSE(form[2]->isVisible);
    list[2]["isVisible"] = true;
    ASSERT_TRUE(updateControls(marker(list), form).ok());
    EXPECT_TRUE(form[2]->isVisible);
}

TEST(UpdateControls, MarkerControlsComeBackAsNewOnes) {
    GenControls form = {GenControl::row(), GenControl::textField("a", "A"), GenControl::endRow()};
    // Holding the old row keeps it alive, so a new control cannot get its address and the
    // inequality below means a different object.
    const GenControlPtr row = form[0];
    auto r = updateControls(marker(controlsToJson(form)), form);
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(form.size(), 3u);
    EXPECT_NE(form[0], row);
    // rfind with position 0 looks only at the start, so this tests for the prefix "fn_".
    EXPECT_EQ(form[0]->fieldName.rfind("fn_", 0), 0u);
    EXPECT_EQ(form[0]->controlType, GenControlType::row);
    EXPECT_EQ(form[2]->controlType, GenControlType::endRow);
}

TEST(UpdateControls, TheListIsReadWhereTheMarkerIs) {
    // The label has a bracket pair inside a JSON string, so the end of the list cannot be found by
    // taking the first closing bracket.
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
        // An answer without a complete list is no error: it comes back unchanged and the form
        // keeps its five fields.
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.error();
        EXPECT_EQ(r.value(), c.result) << c.what;
        EXPECT_EQ(names(form), c.fields) << c.what;
    }
}

TEST(UpdateControls, AListThatCannotBeReadLeavesTheFormAlone) {
    // Each of these lists has its closing bracket, so it is found and then fails on reading,
    // unlike the list that never closes above. In the second answer the first entry is valid, so
    // applying entries one by one while reading would already have changed field a.
    const std::vector<std::string> answers = {
        "{CMD:UPDATE_CONTROLS_MAP:[{\"fieldName\":\"a\"}]}",                          // no control type
        "{CMD:UPDATE_CONTROLS_MAP:[{\"fieldName\":\"a\",\"controlType\":\"text\"}, 5]}",  // not an object
        "{CMD:UPDATE_CONTROLS_MAP:[{\"fieldName\":\"a\",\"controlType\":\"text\",}]}",   // not JSON
    };
    for (const auto& answer : answers) {
        GenControls form = fiveFields();
        // Copies the pointers, not the controls, so comparing with it shows replaced, removed or
        // reordered controls but no change inside one. The label check below covers that: the
        // second answer has no label and would have cleared it.
        const GenControls before = form;
        auto r = updateControls(answer, form);
        EXPECT_FALSE(r.ok()) << answer;
        EXPECT_EQ(form, before) << answer;
        EXPECT_EQ(form[0]->label, "Label a") << answer;
    }
}

}  // namespace
}  // namespace neska

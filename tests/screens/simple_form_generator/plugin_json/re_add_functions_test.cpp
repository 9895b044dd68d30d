/*
 * Checks that callbacks lost on the way through JSON are put back from the objects that were sent.
 * The control tests pass their controls through roundTrip, which can edit the JSON as a plug-in
 * would, and hand the rebuilt list together with the given one to reAddFunctions. Controls are
 * matched by field name, while cards, their actions, expand icons and menu entries go by uniqueId.
 * The tests then compare function addresses, or call the callback, to see which one arrived.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"
#include "screens/simple_form_generator/plugin_json/gen_control_from_json.h"
#include "screens/simple_form_generator/plugin_json/gen_control_to_json.h"
#include "screens/simple_form_generator/plugin_json/gen_menu_from_json.h"
#include "screens/simple_form_generator/plugin_json/gen_menu_to_json.h"
#include "screens/simple_form_generator/plugin_json/plugin_json_test_support.h"
#include "screens/simple_form_generator/plugin_json/re_add_functions.h"

namespace neska {
namespace {

using namespace plugin_json_test;

Task<std::string> pressA() { co_return "a"; }
Task<std::optional<std::string>> selectCard(PageRef, std::int64_t) { co_return std::nullopt; }
Task<std::optional<std::string>> changedCity(GenControls, PageRef) { co_return std::nullopt; }
Task<std::optional<std::string>> selectCity(PageRef, std::int64_t) { co_return std::nullopt; }
Task<std::optional<std::string>> refreshCity(std::int64_t) { co_return std::nullopt; }

using OnChangedFn = Task<std::optional<std::string>> (*)(GenControls, PageRef);
using SelectFn = Task<std::optional<std::string>> (*)(PageRef, std::int64_t);
// Needs the exact pointer type, as validateOf does: null means either an empty callback or one
// that holds something other than a plain function.
OnChangedFn onChangedOf(const GenOnChanged& f) {
    auto* p = f.target<OnChangedFn>();
    return p ? *p : nullptr;
}
SelectFn selectOf(const GenSelect& f) {
    auto* p = f.target<SelectFn>();
    return p ? *p : nullptr;
}

// What the plug-in hands back: the controls through their JSON, changed by edit.
GenControls roundTrip(const GenControls& given, const std::function<void(PluginJson&)>& edit = {}) {
    PluginJson j = controlsToJson(given);
    if (edit) edit(j);
    auto r = controlsFromJson(j);
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? r.value() : GenControls{};
}

TEST(ReAddFunctions, ControlsTakeBackTheirCallbacksByFieldName) {
    auto name = GenControl::textField("name", "Name");
    name->validate = validateA;
    // The key is not a callback but is restored in the same way: it comes back on a match and
    // stays empty on a control without one.
    name->key = "k-name";
    auto city = GenControl::textField("city", "City");
    city->validate = validateB;
    // A lambda has no address to compare, so the checks below ask only whether getArgs is set.
    city->getArgs = [](const GenControls&) { return std::optional<GenArgs>(); };
    city->key = "k-city";
    city->onChanged = changedCity;
    city->select = selectCity;
    // Not given back: the rebuilt control has none.
    city->refresh = refreshCity;
    GenControls given = {name, city};

    // Kept as they were: each gets its own back.
    GenControls same = reAddFunctions(roundTrip(given), given);
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(validateOf(same[0]->validate), &validateA);
    EXPECT_EQ(same[0]->key, "k-name");
    EXPECT_EQ(validateOf(same[1]->validate), &validateB);
    EXPECT_TRUE(same[1]->getArgs);
    EXPECT_EQ(same[1]->key, "k-city");
    EXPECT_EQ(onChangedOf(same[1]->onChanged), &changedCity);
    EXPECT_EQ(selectOf(same[1]->select), &selectCity);
    EXPECT_FALSE(same[1]->refresh);
    // name had none of these, so a value here would have leaked over from city.
    EXPECT_FALSE(same[0]->onChanged || same[0]->select || same[0]->getArgs);

    // Renamed, inserted, left out.
    GenControls changed = reAddFunctions(roundTrip(given,
                                                   [](PluginJson& j) {
                                                       j[0]["fieldName"] = "fullName";
                                                       // The new entry is a copy of city under another
                                                       // field name, which shows that likeness in the other
                                                       // keys earns no callbacks. After the insert the
                                                       // order is zip, fullName, city.
                                                       PluginJson added = j[1];
                                                       added["fieldName"] = "zip";
                                                       j.insert(j.begin(), added);
                                                   }),
                                         given);
    ASSERT_EQ(changed.size(), 3u);
    EXPECT_EQ(changed[0]->fieldName, "zip");
    EXPECT_FALSE(changed[0]->validate);
    EXPECT_FALSE(changed[0]->key);
    EXPECT_EQ(changed[1]->fieldName, "fullName");
    EXPECT_FALSE(changed[1]->validate);
    EXPECT_FALSE(changed[1]->onChanged || changed[1]->select || changed[1]->getArgs);
    // city has moved from index 1 to index 2 and still gets its own callbacks, so position plays
    // no part in the match.
    EXPECT_EQ(validateOf(changed[2]->validate), &validateB);
    EXPECT_EQ(onChangedOf(changed[2]->onChanged), &changedCity);
    EXPECT_EQ(selectOf(changed[2]->select), &selectCity);
    EXPECT_TRUE(changed[2]->getArgs);
    EXPECT_FALSE(changed[2]->refresh);
}

TEST(ReAddFunctions, ShortAndLongListsMatchAlike) {
    // A long list is matched through an index, a short one control by control.
    for (int count : {3, 15, 16, 40}) {
        GenControls given;
        // The two "twice" controls added below bring the total to count. For 3 the list is f0,
        // twice, twice.
        for (int i = 0; i < count - 2; ++i) {
            auto c = GenControl::textField("f" + std::to_string(i), "F");
            // Neighbours get different functions, f0 validateB and f1 validateA, so a match that
            // is off by one shows.
            c->validate = i % 2 ? validateA : validateB;
            given.push_back(c);
        }
        // Two of one field name: the first gives its callbacks.
        auto first = GenControl::textField("twice", "First");
        first->validate = validateA;
        first->key = "first";
        auto second = GenControl::textField("twice", "Second");
        second->validate = validateB;
        second->key = "second";
        // Index 1 keeps a plain control at index 0, the one the edit renames, and puts "First"
        // ahead of "Second", which goes to the end. This needs at least one plain control, so
        // count must be 3 or more.
        given.insert(given.begin() + 1, first);
        given.push_back(second);
        GenControls back = reAddFunctions(roundTrip(given,
                                                    [](PluginJson& j) {
                                                        j[0]["fieldName"] = "unknown";
                                                        // Reversing puts the entry made from "Second" before
                                                        // the one made from "First", so the result can't be
                                                        // right merely because both lists run in the same
                                                        // order.
                                                        std::reverse(j.begin(), j.end());
                                                    }),
                                          given);
        ASSERT_EQ(back.size(), given.size()) << count;
        for (size_t i = 0; i < back.size(); ++i) {
            const GenControl& b = *back[i];
            // Undoes the reversal: with 3 controls, back[0] belongs to given[2] and back[2] to
            // given[0].
            const GenControl& g = *given[given.size() - 1 - i];
            if (b.fieldName == "unknown") {
                EXPECT_EQ(i, back.size() - 1) << count;
                EXPECT_FALSE(b.validate) << count;
            } else if (b.fieldName == "twice") {
                // Holds for both entries of that name, including the one written from "Second":
                // the order in the given list decides, not the order in the returned one.
                EXPECT_EQ(b.key, "first") << count;
                EXPECT_EQ(validateOf(b.validate), &validateA) << count;
            } else {
                EXPECT_EQ(b.fieldName, g.fieldName) << count;
                EXPECT_EQ(validateOf(b.validate), validateOf(g.validate)) << count << " " << b.fieldName;
            }
        }
    }
}

TEST(ReAddFunctions, CardsActionsColumnsAndExpandIcons) {
    auto inner = GenControl::textField("qty", "Qty");
    inner->validate = validateA;
    GenCardAction action(0xFF00FF00, std::nullopt, "Edit", pressA, {.uniqueId = "act-edit"});
    auto card = GenCard::make({GenCardColumn({inner}, 50, WidthType::variablePercentage, "col-keep"),
                               GenCardColumn({GenControl::text("x")}, 50, WidthType::variablePercentage, "col-drop")},
                              9, {.actions = {action}, .uniqueId = "card"});
    card->select = selectCard;
    auto control = GenControl::genCardControl(card, "cardField");
    control->expandIcons.emplace_back(GenIcon{"edit", std::nullopt}, "camera", "Photo", validateA, "icon-1");
    control->expandIcons.emplace_back(GenIcon{"edit", std::nullopt}, "file", "File", validateB, "icon-2");
    GenControls given = {control};

    GenControls back = reAddFunctions(roundTrip(given,
                                                [](PluginJson& j) {
                                                    PluginJson& c = j[0]["genCard"];
                                                    // Copies the known action and changes nothing but
                                                    // its uniqueId, so the equal label and colour are
                                                    // shown not to count as a match.
                                                    PluginJson added = c["actions"][0];
                                                    added["uniqueId"] = "act-new";
                                                    c["actions"].push_back(added);
                                                    // Drops "col-drop", leaving "col-keep" to show that
                                                    // the remaining column's controls are still served.
                                                    c["columns"].erase(1);
                                                    j[0]["expandIcons"][0]["uniqueId"] = "icon-changed";
                                                }),
                                      given);
    ASSERT_EQ(back.size(), 1u);
    const GenCard& b = *back[0]->genCard;
    EXPECT_TRUE(b.select);
    ASSERT_EQ(b.actions.size(), 2u);
    EXPECT_TRUE(b.actions[0].onPressed);
    // An action with an unknown uniqueId stays in the card, just without a callback.
    EXPECT_FALSE(b.actions[1].onPressed);
    ASSERT_EQ(b.columns.size(), 1u);
    // The restoring reaches controls nested in a card's columns, not just those at the top of the
    // list.
    EXPECT_EQ(validateOf(b.columns[0].controls.at(0)->validate), &validateA);
    // Expand icons differ from actions here: the one whose uniqueId was changed is missing from
    // the result, where an unmatched action is kept. Only "icon-2" is left, with its own validate.
    ASSERT_EQ(back[0]->expandIcons.size(), 1u);
    EXPECT_EQ(back[0]->expandIcons[0].uniqueId, "icon-2");
    EXPECT_EQ(validateOf(back[0]->expandIcons[0].validate), &validateB);

    // A card whose uniqueId changed takes nothing.
    GenControls other = reAddFunctions(
        roundTrip(given, [](PluginJson& j) { j[0]["genCard"]["uniqueId"] = "another"; }), given);
    EXPECT_FALSE(other[0]->genCard->select);
    // The action still carries its old uniqueId "act-edit", but actions are looked up inside a
    // matched card, so it gets nothing either.
    EXPECT_FALSE(other[0]->genCard->actions[0].onPressed);
}

TEST(ReAddFunctions, ControlsInSheetCellsMatchInTheirRow) {
    auto a = GenControl::textField("pick", "Pick");
    // Both controls share the field name "pick" and differ in their callback. Were the sheet's
    // controls matched as one flat list, the first would win and both rows would end up with
    // validateA.
    a->validate = validateA;
    auto b = GenControl::textField("pick", "Pick");
    b->validate = validateB;
    auto sheet = NeskaSheet::create({.titles = {"c"}, .types = {SheetColumnType::Control},
                                     .data = {{sheetCellOf(a)}, {sheetCellOf(b)}}});
    ASSERT_TRUE(sheet.ok());
    auto viewer = GenControl::neskaSheetViewer(std::make_shared<NeskaSheet>(std::move(sheet).value()), "Grid", "grid");
    GenControls given = {viewer};
    GenControls back = reAddFunctions(roundTrip(given), given);
    ASSERT_TRUE(back.at(0)->neskaSheet);
    const auto& rows = back[0]->neskaSheet->data();
    // Row 0 gets validateA and row 1 validateB, so the row is part of the match as well as the
    // name.
    EXPECT_EQ(validateOf(genControlOf(rows[0][0])->validate), &validateA);
    EXPECT_EQ(validateOf(genControlOf(rows[1][0])->validate), &validateB);
}

TEST(ReAddFunctions, MenuEntriesByUniqueId) {
    int calls = 0;
    GenMenuItem known = GenMenuItem::list("Items", "Items");
    // A counter stands in for an address comparison: calling the restored callback and seeing
    // calls go to 1 proves that it is this lambda. It holds calls by reference, so it must not
    // outlive the test body.
    known.select = [&calls] { ++calls; };
    std::vector<GenMenuItem> given = {known};
    PluginJson j = menuItemsToJson(given);
    // Equal to the known entry except for the uniqueId, so title and type are ruled out as grounds
    // for a match.
    PluginJson stranger = j[0];
    stranger["uniqueId"] = "not-sent";
    j.push_back(stranger);
    auto read = menuItemsFromJson(j);
    ASSERT_TRUE(read.ok()) << read.error();
    auto back = reAddFunctionsMenuItems(read.value(), given);
    ASSERT_EQ(back.size(), 2u);
    // Must stop the test on failure, because the next line calls the callback.
    ASSERT_TRUE(back[0].select);
    back[0].select();
    EXPECT_EQ(calls, 1);
    // An entry that was not sent is kept in its place and simply has no callback.
    EXPECT_EQ(back[1].uniqueId, "not-sent");
    EXPECT_FALSE(back[1].select);
}

}  // namespace
}  // namespace neska

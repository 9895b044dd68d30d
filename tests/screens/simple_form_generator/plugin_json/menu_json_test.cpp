/*
 * Sends menu entries to plug-in JSON and back, and pins down which entry objects the reader
 * refuses. The first test writes one filled entry, checks its keys, then reads it back in a list
 * beside a separator. The second keeps one valid separator object as a base and breaks a copy of
 * it in one place per case, so a failure points to a single key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "screens/simple_form_generator/gen_menu_item.h"
#include "screens/simple_form_generator/plugin_json/gen_menu_from_json.h"
#include "screens/simple_form_generator/plugin_json/gen_menu_to_json.h"

namespace neska {
namespace {

TEST(MenuJson, EntriesRoundTripWithTheirKeysInOrder) {
    GenMenuItem item = GenMenuItem::form("DocForm", "Invoices", "SALES", GenIcon{"receipt", 0xFF336699});
    item.rightCode = "M.INV";
    // The callback has to be set: the null expected below then shows that a callback's content is
    // not written.
    item.select = [] {};
    PluginJson o = menuItemToJson(item);
    std::vector<std::string> keys;
    for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
    // This order is not alphabetical, so the check fails if PluginJson becomes a type that sorts
    // its keys, as nlohmann's default json does.
    EXPECT_EQ(keys, (std::vector<std::string>{"uniqueId", "type", "icon", "title", "childTableName", "argument",
                                              "rightCode", "select"}));
    EXPECT_TRUE(o["select"].is_null());
    EXPECT_EQ(o["type"], "form");
    auto back = menuItemsFromJson(menuItemsToJson({item, GenMenuItem::separator()}));
    ASSERT_TRUE(back.ok()) << back.error();
    ASSERT_EQ(back.value().size(), 2u);
    const GenMenuItem& b = back.value()[0];
    EXPECT_EQ(b.uniqueId, item.uniqueId);
    EXPECT_EQ(b.type, GenMenuItemType::form);
    EXPECT_EQ(b.icon, item.icon);
    EXPECT_EQ(b.title, "Invoices");
    EXPECT_EQ(b.childTableName, "DocForm");
    EXPECT_EQ(b.argument, "SALES");
    EXPECT_EQ(b.rightCode, "M.INV");
    EXPECT_FALSE(b.select);
    EXPECT_EQ(back.value()[1].type, GenMenuItemType::separator);
}

TEST(MenuJson, ReadingRules) {
    const PluginJson separator = {{"type", "separator"}, {"title", ""}, {"childTableName", ""}, {"argument", ""},
                                  {"rightCode", ""}};
    // Without a uniqueId each read makes a new one.
    auto a = menuItemFromJson(separator);
    auto b = menuItemFromJson(separator);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a.value().uniqueId.size(), 36u);
    EXPECT_NE(a.value().uniqueId, b.value().uniqueId);

    struct Case {
        const char* what;
        const char* key;
        PluginJson value;
    };
    const std::vector<Case> failing = {
        {"capital kind", "type", "List"},
        {"unknown kind", "type", "page"},
        {"no kind", "type", nullptr},
        {"no title", "title", nullptr},
        {"no child table", "childTableName", nullptr},
        {"no argument", "argument", nullptr},
        {"no right code", "rightCode", nullptr},
        {"number title", "title", 3},
        {"text icon", "icon", "menu"},
    };
    for (const auto& c : failing) {
        PluginJson j = separator;
        // A null in the table means the key is taken out, not set to null: "no title" reads an
        // object without a title key.
        if (c.value.is_null()) j.erase(c.key);
        else j[c.key] = c.value;
        EXPECT_FALSE(menuItemFromJson(j).ok()) << c.what;
    }
    // The first bad entry fails the list.
    PluginJson bad = separator;
    bad["type"] = "List";
    EXPECT_FALSE(menuItemsFromJson(PluginJson::array({separator, bad})).ok());
    // The same object reads well as a single entry, but the list reader wants an array.
    EXPECT_FALSE(menuItemsFromJson(separator).ok());
}

}  // namespace
}  // namespace neska

/*
 * Checks the plain records behind cards, columns, actions, menu items and page arguments. The
 * tests share no state: each builds its records through the public builders or constructors, then
 * compares the defaults that were filled in and the values that were given. Generated ids are
 * checked for being distinct, not for their content.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_menu_item.h"

namespace neska {
namespace {

TEST(GenCard, CardsWithoutIdGetDistinctIdsAndAGivenIdIsKept) {
    // Both cards are made from the same input, so the differing ids can't be derived from it.
    const auto a = GenCard::make({}, 1);
    const auto b = GenCard::make({}, 1);
    EXPECT_EQ(a->uniqueId.size(), 36u);
    EXPECT_NE(a->uniqueId, b->uniqueId);
    EXPECT_EQ(GenCard::make({}, 1, {.uniqueId = "card-7"})->uniqueId, "card-7");
}

TEST(GenCard, ColoursDefaultToWhiteWithGreyOverAndPressed) {
    const auto plain = GenCard::make({}, 3);
    EXPECT_EQ(plain->backColor, std::vector<ArgbColor>{0xFFFFFFFF});
    EXPECT_EQ(plain->backColorOver, std::vector<ArgbColor>{0xFFE0E0E0});
    EXPECT_EQ(plain->backColorPressed, std::vector<ArgbColor>{0xFFBDBDBD});
    EXPECT_TRUE(plain->actions.empty());
    EXPECT_FALSE(plain->isDraggable);

    // Only the normal colour is given. The colour for hovering keeps its grey default and is not
    // worked out from the green and blue.
    const auto coloured = GenCard::make({}, 3, {.backColor = std::vector<ArgbColor>{0xFF00FF00, 0xFF0000FF}});
    EXPECT_EQ(coloured->backColor, (std::vector<ArgbColor>{0xFF00FF00, 0xFF0000FF}));
    EXPECT_EQ(coloured->backColorOver, std::vector<ArgbColor>{0xFFE0E0E0});
}

TEST(GenCard, ColumnBuildersFixTheWidthRule) {
    struct Case {
        GenCardColumn column;
        int width;
        WidthType rule;
    };
    // The number is stored as given and the builder chosen decides its unit: 70 means pixels in
    // the first row, 50 means per cent in the second.
    const std::vector<Case> cases = {
        {GenCardColumn::fixedWidth({GenControl::text("a")}, 70), 70, WidthType::fixedPixels},
        {GenCardColumn::variableWidth({GenControl::text("b")}, 50), 50, WidthType::variablePercentage},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.column.width, k.width);
        EXPECT_EQ(k.column.widthType, k.rule);
        EXPECT_EQ(k.column.controls.size(), 1u);
    }
    EXPECT_NE(cases[0].column.uniqueId, cases[1].column.uniqueId);
}

TEST(GenCard, ActionCaptionIsWhiteUnlessStyled) {
    const GenCardAction plain(0xFFFF0000, GenIcon{"delete", std::nullopt}, "Remove", nullptr);
    EXPECT_EQ(plain.textStyle.color, 0xFFFFFFFF);
    // Without the option the plugin name is unset, which is tested as false.
    EXPECT_FALSE(plain.pluginOnPressed);
    // A given text style takes the place of the white default, here with black.
    const GenCardAction styled(0xFFFF0000, std::nullopt, "Remove", nullptr,
                               {.pluginOnPressed = "onRemove", .textStyle = TextStyle{.color = 0xFF000000}});
    EXPECT_EQ(styled.textStyle.color, 0xFF000000);
    EXPECT_EQ(styled.pluginOnPressed, "onRemove");
    EXPECT_NE(plain.uniqueId, styled.uniqueId);
}

TEST(GenMenuItem, BuildersGiveTypeTargetAndArgument) {
    const GenIcon gear{"settings", std::nullopt};
    struct Case {
        const char* name;
        GenMenuItem item;
        GenMenuItemType type;
        std::string childTableName, argument, title;
        std::optional<GenIcon> icon;
    };
    // The builders differ in what they fill. A function item has only a title and a separator not
    // even that. formBusinessLogic makes no type of its own: it gives a form item on "BaseBL" with
    // the tool's name as the argument.
    const std::vector<Case> cases = {
        {"list", GenMenuItem::list("Item", "Items"), GenMenuItemType::list, "Item", "", "Items", std::nullopt},
        {"form", GenMenuItem::form("Company", "Company", "setup", gear), GenMenuItemType::form, "Company", "setup",
         "Company", gear},
        {"menu", GenMenuItem::menu("Tools", gear, "Tools"), GenMenuItemType::menu, "Tools", "", "Tools", gear},
        {"function", GenMenuItem::function("3 messages"), GenMenuItemType::function, "", "", "3 messages",
         std::nullopt},
        {"separator", GenMenuItem::separator(), GenMenuItemType::separator, "", "", "", std::nullopt},
        {"formBusinessLogic", GenMenuItem::formBusinessLogic(gear, "tool.SyncAttachment", "Sync attachments"),
         GenMenuItemType::form, "BaseBL", "tool.SyncAttachment", "Sync attachments", gear},
    };
    // A set drops duplicates, so its size equals the number of cases only if every item got its
    // own id.
    std::set<std::string> ids;
    for (const Case& k : cases) {
        // Adds the row's name to each failure message in this pass of the loop.
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.item.type, k.type);
        EXPECT_EQ(k.item.childTableName, k.childTableName);
        EXPECT_EQ(k.item.argument, k.argument);
        EXPECT_EQ(k.item.title, k.title);
        EXPECT_EQ(k.item.icon, k.icon);
        // No builder sets these two, so they hold their defaults in every row.
        EXPECT_TRUE(k.item.rightCode.empty());
        EXPECT_FALSE(k.item.select);
        ids.insert(k.item.uniqueId);
    }
    EXPECT_EQ(ids.size(), cases.size());
    // The two directions use different texts: writing puts the type name in front, while reading
    // takes the bare name. Reading also minds the case, so "Separator" finds nothing.
    EXPECT_EQ(enumToString(GenMenuItemType::separator), "GenMenuItemType.separator");
    EXPECT_EQ(genMenuItemTypeFromName("separator"), GenMenuItemType::separator);
    EXPECT_FALSE(genMenuItemTypeFromName("Separator"));
}

TEST(GenPageArguments, TextFormsNameTheirFields) {
    // Unset fields are still written, an empty name as nothing between the colon and the comma and
    // a missing parent as 0.
    EXPECT_EQ(GenListArguments{.tableName = "Item"}.toString(), "tableName: Item, parentTableName: , parentId: 0");
    EXPECT_EQ((GenListArguments{.tableName = "DocRow", .parentTableName = "Doc", .parentId = 42}.toString()),
              "tableName: DocRow, parentTableName: Doc, parentId: 42");
    EXPECT_EQ((GenMenuArguments{.title = "Tools", .childTableName = "ToolsMenu"}.toString()),
              "title: Tools, childTableName: ToolsMenu");

    const GenFormArguments form{.objectId = 5, .title = "Item", .tableName = "Item", .parentId = 2, .isSelect = true};
    // Answers a changed copy and leaves the original, which is const, as it was. Setting the id
    // back to 5 must give an equal record, which shows that title, parent and isSelect came along.
    const GenFormArguments next = form.withObjectId(6);
    EXPECT_EQ(next.objectId, 6);
    EXPECT_EQ(next.withObjectId(5), form);
}

}  // namespace
}  // namespace neska

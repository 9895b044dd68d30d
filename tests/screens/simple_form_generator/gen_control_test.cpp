/*
 * Pins down what the GenControl builders and their helper types produce, so that a changed default
 * shows up as a failed row. The largest test walks a table: each row builds one control, the loop
 * compares the properties that all kinds share, and then the row's own extra checks run. The other
 * tests cover the shared button styles, the text forms of controls and shortcuts, the rules by
 * which create fills the values, and the mapping between enum values and names. Callbacks are
 * handed over and at most tested for being there.
 */
#include "screens/simple_form_generator/gen_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/chart_map.h"
#include "screens/simple_form_generator/gen_card.h"

namespace neska {
namespace {

// Alpha comes first, so 0xFF at the front means fully opaque.
constexpr ArgbColor kButtonBlue = 0xFF1967D2;
constexpr ArgbColor kButtonWhite = 0xFFFFFFFF;

// Compares through == inside EXPECT_TRUE so that the failure text can show both values by toText.
// what says which of a control's values was wrong, since the callers check several in a row.
void expectGenValue(const GenValue& got, const GenValue& want, const char* what) {
    EXPECT_TRUE(got == want) << what << ": " << got.toText() << " instead of " << want.toText();
}

// A callback with the signature that the builders and validate take. The tests check at most
// whether it was stored, so what it answers plays no part.
Task<std::string> answerNothing(GenControls, PageRef) { co_return std::string(); }

// Which standard style a control must carry: none means that buttonStyle is not set, the other two
// name the shared objects of ButtonStyles.
enum class ButtonLook { none, main, other };

// One row per builder: what the call gives, and what every control of that kind must show.
struct BuilderCase {
    const char* name;
    // A function instead of a finished control, so the building happens inside the loop, where the
    // trace already names the row.
    std::function<GenControlPtr()> build;
    GenControlType kind;
    std::string fieldName;
    std::string label;
    // The three values are listed apart because a builder may set them differently. An empty
    // GenValue here means that the control must hold none.
    GenValue initialValue;
    GenValue value;
    GenValue previousValue;
    // Controls that are not buttons carry childTable too, so the default fits their rows and says
    // nothing about a child table.
    GenButtonType buttonType = GenButtonType::childTable;
    ButtonLook look = ButtonLook::none;
    // The icon of a button. The icon controls keep theirs in the three values instead, so their
    // rows expect none here.
    std::optional<GenIcon> icon = std::nullopt;
    // The fixed settings of the kind beyond the columns above.
    std::function<void(const GenControl&)> fixed = nullptr;
};

TEST(GenControlBuilders, EachBuilderGivesItsKindNamesCaptionsValuesAndLook) {
    // Button controls hold a ButtonValue. The select and save rows expect on as the initial value
    // but off as value and previousValue, while the other buttons have off in all three.
    const ButtonValue off{};
    const ButtonValue on{.isSelected = true};
    const DateTime date = DateTime::local(2026, 3, 1, 10, 30);
    // pie, sheet and card are made once and captured by the rows, so a row can check that the
    // control holds the object it was given and not some other one.
    const ChartMapPtr pie = ChartMap::make({{"type", "pie"}, {"values", {1, 2}}});
    const auto sheet = std::make_shared<NeskaSheet>();
    const auto card = GenCard::make({}, 7);
    const GenIcon star{"star", kButtonBlue};
    // Most input controls repeat one value three times, and some rows differ on purpose:
    // horizontalSpace has 10.0 as its initial value only, chart leaves previousValue empty, and
    // layoutDesigner leaves the initial value empty but fills the other two.
    const std::vector<BuilderCase> cases = {
        {"stick", [] { return GenControl::stick(); }, GenControlType::stick, "", "", {}, {}, {}},
        {"row", [] { return GenControl::row(); }, GenControlType::row, "", "", {}, {}, {}},
        {"startRow", [] { return GenControl::startRow(); }, GenControlType::startRow, "", "", {}, {}, {}},
        {"endRow", [] { return GenControl::endRow(); }, GenControlType::endRow, "", "", {}, {}, {}},
        {"popupFormBegin",
         [] { return GenControl::popupFormBegin("grp", "Group", {.initialValue = 3, .isVisible = false}); },
         GenControlType::popupForm, "grp", "Group", 3, 3, 3, GenButtonType::childTable, ButtonLook::none, std::nullopt,
         [](const GenControl& c) {
             // The call asks just for isVisible = false. The other two flags are set by the
             // builder itself.
             EXPECT_TRUE(c.willShow);
             EXPECT_FALSE(c.isVisible);
             EXPECT_TRUE(c.showPopupWidgets);
         }},
        {"popupFormEnd", [] { return GenControl::popupFormEnd(); }, GenControlType::popupForm, "", "", {}, {}, {}},
        {"genCardControl", [card] { return GenControl::genCardControl(card, "cardField"); }, GenControlType::genCard,
         "cardField", "", {}, {}, {}, GenButtonType::childTable, ButtonLook::none, std::nullopt,
         [card](const GenControl& c) { EXPECT_EQ(c.genCard, card); }},
        {"separator", [] { return GenControl::separator("Totals"); }, GenControlType::separator, "", "Totals", {}, {},
         {}},
        {"horizontalSpace", [] { return GenControl::horizontalSpace(); }, GenControlType::horizontalSpace, "", "",
         10.0, {}, {}, GenButtonType::childTable, ButtonLook::none, std::nullopt,
         [](const GenControl& c) { EXPECT_TRUE(c.isSmall); }},
        {"text", [] { return GenControl::text("Total"); }, GenControlType::text, "", "Total", {}, {}, {},
         GenButtonType::childTable, ButtonLook::none, std::nullopt,
         [](const GenControl& c) {
             // Neither is passed in the call: a plain text is visible and takes the full width.
             EXPECT_TRUE(c.isVisible);
             EXPECT_EQ(c.widthPercentage, 100);
         }},
        {"tag", [] { return GenControl::tag("New", TextStyle{.color = kButtonBlue}, {.isSmall = true}); },
         GenControlType::text, "", "New", {}, {}, {}, GenButtonType::childTable, ButtonLook::none, std::nullopt,
         [](const GenControl& c) {
             // A tag shares its control type with plain text, so this flag is what tells them
             // apart.
             EXPECT_TRUE(c.isTag);
             EXPECT_TRUE(c.isSmall);
             EXPECT_EQ(c.textStyle->color, kButtonBlue);
         }},
        {"textField",
         [] { return GenControl::textField("code", "Code", {.initialValue = "IT1", .isNotEmpty = true, .willShow = true}); },
         GenControlType::textField, "code", "Code", "IT1", "IT1", "IT1", GenButtonType::childTable, ButtonLook::none,
         std::nullopt,
         [](const GenControl& c) {
             EXPECT_TRUE(c.isNotEmpty);
             EXPECT_TRUE(c.willShow);
         }},
        {"dropdown",
         [] {
             // Just the display of the list is chosen here. The check below expects the closed
             // control to keep its own setting, codeAndName, so the two displays are independent.
             return GenControl::dropdown("unit", "Unit",
                                         {.dropdownDisplayList = GenDropdownDisplay::name,
                                          .dropdownItems = std::map<std::string, std::string>{{"KG", "Kilogram"}},
                                          .initialValue = "KG"});
         },
         GenControlType::dropdown, "unit", "Unit", "KG", "KG", "KG", GenButtonType::childTable, ButtonLook::none,
         std::nullopt,
         [](const GenControl& c) {
             EXPECT_EQ(c.dropdownDisplayControl, GenDropdownDisplay::codeAndName);
             EXPECT_EQ(c.dropdownDisplayList, GenDropdownDisplay::name);
             EXPECT_EQ(c.dropdownItems->at("KG"), "Kilogram");
         }},
        {"dateTimePicker", [date] { return GenControl::dateTimePicker("due", date, "Due", 50); },
         GenControlType::dateTimePicker, "due", "Due", date, date, date, GenButtonType::childTable, ButtonLook::none,
         std::nullopt, [](const GenControl& c) { EXPECT_EQ(c.widthPercentage, 50); }},
        {"dateTimePicker without date", [] { return GenControl::dateTimePicker("due", std::nullopt, "Due"); },
         GenControlType::dateTimePicker, "due", "Due", {}, {}, {}},
        {"switchBox", [] { return GenControl::switchBox("active", true, "Active"); }, GenControlType::switchBox,
         "active", "Active", true, true, true},
        {"checkBox", [] { return GenControl::checkBox("ok", false, "OK"); }, GenControlType::checkBox, "ok", "OK",
         false, false, false},
        {"buttonFunction",
         [] { return GenControl::buttonFunction("Print", answerNothing, {.fieldName = "print", .shortcut = ShortCut{"Enter"}}); },
         GenControlType::button, "print", "Print", off, off, off, GenButtonType::function, ButtonLook::other, std::nullopt,
         [](const GenControl& c) {
             // The callback of a function button ends up in validate, the one that
             // triggerControlAction prefers over select and onChanged.
             EXPECT_TRUE(c.validate);
             EXPECT_EQ(c.shortcut, ShortCut{"Enter"});
         }},
        {"buttonChildTable", [] { return GenControl::buttonChildTable("Stock", "Stock", {.parentId = 9}); },
         GenControlType::button, "", "Stock", off, off, off, GenButtonType::childTable, ButtonLook::other, std::nullopt,
         [](const GenControl& c) {
             EXPECT_EQ(c.childTableName, "Stock");
             EXPECT_EQ(c.parentId, 9);
         }},
        {"buttonSubForm", [] { return GenControl::buttonSubForm("Address", "address", nullptr); },
         GenControlType::button, "", "Address", off, off, off, GenButtonType::subForm, ButtonLook::other, std::nullopt,
         [](const GenControl& c) {
             // The first argument is the caption and the second the sub-form; the different
             // capitals in this row show that they are not swapped.
             EXPECT_EQ(c.subForm, "address");
             EXPECT_EQ(c.textAlign, GenTextAlign::center);
         }},
        {"buttonEdit", [] { return GenControl::buttonEdit(); }, GenControlType::button, "btnEdit", "Edit", off, off,
         off, GenButtonType::edit, ButtonLook::other, GenIcon{"edit", kButtonBlue}},
        {"buttonEdit without icon", [] { return GenControl::buttonEdit({.isIcon = false}); }, GenControlType::button,
         "btnEdit", "Edit", off, off, off, GenButtonType::edit, ButtonLook::other, std::nullopt},
        {"buttonSelect", [] { return GenControl::buttonSelect(); }, GenControlType::button, "btnSelect", "Select", on,
         off, off, GenButtonType::select, ButtonLook::main, GenIcon{"check", kButtonWhite}},
        {"buttonSave", [] { return GenControl::buttonSave({.widthPercentage = 30}); }, GenControlType::button,
         "btnSave", "Save", on, off, off, GenButtonType::save, ButtonLook::main, GenIcon{"save", kButtonBlue},
         [](const GenControl& c) { EXPECT_EQ(c.widthPercentage, 30); }},
        {"buttonCancel", [] { return GenControl::buttonCancel(); }, GenControlType::button, "btnCancel", "Cancel", off,
         off, off, GenButtonType::cancel, ButtonLook::other, GenIcon{"cancel", kButtonBlue}},
        {"buttonCancel named", [] { return GenControl::buttonCancel({.fieldName = "btnBack"}); },
         GenControlType::button, "btnBack", "Cancel", off, off, off, GenButtonType::cancel, ButtonLook::other,
         GenIcon{"cancel", kButtonBlue}},
        {"buttonDelete", [] { return GenControl::buttonDelete(); }, GenControlType::button, "btnDelete", "Delete", off,
         off, off, GenButtonType::delete_, ButtonLook::other, GenIcon{"delete", kButtonBlue},
         [](const GenControl& c) { EXPECT_TRUE(c.showLoadingForValidate); }},
        {"iconControl", [star] { return GenControl::iconControl(star, "fav"); }, GenControlType::icon, "fav", "", star,
         star, star, GenButtonType::childTable, ButtonLook::none, std::nullopt,
         [](const GenControl& c) {
             // Alignment and small size come from the builder, as the call gives just the icon and
             // a field name. iconFunction below must agree and adds the callback.
             EXPECT_EQ(c.textAlign, GenTextAlign::end);
             EXPECT_TRUE(c.isSmall);
         }},
        {"iconFunction", [star] { return GenControl::iconFunction(star, answerNothing); }, GenControlType::icon, "", "",
         star, star, star, GenButtonType::childTable, ButtonLook::none, std::nullopt,
         [](const GenControl& c) {
             EXPECT_EQ(c.textAlign, GenTextAlign::end);
             EXPECT_TRUE(c.isSmall);
             EXPECT_TRUE(c.validate);
         }},
        {"image", [] { return GenControl::image("photo.png", answerNothing, "pic"); }, GenControlType::image, "pic", "",
         "photo.png", "photo.png", "photo.png"},
        {"assetImage", [] { return GenControl::assetImage("label-guideline", "images/label_guidelines.png"); },
         GenControlType::assetImage, "label-guideline", "", "images/label_guidelines.png",
         "images/label_guidelines.png", "images/label_guidelines.png"},
        {"circleAvatar", [] { return GenControl::circleAvatar(kButtonBlue, "avatar", "JD", std::nullopt); },
         GenControlType::circleAvatar, "avatar", "JD", "", "", "", GenButtonType::childTable, ButtonLook::none, std::nullopt,
         [](const GenControl& c) {
             // The colour comes from the call; the alignment, the 20 lines and the small size are
             // the builder's own.
             EXPECT_EQ(c.backColor, kButtonBlue);
             EXPECT_EQ(c.textAlign, GenTextAlign::center);
             EXPECT_EQ(c.maxLines, 20);
             EXPECT_TRUE(c.isSmall);
         }},
        {"list", [] { return GenControl::list("DocRow", 12); }, GenControlType::list, "", "", {}, {}, {},
         GenButtonType::childTable, ButtonLook::none, std::nullopt,
         [](const GenControl& c) {
             // Table and parent id come from the call, while the missing search box is a default
             // of this builder.
             EXPECT_EQ(c.childTableName, "DocRow");
             EXPECT_EQ(c.parentId, 12);
             EXPECT_FALSE(c.hasSearchBox);
         }},
        {"timer", [] { return GenControl::timer("tick", 5000, "Tick", answerNothing); }, GenControlType::timer, "tick",
         "Tick", 5000, 5000, 5000},
        {"progressBar", [] { return GenControl::progressBar("load", "Loading", {.initialValue = 0.5}); },
         GenControlType::progressBar, "load", "Loading", 0.5, 0.5, 0.5, GenButtonType::childTable, ButtonLook::none,
         std::nullopt, [](const GenControl& c) { EXPECT_EQ(c.textAlign, GenTextAlign::center); }},
        {"chart", [pie] { return GenControl::chart("sales", pie, "Sales"); }, GenControlType::chart, "sales", "Sales",
         pie, pie, {}},
        {"neskaSheetViewer", [sheet] { return GenControl::neskaSheetViewer(sheet, "Grid"); },
         GenControlType::neskaSheetViewer, "", "Grid", {}, {}, {}, GenButtonType::childTable, ButtonLook::none,
         std::nullopt, [sheet](const GenControl& c) { EXPECT_EQ(c.neskaSheet, sheet); }},
        {"layoutDesigner", [] { return GenControl::layoutDesigner("layout", "{\"pages\":[]}", "Layout"); },
         GenControlType::layout_designer, "layout", "Layout", {}, "{\"pages\":[]}", "{\"pages\":[]}",
         GenButtonType::childTable, ButtonLook::none, std::nullopt,
         [](const GenControl& c) { EXPECT_EQ(c.layoutJson, "{\"pages\":[]}"); }},
    };
    for (const BuilderCase& row : cases) {
        SCOPED_TRACE(row.name);
        const GenControlPtr c = row.build();
        // The lines below go through the pointer, so a null control has to end the test here.
        ASSERT_TRUE(c);
        // Compared by name, so that a failure prints readable kinds instead of numbers. The button
        // type below is treated alike.
        EXPECT_EQ(enumName(c->controlType), enumName(row.kind));
        EXPECT_EQ(c->fieldName, row.fieldName);
        EXPECT_EQ(c->label, row.label);
        expectGenValue(c->initialValue, row.initialValue, "initialValue");
        expectGenValue(c->value, row.value, "value");
        expectGenValue(c->previousValue, row.previousValue, "previousValue");
        EXPECT_EQ(enumName(c->buttonType), enumName(row.buttonType));
        // The expected style is fetched from ButtonStyles again, which works because each call
        // gives back the same one.
        switch (row.look) {
            case ButtonLook::none: EXPECT_FALSE(c->buttonStyle); break;
            case ButtonLook::main: EXPECT_EQ(c->buttonStyle, ButtonStyles::mainStyle()); break;
            case ButtonLook::other: EXPECT_EQ(c->buttonStyle, ButtonStyles::otherStyle()); break;
        }
        EXPECT_EQ(c->icon, row.icon);
        // Calling an empty std::function would throw std::bad_function_call, so rows without extra
        // checks are skipped.
        if (row.fixed) row.fixed(*c);
    }
}

TEST(GenControlBuilders, GenCardControlWithoutFieldNameGetsANewIdEachCall) {
    const auto card = GenCard::make({}, 1);
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        // The same card each time, so the differing names cannot come from the card.
        const auto c = GenControl::genCardControl(card);
        // Fits the text form of a version 4 UUID: 32 hex digits and 4 hyphens make 36 characters.
        // The groups are 8-4-4-4-12 long, so the third begins at index 8 + 1 + 4 + 1 = 14, and its
        // first digit is the version.
        EXPECT_EQ(c->fieldName.size(), 36u) << c->fieldName;
        EXPECT_EQ(c->fieldName[14], '4') << c->fieldName;
        names.insert(c->fieldName);
    }
    EXPECT_EQ(names.size(), 3u);
}

TEST(GenControlBuilders, StandardStylesAreSharedAndDifferInFaceAndBorder) {
    const auto main = ButtonStyles::mainStyle();
    const auto other = ButtonStyles::otherStyle();
    // A second call must give an equal result; the builder table compares buttonStyle with such a
    // fresh call.
    EXPECT_EQ(main, ButtonStyles::mainStyle());
    EXPECT_EQ(other, ButtonStyles::otherStyle());
    using Colors = std::vector<ArgbColor>;
    const Colors blue{kButtonBlue, kButtonBlue}, white{kButtonWhite, kButtonWhite}, pale{0xFFC4D6F6, 0xFFC4D6F6};
    struct Expected {
        // A reference to the style, which stays valid because main and other hold the objects for
        // the whole test.
        const ButtonStyles& style;
        Colors back, border, borderOver, borderPressed;
    };
    // Both styles turn blue with white text under the pointer and when pressed. They differ at
    // rest, and in the border: main goes from pale to white to pale, other stays blue throughout.
    for (const Expected& e : {Expected{*main, {0xFFE8F0FE, 0xFFE8F0FE}, pale, white, pale},
                              Expected{*other, white, blue, blue, blue}}) {
        EXPECT_EQ(e.style.borderThickness, 0.7);
        EXPECT_EQ(e.style.backColor, e.back);
        EXPECT_EQ(e.style.backColorOver, blue);
        EXPECT_EQ(e.style.backColorPressed, blue);
        EXPECT_EQ(e.style.borderColor, e.border);
        EXPECT_EQ(e.style.borderColorOver, e.borderOver);
        EXPECT_EQ(e.style.borderColorPressed, e.borderPressed);
        EXPECT_EQ(e.style.foreColor, kButtonBlue);
        EXPECT_EQ(e.style.foreColorOver, kButtonWhite);
        EXPECT_EQ(e.style.foreColorPressed, kButtonWhite);
        // The extra parentheses are needed: the preprocessor does not see braces as grouping, so
        // the comma between the two fields would split the macro's arguments.
        EXPECT_EQ(e.style.textStyle, (TextStyle{.fontSize = 16.0, .fontWeight = 300}));
        EXPECT_EQ(e.style.padding, EdgeInsets::symmetric(24, 8));
    }
}

TEST(GenControl, ToStringShowsFieldKindLabelAndValueText) {
    // The text shows value, not initialValue. That is why horizontalSpace ends in null although
    // its initial value is 10.0.
    const std::vector<std::pair<GenControlPtr, std::string>> cases = {
        {GenControl::text("Total"), "'' text Total null"},
        {GenControl::textField("code", "Code", {.initialValue = "IT1"}), "'code' textField Code IT1"},
        {GenControl::switchBox("active", true, "Active"), "'active' switchBox Active true"},
        {GenControl::horizontalSpace(), "'' horizontalSpace  null"},
        {GenControl::buttonSave(), "'btnSave' button Save "},
        {GenControl::layoutDesigner("lay", "x", "L"), "'lay' layout_designer L x"},
    };
    for (const auto& [control, text] : cases) EXPECT_EQ(control->toString(), text);
}

TEST(GenControl, ShortCutDisplaysModifiersThenTheKey) {
    // The flags stand for Ctrl, Shift, Alt and Meta and are shown in that order. The key gets a
    // capital first letter and small ones after it, so "ESCAPE" becomes "Escape"; the "é" row
    // shows that this covers letters outside ASCII.
    const std::vector<std::pair<ShortCut, std::string>> cases = {
        {{"Enter"}, "Enter"},
        {{"a"}, "A"},
        {{""}, "Unknown"},
        {{"ESCAPE"}, "Escape"},
        {{"é"}, "É"},
        {{"s", true, true}, "Ctrl + Shift + S"},
        {{"F5", false, false, true, true}, "Alt + Meta + F5"},
    };
    for (const auto& [shortcut, text] : cases) {
        EXPECT_EQ(shortcut.toDisplayString(), text) << shortcut.keyLabel;
        EXPECT_EQ(shortcut.toString(), text);
    }
}

TEST(GenControl, ButtonValuesCompareByTheirFlag) {
    const ButtonValue off{}, off2{}, on{.isSelected = true};
    EXPECT_EQ(off, off2);
    // Equal values must have equal hashes, or a hashed container would not find them.
    EXPECT_EQ(off.hash(), off2.hash());
    EXPECT_NE(off, on);
    // The flag still counts once the values are wrapped in GenValue, which is how a control stores
    // them.
    EXPECT_FALSE(GenValue(off) == GenValue(on));
    EXPECT_EQ(on.toString(), "selected");
    EXPECT_EQ(off.toString(), "");
}

TEST(GenControl, CreateTakesGivenValuesElseTheInitialOne) {
    struct Case {
        // Two kinds of nothing: no optional value means "not given", while an optional holding an
        // empty GenValue means "given as empty".
        std::optional<GenValue> value, previousValue;
        GenValue wantValue, wantPrevious;
    };
    // With 5 as the initial value, giving value 7 alone leaves previousValue at 5 and not at 7,
    // since each falls back to the initial value by itself. In the last row the empty values were
    // given, so they stay empty and the 5 is not used.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, 5, 5},
        {GenValue(7), std::nullopt, 7, 5},
        {std::nullopt, GenValue(3), 5, 3},
        {GenValue(), GenValue(), GenValue(), GenValue()},
    };
    for (const Case& k : cases) {
        // A new Create for each row, so that nothing set for one row carries over to the next.
        GenControl::Create f;
        f.controlType = GenControlType::textField;
        f.fieldName = "qty";
        f.initialValue = 5;
        f.value = k.value;
        f.previousValue = k.previousValue;
        const auto c = GenControl::create(f);
        expectGenValue(c->initialValue, 5, "initialValue");
        expectGenValue(c->value, k.wantValue, "value");
        expectGenValue(c->previousValue, k.wantPrevious, "previousValue");
    }
    // The constructor alone copies the initial value into both.
    const GenControl plain(GenControlType::textField, {.initialValue = 5});
    expectGenValue(plain.value, 5, "constructor value");
    expectGenValue(plain.previousValue, 5, "constructor previousValue");
}

TEST(GenControl, CreateSetsEveryDataFieldButNoCallbackKeyOrShortcut) {
    GenControl::Create f;
    f.controlType = GenControlType::list;
    f.fieldName = "rows";
    // Both callbacks are filled so that the checks below prove that create leaves them out; unset
    // ones would prove nothing.
    f.validate = answerNothing;
    f.onChanged = [](GenControls, PageRef) -> Task<std::optional<std::string>> { co_return std::nullopt; };
    f.query = "chair";
    f.hasSearchBox = false;
    f.willShow = true;
    f.obscureText = true;
    f.iosStyle = true;
    f.showPopupWidgets = true;
    f.expand = true;
    f.icon = GenIcon{"camera", std::nullopt};
    f.maxWidth = 240;
    f.widthPercentage = 50;
    f.buttonType = GenButtonType::delete_;
    const auto c = GenControl::create(f);
    EXPECT_EQ(c->controlType, GenControlType::list);
    EXPECT_EQ(c->fieldName, "rows");
    EXPECT_EQ(c->buttonType, GenButtonType::delete_);
    EXPECT_EQ(c->query, "chair");
    EXPECT_FALSE(c->hasSearchBox);
    // One check for five flags: a failure says that some flag was lost but not which one.
    EXPECT_TRUE(c->willShow && c->obscureText && c->iosStyle && c->showPopupWidgets && c->expand);
    EXPECT_EQ(c->icon, (GenIcon{"camera", std::nullopt}));
    EXPECT_EQ(c->maxWidth, 240);
    EXPECT_EQ(c->widthPercentage, 50);
    // A caller that needs callbacks has to set them on the control after create, as it does not
    // carry over those given in Create.
    EXPECT_FALSE(c->validate);
    EXPECT_FALSE(c->onChanged);
    EXPECT_FALSE(c->key);
    EXPECT_FALSE(c->shortcut);
    EXPECT_TRUE(c->layoutJson.empty());

    // Without a width: the whole width, and no fixed pixel width.
    const auto plain = GenControl::create({});
    EXPECT_EQ(plain->widthPercentage, 100);
    EXPECT_EQ(plain->maxWidth, 0);
}

TEST(GenControlEnums, NamesRoundTripAndCarryTheirEnumName) {
    // Walks the enum by number from 0 to layout_designer. This relies on values without gaps and
    // on that one being the last: a kind added after it would not be visited.
    for (int i = 0; i <= static_cast<int>(GenControlType::layout_designer); ++i) {
        const auto t = static_cast<GenControlType>(i);
        EXPECT_EQ(genControlTypeFromName(enumName(t)), t) << i;
        EXPECT_EQ(enumToString(t), "GenControlType." + enumName(t));
    }
    // The same walk for the button types, with delete_ as the upper end.
    for (int i = 0; i <= static_cast<int>(GenButtonType::delete_); ++i) {
        const auto t = static_cast<GenButtonType>(i);
        EXPECT_EQ(genButtonTypeFromName(enumName(t)), t) << i;
    }
    // The written names are not always the C++ ones: delete is a keyword, so the enumerator has an
    // underscore that its text lacks. ButtonType and TinyButtonType both print the prefix "Type".
    const std::vector<std::pair<std::string, std::string>> texts = {
        {enumToString(GenControlType::textField), "GenControlType.textField"},
        {enumToString(GenControlType::layout_designer), "GenControlType.layout_designer"},
        {enumToString(GenButtonType::delete_), "GenButtonType.delete"},
        {enumToString(GenDropdownDisplay::codeAndName), "GenDropdownDisplay.codeAndName"},
        {enumToString(WidthType::fixedPixels), "WidthType.fixedPixels"},
        {enumToString(TextType::secondaryDisabled), "TextType.secondaryDisabled"},
        {enumToString(InputTypeT::both), "InputTypeT.both"},
        {enumToString(ButtonType::other), "Type.other"},
        {enumToString(TinyButtonType::fill), "Type.fill"},
    };
    for (const auto& [got, want] : texts) EXPECT_EQ(got, want);
    EXPECT_EQ(genDropdownDisplayFromName("name"), GenDropdownDisplay::name);
    EXPECT_EQ(widthTypeFromName("variablePercentage"), WidthType::variablePercentage);
    // Names must match exactly, including upper and lower case, and the C++ spelling "delete_" is
    // not accepted either. An unknown name gives an empty result, which the caller has to check
    // for.
    for (const std::string bad : {"delete_", "Delete", "", "textfield"}) {
        EXPECT_FALSE(genButtonTypeFromName(bad)) << bad;
        EXPECT_FALSE(genControlTypeFromName(bad)) << bad;
    }
}

}  // namespace
}  // namespace neska

#include "screens/ui_gen/field/field.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/item.h"
#include "screens/simple_form_generator/tap_targets.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/recording_page_host.h"

namespace neska {
namespace field_test {

using test::answerOf;

GenControlPtr textField(const std::string& name) { return Field::stringControl(name, name, 0, ""); }

// The kind and fieldName of each control, for comparing whole lists.
std::vector<std::string> shapeOf(const GenControls& controls) {
    std::vector<std::string> out;
    for (const auto& c : controls) out.push_back(enumName(c->controlType) + ":" + c->fieldName);
    return out;
}

std::string markerNumber(const GenControlPtr& marker) {
    return marker->fieldName.substr(marker->fieldName.rfind('_') + 1);
}

class FieldTest : public test::FolderTest {};

TEST_F(FieldTest, FinishRowClosesResizesOrDissolves) {
    struct Case {
        const char* what;
        int controlsAfterBegin;
        bool resize;
        int closed;           // 1: a closing marker with the opening's number is appended
        double width;         // of the controls after the marker
    };
    const Case cases[] = {
        {"three controls share the row", 3, true, 1, 33},
        {"six controls", 6, true, 1, 16},
        {"kept widths", 3, false, 1, 100},
        {"one control dissolves the row", 1, true, 0, 100},
        {"no control dissolves the row", 0, true, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GenControls list{textField("before")};
        Field::beginRow(list, "-");
        const GenControlPtr begin = list.back();
        for (int i = 0; i < c.controlsAfterBegin; ++i) list.push_back(textField("f" + std::to_string(i)));
        Field::finishRow(list, {.label = "x", .prefix = "-", .resizeWidthPc = c.resize});
        for (int i = 0; i < c.controlsAfterBegin; ++i)
            EXPECT_EQ(Field::getControl(list, "f" + std::to_string(i))->widthPercentage, c.width);
        if (c.closed) {
            ASSERT_EQ(list.size(), static_cast<size_t>(c.controlsAfterBegin + 3));
            EXPECT_EQ(list.back()->controlType, GenControlType::row);
            EXPECT_EQ(list.back()->fieldName, "-finishRow_" + markerNumber(begin));
            EXPECT_EQ(begin->fieldName.rfind("-beginRow_", 0), 0u);
        } else {
            EXPECT_EQ(list.size(), static_cast<size_t>(c.controlsAfterBegin + 1)) << "marker removed, nothing added";
            EXPECT_FALSE(Field::getControlIndex(list, begin->fieldName));
        }
    }
}

TEST_F(FieldTest, FinishRowShowsMisplacedMarkersWithoutStopping) {
    // No row marker at all.
    GenControls none{textField("a")};
    Field::finishRow(none);
    ASSERT_EQ(none.size(), 3u);
    EXPECT_EQ(none[1]->controlType, GenControlType::row);
    EXPECT_EQ(none[1]->fieldName.rfind("finishRow_", 0), 0u);
    EXPECT_EQ(none[2]->controlType, GenControlType::text);
    EXPECT_EQ(none[2]->label, "Error finishRow() : no beginRow found");
    EXPECT_EQ(none[2]->textStyle->color, 0xFFFF0000u);

    // The last row marker closes an earlier row.
    GenControls closed;
    Field::beginRow(closed);
    closed.push_back(textField("a"));
    closed.push_back(textField("b"));
    Field::finishRow(closed);
    const std::string earlier = closed.back()->fieldName;
    closed.push_back(textField("c"));
    Field::finishRow(closed, {.label = "second"});
    EXPECT_EQ(closed.back()->label, "Error finishRow(second) : the previous row '" + earlier + "' is not a 'beginRow_'");
    EXPECT_NE(closed[closed.size() - 2]->fieldName, earlier) << "a fresh number";

    // An opening marker without a number, and a stick inside the row: the row is still closed.
    GenControls bad{Field::row("beginRow_x"), textField("a"), textField("b")};
    Field::finishRow(bad);
    EXPECT_EQ(bad.back()->label, "Error finishRow() : the previous row 'beginRow_x' does not end with a valid index");

    GenControls stick;
    Field::beginRow(stick);
    const std::string number = markerNumber(stick.back());
    stick.push_back(textField("a"));
    stick.push_back(Field::stick("beginStick_1"));
    stick.push_back(textField("b"));
    Field::finishRow(stick);
    EXPECT_EQ(stick[stick.size() - 2]->fieldName, "finishRow_" + number);
    EXPECT_EQ(stick.back()->label, "Error finishRow() : there is a GenControl.stick() between beginRow and finishRow");
}

// Builds a stick of the given items: 'r' a row of two fields, 'c' a loose control.
GenControls stickOf(const std::string& items) {
    GenControls list;
    Field::beginStick(list);
    int n = 0;
    for (char item : items) {
        if (item == 'r') {
            Field::beginRow(list);
            list.push_back(textField("f" + std::to_string(n++)));
            list.push_back(textField("f" + std::to_string(n++)));
            Field::finishRow(list);
        } else {
            list.push_back(textField("f" + std::to_string(n++)));
        }
    }
    Field::finishStick(list);
    return list;
}

std::string typesOf(const GenControls& list) {
    std::string out;
    for (const auto& c : list) {
        switch (c->controlType) {
            case GenControlType::stick: out += 'S'; break;
            case GenControlType::row: out += 'r'; break;
            case GenControlType::startRow: out += 's'; break;
            case GenControlType::endRow: out += 'e'; break;
            default: out += '.';
        }
    }
    return out;
}

TEST_F(FieldTest, FinishStickMarksItsFirstAndLastRows) {
    const std::pair<const char*, const char*> cases[] = {
        {"rcr", "Ss..s.e..eS"},  // first row startRow, last row endRow
        {"rrr", "Ss..sr..re..eS"},
        {"cc", "S..S"},
        {"r", "r..r"},  // one row: the stick dissolves, the row stays as it was
        {"c", "."},
        {"cr", "S.e..eS"},
    };
    for (const auto& [items, expected] : cases) {
        SCOPED_TRACE(items);
        GenControls list = stickOf(items);
        EXPECT_EQ(typesOf(list), expected);
        if (list.front()->controlType == GenControlType::stick) {
            EXPECT_EQ(markerNumber(list.front()), markerNumber(list.back()));
            EXPECT_EQ(list.back()->fieldName.rfind("finishStick_", 0), 0u);
        }
    }
}

TEST_F(FieldTest, FinishStickShowsEachError) {
    GenControls none{textField("a"), textField("b")};
    Field::finishStick(none);
    EXPECT_EQ(none.back()->label, "Error finishStick() : no beginStick found");
    EXPECT_EQ(none[2]->controlType, GenControlType::stick);

    GenControls unclosedRow;
    Field::beginStick(unclosedRow);
    Field::beginRow(unclosedRow);
    unclosedRow.push_back(textField("a"));
    const std::string begin = unclosedRow[1]->fieldName;
    Field::finishStick(unclosedRow);
    EXPECT_EQ(unclosedRow.back()->label,
              "Error finishStick() : expecting a finishRow() above the finishStick() and not a row '" + begin + "'");

    GenControls twoEnds{Field::stick("beginStick_7"), Field::row("finishRow_1"), textField("a"), Field::row("finishRow_2")};
    Field::finishStick(twoEnds);
    EXPECT_EQ(twoEnds.back()->label,
              "Error finishStick() : expecting a beginRow() before a finishRow() and not a row 'finishRow_1'");

    GenControls badStick{Field::stick("other"), textField("a"), textField("b")};
    Field::finishStick(badStick);
    EXPECT_EQ(badStick.back()->label, "Error finishStick() : the previous stick 'other' is not a 'beginStick_'");
    GenControls noIndex{Field::stick("beginStick_"), textField("a"), textField("b")};
    Field::finishStick(noIndex);
    EXPECT_EQ(noIndex.back()->label, "Error finishStick() : the previous stick 'beginStick_' does not end with a valid index");
}

TEST_F(FieldTest, SeparatorsReplaceAnEmptySection) {
    GenControls list;
    Field::addSeparator(list, "First");
    Field::addSeparator(list, "Second", "+");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->label, "Second");
    EXPECT_EQ(list[0]->fieldName.rfind("+beginRow_", 0), 0u);
    list.push_back(textField("a"));
    Field::addSeparator(list, "Third");
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(FieldTest, NumbersAreWrittenWithTheirDecimalsAndReadBackExactly) {
    GenControls list{Field::floatControl("€price", "Price", 12.5), Field::floatControl("€qty", "Qty", 0.1235, {.decimals = 3}),
                     Field::floatControl("€zero", "Zero", 0), Field::integerControl("!n", "N", 7),
                     Field::integerControl("!z", "Z", 0)};
    EXPECT_EQ(list[0]->value.get<std::string>(), "12.50");
    EXPECT_EQ(list[0]->maxLength, 13);
    EXPECT_EQ(list[1]->value.get<std::string>(), "0.123");  // the binary 0.1235 lies below the tie
    EXPECT_EQ(list[2]->value.get<std::string>(), "");
    EXPECT_EQ(list[3]->value.get<std::string>(), "7");
    EXPECT_EQ(list[4]->value.get<std::string>(), "");
    EXPECT_TRUE(list[3]->isInt && list[3]->isNumeric);
    EXPECT_EQ(list[3]->maxLength, 10);

    // Unchanged, the stored number comes back; typed, the text is read.
    EXPECT_DOUBLE_EQ(Field::floatGet(list, "€qty"), 0.1235);
    list[1]->value = std::string("0.5");
    EXPECT_DOUBLE_EQ(Field::floatGet(list, "€qty"), 0.5);

    // A setter writes the control's own decimals and is read back exactly too.
    Field::floatSet(list, 0.125, "€qty");
    EXPECT_EQ(list[1]->value.get<std::string>(), "0.125");
    EXPECT_EQ(list[1]->previousValue.get<std::string>(), "0.125");
    Field::floatSet(list, 2.0004, "€qty");
    EXPECT_EQ(list[1]->value.get<std::string>(), "2.000");
    EXPECT_DOUBLE_EQ(Field::floatGet(list, "€qty"), 2.0004);
    Field::floatSet(list, 0, "€price");
    EXPECT_EQ(list[0]->value.get<std::string>(), "");
    Field::integerSet(list, 7, "!z");
    EXPECT_EQ(list[4]->value.get<std::string>(), "7");
    Field::integerSet(list, 0, "!n");
    EXPECT_EQ(list[3]->value.get<std::string>(), "");
}

TEST_F(FieldTest, NumberTextsAreRead) {
    struct Case {
        GenValue value;
        std::int64_t integer;
        double real;
        const char* left;  // the text the decimal reader leaves; nullptr: unchanged
    };
    const Case cases[] = {
        {std::string("12.9"), 12, 12.9, nullptr},
        {std::string(""), 0, 0, nullptr},
        {std::string("null"), 0, 0, nullptr},
        {std::string("1.234,5"), 1, 1234.5, "1234.5"},
        {std::string("2,5"), 0, 2.5, "2.5"},
        {std::string("-3.7"), -3, -3.7, nullptr},
        {std::string("-"), 0, 0, nullptr},
        {std::string("abc"), 0, 0, nullptr},
        {std::string("1e3"), 0, 1000, nullptr},
        {std::int64_t{4}, 4, 4, nullptr},  // not a text: logged, then taken as it is
        {1.5, 1, 1.5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toText());
        GenControls list{Field::stringControl("x", "X", 0, "")};
        list[0]->value = c.value;
        EXPECT_EQ(Field::integerGet(list, "x"), c.integer);
        EXPECT_DOUBLE_EQ(Field::floatGet(list, "x"), c.real);
        if (c.left) EXPECT_EQ(list[0]->value.get<std::string>(), c.left);
    }
    const std::string log = logText();
    EXPECT_NE(log.find("integerGet(x) : control.value abc cannot be parsed to int"), std::string::npos);
    EXPECT_NE(log.find("integerGet(x) : control.value 4 is not a String"), std::string::npos);
    EXPECT_NE(log.find("floatGet(x) : control.value abc cannot be parsed to double"), std::string::npos);
    EXPECT_EQ(Field::integerGet({}, "absent"), 0);
    EXPECT_EQ(Field::floatGet({}, "absent"), 0);
}

TEST_F(FieldTest, ReadersOnAbsentControlsAndWrongKinds) {
    const DateTime when = DateTime::local(2026, 3, 4, 10, 0, 0);
    GenControls list{Field::stringControl("@name", "Name", 20, "  word  "), Field::booleanControl(true, "@on", "On"),
                     Field::dateControl(when, "@when", "When"), Field::dateControl(std::nullopt, "@none", "None"),
                     Field::lookupControl("@unit", 42, "Unit", "UNIT"), Field::dropdownCodeControl("B", "@pick", {}, "Pick")};
    EXPECT_EQ(Field::stringGet(list, "@name"), "word");
    EXPECT_TRUE(Field::booleanGet(list, "@on"));
    EXPECT_EQ(Field::dateGet(list, "@when"), when);
    EXPECT_EQ(Field::dateGet(list, "@none"), std::nullopt);
    EXPECT_EQ(Field::lookupGet(list, "@unit"), 42);
    EXPECT_EQ(Field::dropdownGet(list, "@pick"), "B");

    // Absent: the empty value of each reader.
    EXPECT_EQ(Field::stringGet(list, "@absent"), "");
    EXPECT_FALSE(Field::booleanGet(list, "@absent"));
    EXPECT_EQ(Field::dateGet(list, "@absent"), std::nullopt);
    EXPECT_EQ(Field::lookupGet(list, "@absent"), 0);
    EXPECT_EQ(Field::codeDropdownGet(list, "@absent"), "");
    EXPECT_EQ(Field::getControlValue(list, "@absent"), GenValue(std::string()));

    // The wrong kind: logged, the empty value, nothing thrown.
    EXPECT_EQ(Field::stringGet(list, "@on"), "");
    EXPECT_FALSE(Field::booleanGet(list, "@name"));
    EXPECT_EQ(Field::dateGet(list, "@name"), std::nullopt);
    EXPECT_EQ(Field::lookupGet(list, "@name"), 0);
    EXPECT_EQ(Field::dropdownGet(list, "@unit"), "");
    const std::string log = logText();
    for (const char* line : {"stringGet(@on) : control.value true is not a String",
                             "booleanGet(@name) : control.value   word   is not a boolean",
                             "dateGet(@name) : control.value   word   is not a DateTime?",
                             "lookupGet(@name) : control.value   word   is not an int"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(FieldTest, ListOperations) {
    GenControls list{textField("a"), textField("ab"), textField("a")};
    EXPECT_EQ(Field::getControl(list, "a"), list[0]);
    EXPECT_EQ(Field::getControl(list, "ab"), list[1]);
    EXPECT_EQ(Field::getControl(list, "b"), nullptr);
    EXPECT_EQ(Field::getControl(list, "ab", true), list[1]);
    EXPECT_EQ(Field::getControlIndex(list, "ab"), 1u);

    Field::setVisible(list, "ab", false);
    Field::setLabel(list, "New", "ab");
    Field::stringSet(list, "v", "ab");
    EXPECT_FALSE(list[1]->isVisible);
    EXPECT_EQ(list[1]->label, "New");
    EXPECT_EQ(list[1]->previousValue, GenValue(std::string("v")));
    EXPECT_EQ(list[1]->initialValue, GenValue(std::string()));
    Field::removeControl(list, "a");
    EXPECT_EQ(shapeOf(list), (std::vector<std::string>{"textField:ab", "textField:a"}));
    Field::removeControl(list, "none");
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(FieldTest, MultiCodeSelectionWritesTheChosenCodesInItemOrder) {
    GenControls list = Field::multiCodeSelectControl("@tags", "A, C", {{"A", "Apple"}, {"B", "Bean"}, {"C", "Corn"}},
                                                     "Tags", [](GenControls, PageRef) -> Task<std::string> {
                                                         co_return "after";
                                                     });
    ASSERT_EQ(shapeOf(list), (std::vector<std::string>{"popupForm:@tags", "text:", "switchBox:@tags#0", "switchBox:@tags#1",
                                                       "switchBox:@tags#2", "popupForm:@tags-popupEnd"}));
    EXPECT_EQ(list[2]->label, "A - Apple");
    EXPECT_EQ(list[2]->value, GenValue(true));
    EXPECT_EQ(list[3]->value, GenValue(false));
    EXPECT_EQ(list[4]->value, GenValue(true));

    list[3]->value = true;
    test::RecordingPageHost page;
    EXPECT_EQ(answerOf(list[0]->validate(list, page.ref())), "after");
    EXPECT_EQ(Field::stringGet(list, "@tags"), "A, B, C");
    list[0]->validate = nullptr;

    GenControls empty = Field::multiCodeSelectControl("@none", "", {}, "None");
    ASSERT_EQ(empty.size(), 4u);
    EXPECT_EQ(empty[2]->label, "No items found");
    EXPECT_EQ(answerOf(empty[0]->validate(empty, page.ref())), "");
}

TEST_F(FieldTest, IconsCardsAndTexts) {
    EXPECT_TRUE(Field::iconText("info", "   ").empty());
    GenControls icon = Field::iconText("info", "  Note ");
    ASSERT_EQ(shapeOf(icon), (std::vector<std::string>{"row:", "icon:", "text:", "row:"}));
    EXPECT_EQ(icon[2]->label, "Note");

    Item item;
    item.id = 5;
    item.isToSynchronize = true;
    item.synchronizeError = "server refused";
    GenCardPtr card = Field::card(item, "Title", {.body = "Body"});
    ASSERT_EQ(card->columns.size(), 2u);
    EXPECT_EQ(card->objectId, 5);
    EXPECT_EQ(card->columns[1].width, 22);
    const GenControlPtr sync = card->columns[1].controls.at(0);
    EXPECT_EQ(sync->fieldName, "synchronizeIcon");
    test::RecordingPageHost page;
    EXPECT_EQ(answerOf(sync->validate({}, page.ref())), "server refused");
    EXPECT_EQ(card->columns[0].controls.size(), 2u);

    item.isToSynchronize = false;
    EXPECT_EQ(Field::card(item, "Title")->columns.size(), 1u);
    GenCardPtr withButton = Field::card(item, "Title", {.rightButtonText = "Go"});
    EXPECT_EQ(withButton->columns.at(1).width, 60);
    EXPECT_FALSE(Field::toSynchronizeIcon("")->validate);

    EXPECT_EQ(Field::textTitle("T")->textStyle->fontWeight, 700);
    EXPECT_EQ(Field::explanations("E")->textStyle->fontSize, 12);
}

TEST_F(FieldTest, CodeDropdownListsTheLookupTableWithAnEmptyCode) {
    LookupCodeLDAO units("UNIT");
    ASSERT_EQ(units.createIfNotExist("KG", "Kilogram"), "");
    ASSERT_EQ(units.createIfNotExist("PC", "Piece"), "");
    GenControlPtr c = Field::codeDropdownControl("KG", "unit", "Unit", "UNIT", {.displayControl = GenDropdownDisplay::code});
    ASSERT_TRUE(c->dropdownItems);
    EXPECT_EQ(c->dropdownItems->size(), 3u);
    EXPECT_EQ(c->dropdownItems->count(""), 1u);
    EXPECT_EQ(c->dropdownItems->count("PC"), 1u);
    EXPECT_EQ(c->value, GenValue(std::string("KG")));
    EXPECT_EQ(c->dropdownDisplayControl, GenDropdownDisplay::code);
    EXPECT_EQ(c->dropdownDisplayList, GenDropdownDisplay::codeAndName);

    LookupCodeLDAO modes("PAYMODE");
    ASSERT_EQ(modes.createIfNotExist("01", "Cash"), "");
    GenControlPtr sample = Field::codeLookupControl();
    EXPECT_EQ(sample->value, GenValue(test::must(modes.getByCode("01"))->id));
    EXPECT_EQ(sample->childTableName, "PAYMODE");
}

Task<void> countTap(int* taps) {
    ++*taps;
    co_return;
}

TEST_F(FieldTest, TapRunsTheActionRegisteredForTheControlsKey) {
    int taps = 0;
    GenControls list{Field::stringControl("a", "A", 0, ""), Field::stringControl("a", "A", 0, "")};
    list[1]->key = "popup-key";
    test::RecordingPageHost page;
    answerOf([](GenControls l) -> Task<bool> {
        co_await Field::tap(std::move(l), "a");
        co_return true;
    }(list));
    {
        TapTargets::Registration reg = TapTargets::add("popup-key", [&taps] { return countTap(&taps); });
        answerOf([](GenControls l) -> Task<bool> {
            co_await Field::tap(std::move(l), "a");
            co_await Field::tap(std::move(l), "absent");
            co_return true;
        }(list));
        EXPECT_EQ(taps, 1);
        // The first control has no key: the last one of the name counts.
        list[1]->key.reset();
        answerOf([](GenControls l) -> Task<bool> {
            co_await Field::tap(std::move(l), "a");
            co_return true;
        }(list));
        EXPECT_EQ(taps, 1);
    }
    EXPECT_FALSE(TapTargets::find("popup-key")) << "gone with its registration";
}

}  // namespace field_test
}  // namespace neska

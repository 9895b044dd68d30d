/*
 * Checks the label settings page and the list of fields it offers for a label layout. The page
 * tests set values by field name, run a control's validate callback as a button press or a pick,
 * and compare its answer, the controls and the stored lookup codes. Most of them open the page
 * twice, because the first visit creates the default layout and sheet setting and the second one
 * picks that layout. The field list tests call the list directly; there a card's id is its place
 * in the whole list, counted from 1.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "layout_pages_fixture.h"
#include "logic/layout/pdf_labels.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/item.h"
#include "model/om_api/lookup_code.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout.h"
#include "settings_fixture.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/services/store_faults.h"
#include "support/answer_of.h"
#include "support/must.h"
#include "support/pdf_readback.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_settings_label_test {

using test::answerOf;
using test::loopAnswer;
using test::must;
using Page = UiGenSettingsLabel;
using Fields = UiGenSettingsLabelFields;

// Asks the store again on each call, so that a test can look at a table before and after a step.
std::vector<LookupCode> codesOf(const char* table) { return must(LookupCodeLDAO(table).getList()); }

class SettingsLabelTest : public test::SettingsPageTest {
protected:
    void SetUp() override {
        test::SettingsPageTest::SetUp();
        test::ensureGuiApplication();
        // Records the path and reports success, so a test can see which file would be opened
        // without a viewer starting.
        UiGenDocPreview::setFileOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
        UiGenSettingsLayout::setClipboardWriter([this](const std::string& text) { clipboard.push_back(text); });
    }
    void TearDown() override {
        // Both hooks are static and their lambdas hold this fixture. Left in place, they would
        // write into destroyed lists when a later test opens a file or copies a text.
        UiGenDocPreview::setFileOpener(nullptr);
        UiGenSettingsLayout::setClipboardWriter({});
        test::SettingsPageTest::TearDown();
    }
    GenControls open() { return SettingsPageDriver::open(*page); }
    // Runs the control's validator and gives its final answer. A missing control, or one without a
    // validator, gives a text with the field name, so the comparison in the test fails with a
    // clear reason.
    std::string press(const GenControls& controls, const std::string& fieldName) {
        const GenControlPtr c = Field::getControl(controls, fieldName);
        if (!c || !c->validate) return "no control " + fieldName;
        return loopAnswer(c->validate(controls, host.ref()));
    }
    // A pick takes two steps: the id is set first, because the validator reads the new value from
    // the controls.
    std::string pick(const GenControls& controls, const std::string& fieldName, std::int64_t id) {
        Field::lookupSet(controls, id, fieldName);
        return press(controls, fieldName);
    }
    // The page of a folder that holds its defaults: the second visit.
    GenControls openWithDefaults() {
        open();
        return open();
    }
    static Item storeItem() {
        Item item = must(ItemLDAO::create());
        item.itemId = "BOLT";
        // The first name is the one that "#0" in a layout expression prints.
        item.names = {"Bolt M8", "Boulon M8"};
        EXPECT_EQ(ItemLDAO::justSaveSync(item), "");
        return item;
    }

    std::shared_ptr<Page> page = std::make_shared<Page>();
    test::RecordingPageHost host;
    // What the two hooks received, in the order of the calls.
    std::vector<std::string> opened, clipboard;
};

// The controls of the first visit show no layout although that visit stores one; the sheet
// setting, in contrast, is picked at once.
TEST_F(SettingsLabelTest, TheFirstVisitMakesTheDefaultsAndPicksNoLayout) {
    GenControls first = open();
    EXPECT_EQ(SettingsPageDriver::title(*page), TS::l("669^Settings / Labels"));
    const std::vector<LookupCode> layouts = codesOf(Page::kLayoutTable);
    const std::vector<LookupCode> settings = codesOf(Page::kSettingsTable);
    // Exactly one code per table is required before the lines below index into the lists.
    ASSERT_EQ(layouts.size(), 1u);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(layouts[0].code, "DEFAULT LABEL LAYOUT");
    EXPECT_EQ(layouts[0].valueComment.value_or(""), Page::kDefaultLayout);
    EXPECT_EQ(settings[0].code, "DEFAULT PAGE SETTINGS 3 x 8 LABELS");
    EXPECT_EQ(settings[0].valueComment.value_or(""), PdfParameters{}.toJsonText());
    // The stored JSON keeps the decimal point of a double, so the height is written as 762.0,
    // while the page field further down shows it as 762.
    EXPECT_NE(settings[0].valueComment.value_or("").find("\"height\":762.0"), std::string::npos);
    EXPECT_EQ(Field::lookupGet(first, "lookupLayout"), 0);
    EXPECT_EQ(Field::stringGet(first, "layoutRows"), "");
    EXPECT_EQ(Field::lookupGet(first, "lookupSettings"), settings[0].id);
    EXPECT_EQ(Field::stringGet(first, "pdf.height"), "762");
    EXPECT_EQ(Field::stringGet(first, "pdf.columns"), "3");
    GenControls second = open();
    EXPECT_EQ(Field::lookupGet(second, "lookupLayout"), layouts[0].id);
    // The code holds the default layout as it is, with any outer white space; the field shows it
    // trimmed.
    EXPECT_EQ(Field::stringGet(second, "layoutRows"), StringTools::trim(Page::kDefaultLayout));
    // The second visit must find the defaults and not add them again.
    EXPECT_EQ(codesOf(Page::kLayoutTable).size(), 1u);
    EXPECT_EQ(codesOf(Page::kSettingsTable).size(), 1u);
}

// Blank text, broken text and JSON that is not an object all give the defaults. An object with
// only some of the values keeps the defaults for the rest, as with the single height of 762.
TEST_F(SettingsLabelTest, SheetJsonReadsOrGivesTheDefaults) {
    PdfParameters wide;
    // A fraction and a column count other than the default 3 make a value that gets lost in the
    // round trip show up.
    wide.width = 600.5;
    wide.columns = 4;
    struct Case {
        std::string text;
        PdfParameters want;
    };
    const std::vector<Case> cases{
        {"", PdfParameters{}},
        {"   ", PdfParameters{}},
        {"[1, 2]", PdfParameters{}},
        {"not json", PdfParameters{}},
        {R"({"height": 762.0})", PdfParameters{}},
        {wide.toJsonText(), wide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PdfParameters read = Page::getPdfParametersFromJson(c.text);
        // Compares the JSON text, which covers all the values it writes in one go.
        EXPECT_EQ(read.toJsonText(), c.want.toJsonText());
    }
    // Going by the 3 x 8 in the code of the default setting, a sheet has 24 places, so 27 labels
    // run on to a second sheet.
    EXPECT_EQ(Page::tryCount(PdfParameters{}), 27);
}

TEST_F(SettingsLabelTest, PickingAPageSettingFillsTheSheetAndSaveKeepsBoth) {
    GenControls controls = openWithDefaults();
    LookupCodeLDAO dao(Page::kSettingsTable);
    LookupCode other = LookupCodeLDAO::create();
    // The table id ties the new code to the settings table; it comes from the DAO that was opened
    // by the table's name.
    other.lookupTableId = dao.lookupTableId();
    other.code = "Z_WIDE";
    other.valueAlphas = {"Z_WIDE", "Wide"};
    PdfParameters wide;
    wide.width = 600.5;
    wide.columns = 4;
    wide.pagePaddingVertical = 0;
    other.valueComment = wide.toJsonText();
    ASSERT_EQ(dao.save(other), "");
    // No pick and an id that does not exist get different answers, and the second one names the
    // id.
    EXPECT_EQ(pick(controls, "lookupSettings", 0), TS::l("684^You must select a page settings"));
    EXPECT_EQ(pick(controls, "lookupSettings", 987654),
              TS::lArgs("685^The page settings lookup code id {0} does not exist", {DynValue(std::int64_t{987654})}));
    EXPECT_EQ(pick(controls, "lookupSettings", other.id), Page::kUpdateControls);
    EXPECT_EQ(Field::stringGet(controls, "settingsName"), "Wide");
    // A fraction is shown with two decimals, 600.5 as 600.50, whereas a whole height such as 762
    // has none. A zero is shown as an empty field, as the padding on the next line proves.
    EXPECT_EQ(Field::stringGet(controls, "pdf.width"), "600.50");
    EXPECT_EQ(Field::stringGet(controls, "pdf.pagePaddingVertical"), "");
    EXPECT_EQ(Field::stringGet(controls, "pdf.columns"), "4");
    // The spaces around the name and the rows must be gone once they are stored.
    Field::stringSet(controls, "  Mine  ", "layoutName");
    Field::stringSet(controls, " {{I.names#0^font12}} ", "layoutRows");
    EXPECT_EQ(press(controls, "btnSaveAll"), Page::kUpdateControls);
    const LookupCode layout = codesOf(Page::kLayoutTable).at(0);
    EXPECT_EQ(layout.valueAlphas.at(1), "Mine");
    EXPECT_EQ(layout.valueComment.value_or(""), "{{I.names#0^font12}}");
    // The sheet has passed through text fields and back: "600.50" must be read as 600.5 and the
    // empty padding as 0, or the JSON would differ from the one first stored.
    const LookupCode saved = *must(LookupCodeLDAO::getSync(other.id));
    EXPECT_EQ(saved.valueComment.value_or(""), wide.toJsonText());
}

TEST_F(SettingsLabelTest, TheLayoutAndItsPageAreSavedTogetherOrNotAtAll) {
    GenControls controls = openWithDefaults();
    Field::stringSet(controls, "changed", "layoutRows");
    Field::stringSet(controls, "4", "pdf.columns");
    // Only the write of the sheet setting is made to fail, chosen by its code; the layout's own
    // write is let through. A layout that is still the default afterwards therefore proves that
    // the two are stored as one unit. The cast in the filter relies on the fault being set for
    // LookupCode records only.
    StoreFaults::failPuts("LookupCode", "refused here", StoreFaults::Put::any, [](const BaseConvert& r) {
        return static_cast<const LookupCode&>(r).code == "DEFAULT PAGE SETTINGS 3 x 8 LABELS";
    });
    EXPECT_EQ(SettingsPageDriver::save(*page, controls), 0);
    EXPECT_NE(page->lastError.find("refused here"), std::string::npos) << page->lastError;
    EXPECT_EQ(codesOf(Page::kLayoutTable).at(0).valueComment.value_or(""), Page::kDefaultLayout);
}

TEST_F(SettingsLabelTest, SheetSizesBelowOneAreRefusedBySaveAndTry) {
    const Item item = storeItem();
    for (const char* field : {"pdf.labelHeight", "pdf.columns", "pdf.height", "pdf.width"}) {
        SCOPED_TRACE(field);
        // Opening anew brings back valid sizes, so each round has just one field at 0.
        GenControls controls = openWithDefaults();
        // With a valid item chosen, the try cannot stop at the missing item and has to reach the
        // check of the sizes.
        Field::lookupSet(controls, item.id, "item");
        // A changed layout would give away a save that stored it in spite of the refused size.
        Field::stringSet(controls, "changed", "layoutRows");
        Field::stringSet(controls, "0", field);
        const std::string saved = press(controls, "btnSaveAll");
        EXPECT_NE(saved.find("must be at least 1"), std::string::npos) << saved;
        // Both buttons must give the very same text for the same bad size.
        EXPECT_EQ(press(controls, "btnTry"), saved);
    }
    EXPECT_EQ(codesOf(Page::kLayoutTable).at(0).valueComment.value_or(""), Page::kDefaultLayout);
    // A refused try must end before any drawing: no file is opened and no background job is
    // started.
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(host.backgroundJobs, 0);
}

TEST_F(SettingsLabelTest, LoadDefaultLayoutOnlyIntoAnEmptyLayout) {
    GenControls controls = openWithDefaults();
    // The field still holds a layout, so the button must refuse rather than overwrite it.
    EXPECT_EQ(press(controls, "btnLoadDefault"),
              TS::l("679^Before to load the default layout, please erase the content of the existing layout"));
    // Spaces and line breaks alone count as empty.
    Field::stringSet(controls, " \n ", "layoutRows");
    EXPECT_EQ(press(controls, "btnLoadDefault"), Page::kUpdateControls);
    EXPECT_EQ(Field::stringGet(controls, "layoutRows"), StringTools::trim(Page::kDefaultLayout));
    EXPECT_EQ(pick(controls, "lookupLayout", 0), TS::l("674^You must select a label layout"));
}

TEST_F(SettingsLabelTest, TryDraws27LabelsInTheBackgroundAndOpensThatFile) {
    const Item item = storeItem();
    GenControls controls = openWithDefaults();
    // The item is checked in two steps: none chosen, then an id that is not in the store.
    EXPECT_EQ(press(controls, "btnTry"), TS::l("699^Please select an item to try the labels"));
    Field::lookupSet(controls, 987654, "item");
    EXPECT_EQ(press(controls, "btnTry"), TS::lArgs("700^The item id {0} does not exist", {DynValue(std::int64_t{987654})}));
    Field::lookupSet(controls, item.id, "item");
    // This layout is only typed, never saved, which lets the last check prove that a try uses the
    // controls and leaves the store alone.
    Field::stringSet(controls, "{{B.itemId^font8}} {{I.names#0^font12}}", "layoutRows");
    EXPECT_EQ(press(controls, "btnTry"), Page::kUpdateControls);
    EXPECT_EQ(Field::getControl(controls, "btnTry")->label, TS::lArgs("701^Try {0} labels", {DynValue(std::int64_t{27})}));
    EXPECT_EQ(host.backgroundJobs, 1);
    // Must stop the test if it fails, since the path is read from the first entry below.
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(opened[0]));
    const std::string words = test::commandOutput("pdftotext '" + opened[0] + "' -");
    std::size_t labels = 0;
    // The search is case sensitive, so the item id "BOLT" on the same label is not counted. Each
    // label adds one hit, from the "Bolt" of "Bolt M8".
    for (std::size_t at = words.find("Bolt"); at != std::string::npos; at = words.find("Bolt", at + 1)) ++labels;
    EXPECT_EQ(labels, 27u) << words;
    // Nothing was saved.
    EXPECT_EQ(codesOf(Page::kLayoutTable).at(0).valueComment.value_or(""), Page::kDefaultLayout);
}

TEST_F(SettingsLabelTest, FieldExpressionsAndTheirHints) {
    // The counts are stored before the call because the hints depend on them.
    ASSERT_EQ(Count::saveSync("ART_TARIF", 2), "");
    ASSERT_EQ(Count::saveSync("ART_ANA", 4), "");
    ASSERT_EQ(Count::saveSync("ART_LANG", 1), "");
    struct Case {
        std::string code, expression, hint;
    };
    // The hint offers the indexes that exist beside 0. A count of 2 leaves just #1, a count of 4
    // gives #1 to #3, and a count of 1 leaves nothing to offer. "index_SIZE" stays in the
    // expression as it is and has no hint, and a code without a dot comes back unchanged.
    const std::vector<Case> cases{
        {"", "", ""},
        {"plain", "plain", ""},
        {"Barcode.barcode", "{{B.barcode^barcode_image}}", ""},
        {"Barcode.number", "{{B.number^barcode_image}}", ""},
        {"Item.finalPrices#index_SIZE", "{{I.finalPrices#index_SIZE^font12}}", ""},
        {"Item.tariffQtys#index_ART_TARIF", "{{I.tariffQtys#0^font12}}", TS::l("705^ and you can replace #0 by #1")},
        {"Item.analyticsIds#index_ART_ANA", "{{I.analyticsIds#0^font12}}",
         TS::lArgs("704^ and you can replace #0 by #1 .. #{0}", {DynValue(std::int64_t{3})})},
        {"Item.names#index_ART_LANG", "{{I.names#0^font12}}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto [expression, hint] = Page::_aliasFieldIndex(c.code);
        EXPECT_EQ(expression, c.expression);
        EXPECT_EQ(hint, c.hint);
    }
}

TEST_F(SettingsLabelTest, AFieldPickPastesItsExpression) {
    GenControls controls = openWithDefaults();
    const std::vector<Fields::CodeName> list = Fields::listFields();
    // Ids start at 1, so 0 can stand for "not in the list" here, as it does for "nothing picked"
    // in the control.
    std::int64_t barcode = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].code == "Barcode.barcode") barcode = static_cast<std::int64_t>(i + 1);
    ASSERT_NE(barcode, 0);
    EXPECT_EQ(pick(controls, "lookupField", barcode), Page::kUpdateControls);
    // Comparing the whole list also proves that the text was copied just once.
    EXPECT_EQ(clipboard, std::vector<std::string>{"{{B.barcode^barcode_image}}"});
    EXPECT_EQ(Field::getControl(controls, "textPaste")->label,
              TS::lArgs("681^You can paste the text '{0}' in the layout", {DynValue("{{B.barcode^barcode_image}}")}));
    // Clearing the pick is no error: it is answered like a normal pick and empties the paste hint.
    EXPECT_EQ(pick(controls, "lookupField", 0), Page::kUpdateControls);
    EXPECT_EQ(Field::getControl(controls, "textPaste")->label, "");
}

class LabelFieldsTest : public test::SettingsPageTest {
protected:
    GenCards cards(const std::string& filter, int offset, int count) {
        GenRequest r;
        r.filter = filter;
        r.offset = offset;
        r.count = count;
        return answerOf(fields.genListGetCards(r));
    }
    std::string display(std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        return answerOf(fields.genGetDropdownDisplay(r));
    }
    // Asks for the list on each call, so a change of a count or an option just before it is taken
    // into account.
    static bool listed(const std::string& code) {
        for (const Fields::CodeName& f : Fields::listFields())
            if (f.code == code) return true;
        return false;
    }
    Fields fields;
};

TEST_F(LabelFieldsTest, BarcodeFieldsComeFirstAndPagesFollowTheMatches) {
    ASSERT_EQ(Count::saveSync("SIZE", 5), "");
    const std::vector<Fields::CodeName> list = Fields::listFields();
    // The pages below start 25 entries before the end, so the list has to be longer than that.
    ASSERT_GT(list.size(), 25u);
    EXPECT_EQ(list.front().code.rfind("Barcode.", 0), 0u);
    EXPECT_EQ(list.back().code.rfind("Item.", 0), 0u);
    EXPECT_TRUE(listed("Item.finalPrices#index_SIZE"));
    // The last 25 entries, as pages of 20.
    const int from = static_cast<int>(list.size()) - 25;
    // With 100 entries, for example, the start is 75: the first page holds the ids 76 to 95 and
    // the second the remaining 96 to 100.
    const GenCards first = cards("", from, 20);
    const GenCards second = cards("", from + 20, 20);
    ASSERT_EQ(first.size(), 20u);
    ASSERT_EQ(second.size(), 5u);
    EXPECT_EQ(first.front()->objectId, from + 1);
    EXPECT_EQ(second.back()->objectId, static_cast<std::int64_t>(list.size()));
    EXPECT_EQ(second.back()->columns.at(0).controls.at(0)->label, list.back().code);
    // A search keeps the positions in the whole list, in either case.
    const GenCards found = cards("barcode.barcode", 0, 20);
    std::vector<std::string> codes;
    for (const GenCardPtr& card : found) codes.push_back(display(card->objectId));
    EXPECT_NE(std::find(codes.begin(), codes.end(), "Barcode.barcode"), codes.end());
    // The filter was typed in lower case, yet each code found must begin with the text in its own
    // case.
    for (const std::string& code : codes) EXPECT_EQ(code.rfind("Barcode.barcode", 0), 0u) << code;
    // 0 means no pick and shows nothing. An id past the end or below 0 gives a text, so it is not
    // taken for an empty pick.
    EXPECT_EQ(display(0), "");
    EXPECT_EQ(display(static_cast<std::int64_t>(list.size()) + 1), "out of list");
    EXPECT_EQ(display(-1), "out of list");
    EXPECT_EQ(answerOf(fields.genListGetTitle({})), TS::l("653^Fields for labels"));
}

TEST_F(LabelFieldsTest, ASearchPagesOverItsMatches) {
    ASSERT_EQ(Count::saveSync("SIZE", 5), "");
    const std::vector<Fields::CodeName> list = Fields::listFields();
    // Matched here on code or label, in either case, as the list says it searches.
    const std::string filter = "code";
    std::vector<std::int64_t> matches;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (StringTools::toUpper(list[i].code).find("CODE") != std::string::npos ||
            StringTools::toUpper(list[i].name).find("CODE") != std::string::npos)
            matches.push_back(static_cast<std::int64_t>(i + 1));
    // More than a page, and spread out, so that a page skipping by position shows.
    ASSERT_GT(matches.size(), 20u);
    // Fewer than 40 matches leave the second page partly filled and make offset 40 lie past the
    // last one.
    ASSERT_LT(matches.size(), 40u);
    // Matches without gaps would span exactly as many ids as there are matches. Ids 3, 4 and 9,
    // for instance, span 7 places with 3 matches, so a gap shows as a difference.
    ASSERT_NE(matches.back() - matches.front() + 1, static_cast<std::int64_t>(matches.size()));
    std::vector<std::int64_t> paged;
    for (int offset : {0, 20}) {
        SCOPED_TRACE(offset);
        const GenCards page = cards(filter, offset, 20);
        EXPECT_EQ(page.size(), offset == 0 ? 20u : matches.size() - 20);
        for (const GenCardPtr& card : page) paged.push_back(card->objectId);
    }
    // Equal lists mean that the two pages together skip no match, repeat none and keep the list's
    // order.
    EXPECT_EQ(paged, matches);
    EXPECT_TRUE(cards(filter, 40, 20).empty());
    // Each card's id is its place in the whole list, which the pick turns back into its code.
    for (std::int64_t id : paged) EXPECT_EQ(display(id), list[static_cast<std::size_t>(id - 1)].code);
}

// A count of 0 takes its indexed field out of the list and a count of 2 brings it in; an option
// does the same for a plain field. Both directions are checked, so a list kept from an earlier
// call would fail here.
TEST_F(LabelFieldsTest, TheListFollowsOptionsAndCountsAtOnce) {
    ASSERT_EQ(Count::saveSync("ART_ANA", 0), "");
    EXPECT_FALSE(listed("Item.analyticsIds#index_ART_ANA"));
    ASSERT_EQ(Count::saveSync("ART_ANA", 2), "");
    EXPECT_TRUE(listed("Item.analyticsIds#index_ART_ANA"));
    ASSERT_EQ(Use::saveSync("ART_FAMILY", true), "");
    EXPECT_TRUE(listed("Item.familyCode"));
    ASSERT_EQ(Use::saveSync("ART_FAMILY", false), "");
    EXPECT_FALSE(listed("Item.familyCode"));
}

}  // namespace ui_gen_settings_label_test
}  // namespace neska

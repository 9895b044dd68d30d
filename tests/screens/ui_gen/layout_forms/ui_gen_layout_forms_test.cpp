/*
 * Drives the layout designer, the layout JSON editor and the text content editor the way a page
 * would: a test opens a form with a request, edits the returned controls in place, then saves or
 * presses a button and checks the answer. A result leaves a form by one of two routes, either into
 * the layout store or back to the opener as a close value caught by the recording page host. The
 * designer reports a refused save or delete as 0 with the reason in lastError, while the editors'
 * buttons answer with the error text itself, empty on success. Stored rows, the clipboard writer
 * and the form registry are shared state, so the fixture resets the last two after each test.
 */
#include "screens/ui_gen/layout_forms/ui_gen_layout_forms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/layout/layout_template.h"
#include "model/om_api/lookup_code.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/settings_fixture.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_label.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/answer_of.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_layout_forms_test {

using test::answerOf;
using test::must;

// The text storeLayout puts in each row. It differs from kEdited, so a test can tell a row that
// was written over from one that was left alone.
constexpr const char* kLayoutText = "[{\"type\": \"text\", \"text\": \"Hello\"}]";
constexpr const char* kEdited = "[{\"type\": \"text\", \"text\": \"Edited\"}]";

class LayoutFormsTest : public test::SettingsPageTest {
protected:
    // The clipboard writer and the registered forms are static and outlive a test. One test
    // installs a writer that captures a local vector by reference, so leaving it in place would
    // let a later pick write to a destroyed vector. The base fixture is torn down last.
    void TearDown() override {
        UiGenSettingsLayout::setClipboardWriter(nullptr);
        GenListForm::clearRegisteredAll();
        test::SettingsPageTest::TearDown();
    }
    // googletest builds a new fixture object for each test, so lastError never carries over from
    // one test to the next, though within a test it holds whatever the latest failing call left.
    LayoutDesignerForm designer;
    LayoutJsonEditorForm editor;
    TextContentEditorForm textEditor;

    // Asks the form for its controls. An absent args and an args that holds an empty "json" value
    // are different requests, and the tests use both.
    static GenControls open(GenListForm& form, std::int64_t id, std::optional<GenArgs> args) {
        GenRequest r;
        r.objectId = id;
        r.args = std::move(args);
        return answerOf(form.genFormGetControls(r));
    }
    // Runs the button's validate callback as a press would and returns its answer, where an empty
    // string means accepted. A missing button gives a non-empty text, so a test that expects ""
    // fails with a readable message instead of calling through a null pointer.
    static std::string press(const GenControls& controls, const std::string& button, test::RecordingPageHost& page) {
        GenControlPtr c = Field::getControl(controls, button);
        if (!c || !c->validate) return "no button " + button;
        return answerOf(c->validate(controls, page.ref()));
    }
    // The designer's save as the form page runs it.
    std::int64_t saveDesigner(const GenControls& controls, std::int64_t id, std::optional<GenArgs> args,
                              test::RecordingPageHost& page) {
        // The save request repeats the id and args the form was opened with. The args matter here
        // as well as at opening: for a new layout they decide whether the template is handed back
        // or stored.
        GenRequest r;
        r.controls = controls;
        r.objectId = id;
        r.args = std::move(args);
        r.context = page.ref();
        r.fromSaveButton = true;
        return answerOf(designer.genFormSave(r));
    }
    std::int64_t deleteLayout(std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        return answerOf(designer.genFormDelete(r));
    }
    // With the default count of 0 the list is not cut off, so cards(filter) gives every match.
    GenCards cards(const std::string& filter, int offset = 0, int count = 0) {
        GenRequest r;
        r.filter = filter;
        r.offset = offset;
        r.count = count;
        return answerOf(designer.genListGetCards(r));
    }
    // Live layouts only: a row marked deleted is not in this list.
    static std::vector<LookupCode> layouts() { return must(SettingsLayoutStore().list()); }
    // Stores a layout row and returns it with the id the tests go on to use. The code goes both
    // into the code field and into valueAlphas[0], and the display name into valueAlphas[1], where
    // an empty name makes the card fall back to the code. The resize must come before those two
    // slots are written.
    static LookupCode storeLayout(const std::string& code, const std::string& name = "") {
        SettingsLayoutStore store;
        LookupCode c = LookupCodeLDAO::create();
        c.valueAlphas.resize(6);
        c.code = code;
        c.valueAlphas[0] = code;
        c.valueAlphas[1] = name;
        c.valueComment = kLayoutText;
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so
        // cannot be used in a function that returns one.
        EXPECT_EQ(store.save(c), "");
        return c;
    }
    // A code of another lookup table, with a memo of its own.
    static LookupCode otherTableCode() {
        // Layouts and these codes are rows of the same database table, so this id finds an
        // existing row that is still no layout.
        LookupCodeLDAO other("PAYMODE");
        LookupCode c = LookupCodeLDAO::create();
        c.code = "CASH";
        c.valueComment = "not a layout";
        EXPECT_EQ(other.save(c), "");
        return c;
    }
    // Label of the i-th control in the card's first column. The at() calls throw on a short card
    // instead of reading past the end.
    static std::string text(const GenCardPtr& card, std::size_t i) { return card->columns.at(0).controls.at(i)->label; }
};

TEST_F(LayoutFormsTest, TheDesignerStartsFromTheStoredLayoutTheArgumentOrTheDefault) {
    const LookupCode mine = storeLayout("MINE");
    // The row is stored with a text first and then saved again with a blank one, which gives a
    // layout that exists but has nothing to show.
    const LookupCode empty = [] {
        LookupCode c = storeLayout("EMPTY");
        c.valueComment = "";
        EXPECT_EQ(SettingsLayoutStore().save(c), "");
        return c;
    }();
    struct Case {
        std::int64_t id;
        std::optional<GenArgs> args;
        std::string want;
    };
    // Order of preference: a non-blank stored text, then the "json" argument, then the starter
    // template. So the stored row wins over "given" for mine, while the blank row and the unknown
    // id -5 both take "given". With no argument, id 0 and the other table's code end at the
    // starter template.
    const std::vector<Case> cases{
        {-5, GenArgs{{"json", DynValue(std::string("[\"given\"]"))}}, "[\"given\"]"},
        {mine.id, GenArgs{{"json", DynValue(std::string("[\"given\"]"))}}, kLayoutText},
        {mine.id, GenArgs{{"json", DynValue(std::string(""))}}, kLayoutText},
        {mine.id, std::nullopt, kLayoutText},
        {empty.id, GenArgs{{"json", DynValue(std::string("[\"given\"]"))}}, "[\"given\"]"},
        {0, std::nullopt, LayoutDesignerForm::starterTemplate()},
        {otherTableCode().id, std::nullopt, LayoutDesignerForm::starterTemplate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        GenControls controls = open(designer, c.id, c.args);
        // Must stop the test on a mismatch, since the lines below index the first control.
        ASSERT_EQ(controls.size(), 1u);
        EXPECT_EQ(controls[0]->controlType, GenControlType::layout_designer);
        EXPECT_EQ(controls[0]->fieldName, LayoutDesignerForm::kDesignerField);
        EXPECT_EQ(controls[0]->label, "Layout Designer");
        EXPECT_FALSE(controls[0]->isReadOnly);
        EXPECT_EQ(controls[0]->layoutJson, c.want);
    }
    // The default is a template the parser reads.
    EXPECT_GE(InvoiceCanvasBuilder::parseInvoiceTemplate(LayoutDesignerForm::starterTemplate()).size(), 10u);
}

// A layout that cannot be read is said on the form, not replaced by the default template that a
// save would then write over it.
TEST_F(LayoutFormsTest, AnUnreadableLayoutIsAnErrorFormNotTheDefault) {
    const LookupCode mine = storeLayout("MINE");
    // With its table renamed the read fails outright, which is a different case from a row that is
    // not found.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("ALTER TABLE [LookupCode] RENAME TO [LookupCodeAway]"), "");
    const GenControls controls = open(designer, mine.id, std::nullopt);
    // The table gets its name back before anything about the form is asserted, so a failed
    // assertion cannot end the test with the table still missing.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("ALTER TABLE [LookupCodeAway] RENAME TO [LookupCode]"), "");
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_NE(controls[0]->controlType, GenControlType::layout_designer);
    EXPECT_FALSE(controls[0]->label.empty());
    // Opening the same id again shows the stored text, so the failed opening changed nothing in
    // the row.
    const GenControls again = open(designer, mine.id, std::nullopt);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->layoutJson, kLayoutText);
}

TEST_F(LayoutFormsTest, TheDesignerSaveRefusesNoLayoutAndHandsBackOrStores) {
    const LookupCode mine = storeLayout("MINE");
    const GenArgs given{{"json", DynValue(std::string(kLayoutText))}};
    // A text the reader refuses is refused with the reader's reason, as the designer shows it.
    const std::vector<std::pair<std::string, std::string>> bad{
        {"  ", LayoutDesignerForm::kEmpty},
        {"{\"no\": \"list\"}", unreadableLayoutText("the layout is a object, not a list of elements")},
        {std::string(100000, '[') + std::string(100000, ']'), unreadableLayoutText(layoutTooDeepText())},
        {"[]", LayoutDesignerForm::kInvalid},
    };
    // Four ways to be refused: blank text, readable text that is not a list, nesting far past the
    // bound, and a list with no elements. Each must return 0, name its own reason and leave the
    // page open.
    for (const auto& [text, error] : bad) {
        // Cut to 20 characters because the nested case is 200,000 characters long.
        SCOPED_TRACE(text.substr(0, 20));
        test::RecordingPageHost page;
        GenControls controls = open(designer, -5, given);
        Field::setControlValue(controls, text, LayoutDesignerForm::kDesignerField);
        EXPECT_EQ(saveDesigner(controls, -5, given, page), 0);
        EXPECT_EQ(designer.lastError, error);
        EXPECT_TRUE(page.closes.empty());
    }
    {
        test::RecordingPageHost page;
        // The controls hold a good layout text but under the field name "x". The save looks for
        // the designer's own field and refuses, rather than taking the text from whatever control
        // is there.
        EXPECT_EQ(saveDesigner({Field::stringControl("x", "", 0, kEdited)}, mine.id, std::nullopt, page), 0);
        EXPECT_EQ(designer.lastError, "Error saving template: Layout designer control not found");
    }
    {
        // A new layout's template goes back to the opener, which stores it.
        test::RecordingPageHost page;
        // Id -5 opened with args: the save answers -1, closes the page with the edited text and
        // stores nothing, so the store still holds only the one layout made above.
        GenControls controls = open(designer, -5, given);
        Field::setControlValue(controls, std::string(kEdited), LayoutDesignerForm::kDesignerField);
        EXPECT_EQ(saveDesigner(controls, -5, given, page), -1);
        ASSERT_EQ(page.closes.size(), 1u);
        EXPECT_EQ(std::get<std::string>(page.closes[0]), kEdited);
        EXPECT_EQ(layouts().size(), 1u);
    }
    // Without args the same edit is stored and the page gets no close value. The existing id is
    // updated in place and -5 becomes a new row. Compared with the block above, it is the args and
    // not the negative id that make a new layout go back to its opener.
    for (std::int64_t id : {mine.id, std::int64_t{-5}}) {
        SCOPED_TRACE(id);
        test::RecordingPageHost page;
        GenControls controls = open(designer, id, std::nullopt);
        Field::setControlValue(controls, std::string(kEdited), LayoutDesignerForm::kDesignerField);
        EXPECT_EQ(saveDesigner(controls, id, std::nullopt, page), 1) << designer.lastError;
        EXPECT_TRUE(page.closes.empty());
    }
    const std::vector<LookupCode> all = layouts();
    ASSERT_EQ(all.size(), 2u);
    // rfind with start position 0 matches only at the front, so this checks the prefix. The rest
    // of the code comes from the clock and cannot be compared exactly.
    EXPECT_EQ(all[1].code.rfind("custom_layout_", 0), 0u) << all[1].code;
    EXPECT_EQ(all[1].valueAlphas[0], all[1].code);
    for (const LookupCode& c : all) EXPECT_EQ(c.valueComment.value_or(""), kEdited);
    // Until it has a display name, the made layout's card shows its code.
    EXPECT_EQ(text(cards(all[1].code.substr(0, 16))[0], 0), all[1].code);
}

TEST_F(LayoutFormsTest, AMadeNameSkipsACodeAlreadyTaken) {
    // A fixed time makes the names predictable. The number is raised by one until the code is
    // free: ...000 is taken by a live layout and ...001 by a deleted one, so the third call gives
    // ...002.
    const std::int64_t now = 1'700'000'000'000;
    EXPECT_EQ(must(LayoutDesignerForm::madeName(now)), "custom_layout_1700000000000");
    storeLayout("custom_layout_1700000000000");
    const LookupCode gone = storeLayout("custom_layout_1700000000001");
    ASSERT_EQ(deleteLayout(gone.id), 1);
    // A deleted code counts: it may come back from the server.
    EXPECT_EQ(must(LayoutDesignerForm::madeName(now)), "custom_layout_1700000000002");
}

TEST_F(LayoutFormsTest, AnIdOfAnotherTablesCodeIsNoLayout) {
    // The id is valid and its row exists, so each call below has to check which lookup table the
    // row belongs to, not merely that it was found.
    const LookupCode other = otherTableCode();
    GenRequest r;
    r.objectId = other.id;
    EXPECT_EQ(answerOf(designer.genFormGetTitle(r)), "Layout Designer");
    EXPECT_EQ(text(answerOf(designer.genListGetCard(r)), 0), "Layout not found");
    EXPECT_EQ(deleteLayout(other.id), 0);
    EXPECT_EQ(designer.lastError, "Layout not found");
    test::RecordingPageHost page;
    GenControls controls = open(designer, other.id, std::nullopt);
    Field::setControlValue(controls, std::string(kEdited), LayoutDesignerForm::kDesignerField);
    // The save succeeds by treating the foreign id like an unknown one: it makes a new layout
    // instead of writing over the row with that id.
    EXPECT_EQ(saveDesigner(controls, other.id, std::nullopt, page), 1) << designer.lastError;
    // The other table's memo is untouched; the template went to a new layout.
    const LookupCode after = must(LookupCodeLDAO::getSync(other.id)).value();
    EXPECT_EQ(after.valueComment.value_or(""), "not a layout");
    EXPECT_FALSE(after.deleted);
    ASSERT_EQ(layouts().size(), 1u);
    EXPECT_EQ(layouts()[0].valueComment.value_or(""), kEdited);
}

TEST_F(LayoutFormsTest, TheLayoutListFiltersPagesAndShowsEachLayout) {
    // Two layouts have a display name and two do not, so both kinds of card text are covered. The
    // fourth is deleted and must not turn up in any result.
    const LookupCode a = storeLayout("A_LAYOUT", "Shop invoice");
    const LookupCode b = storeLayout("B_LAYOUT");
    const LookupCode c = storeLayout("C_LAYOUT", "Receipt");
    const LookupCode d = storeLayout("D_LAYOUT");
    ASSERT_EQ(deleteLayout(d.id), 1);
    struct Case {
        const char* filter;
        int offset;
        int count;
        std::vector<std::int64_t> want;
    };
    // The filter ignores case and matches part of a text: "receipt" finds a display name, "b_lay"
    // a code. "custom" is in none of the names or codes, yet it matches all three through the
    // fixed texts each card shows. Paging applies to the matches: offset 2 with count 5 gives just
    // the one left, and offset 3 is past the end and gives an empty list, not an error.
    const std::vector<Case> cases{
        {"", 0, 0, {a.id, b.id, c.id}},    {"custom", 0, 0, {a.id, b.id, c.id}}, {"LAY", 0, 0, {a.id, b.id, c.id}},
        {"receipt", 0, 0, {c.id}},         {"b_lay", 0, 0, {b.id}},              {"", 1, 1, {b.id}},
        {"", 2, 5, {c.id}},                {"", 3, 1, {}},                       {"nothing", 0, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.filter) + " " + std::to_string(k.offset));
        std::vector<std::int64_t> ids;
        for (const GenCardPtr& card : cards(k.filter, k.offset, k.count)) ids.push_back(card->objectId);
        EXPECT_EQ(ids, k.want);
    }
    const GenCardPtr first = cards("")[0];
    const std::string id = std::to_string(a.id);
    // The row id is part of each field name, which keeps the names distinct when several cards are
    // shown together.
    const GenControls& shown = first->columns.at(0).controls;
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0]->fieldName, "layout_name_" + id);
    EXPECT_EQ(shown[0]->label, "Shop invoice");
    EXPECT_EQ(shown[1]->fieldName, "layout_description_" + id);
    EXPECT_EQ(shown[1]->label, "Custom Layout");
    EXPECT_EQ(shown[2]->fieldName, "layout_logistics_" + id);
    EXPECT_EQ(shown[2]->label, "Zuzuridur: custom");
    GenRequest r;
    r.objectId = b.id;
    // This layout has no display name, so both the card and the form title use its code.
    EXPECT_EQ(text(answerOf(designer.genListGetCard(r)), 0), "B_LAYOUT");
    EXPECT_EQ(answerOf(designer.genFormGetTitle(r)), "Layout Designer - B_LAYOUT");
    // Asking for a deleted layout by its id gives the same card as an id that never existed.
    r.objectId = d.id;
    EXPECT_EQ(text(answerOf(designer.genListGetCard(r)), 0), "Layout not found");
}

TEST_F(LayoutFormsTest, DeleteMarksTheLayoutDeletedAndRefusesWhatIsNoLayout) {
    const LookupCode mine = storeLayout("MINE");
    struct Case {
        std::int64_t id;
        std::string error;
    };
    // Zero and negative ids are refused as invalid, while a positive id with no row behind it is
    // reported as not found.
    for (const Case& c : {Case{0, "Invalid layout index"}, Case{-3, "Invalid layout index"},
                          Case{mine.id + 1000, "Layout not found"}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(deleteLayout(c.id), 0);
        EXPECT_EQ(designer.lastError, c.error);
    }
    EXPECT_EQ(deleteLayout(mine.id), 1) << designer.lastError;
    EXPECT_TRUE(layouts().empty());
    // Deleting sets a flag and keeps the row: a direct read by id still returns it, while the list
    // above no longer does.
    EXPECT_TRUE(must(LookupCodeLDAO::getSync(mine.id)).value().deleted);
    // Deleted, it is not found again.
    EXPECT_EQ(deleteLayout(mine.id), 0);
    EXPECT_EQ(designer.lastError, "Layout not found");
}

TEST_F(LayoutFormsTest, AFailedDesignerStoreIsShown) {
    const LookupCode mine = storeLayout("MINE");
    // Set only after storeLayout, whose own save of the same code has to succeed.
    refuse("MINE");
    test::RecordingPageHost page;
    GenControls controls = open(designer, mine.id, std::nullopt);
    // This text has to pass the reader's checks, so that the failure comes from the store and not
    // from the refusal of a bad layout.
    Field::setControlValue(controls, std::string("[{\"type\": \"text\"}]"), LayoutDesignerForm::kDesignerField);
    EXPECT_EQ(saveDesigner(controls, mine.id, std::nullopt, page), 0);
    // Both parts are checked: the form's own prefix and, inside the message, the reason the store
    // gave.
    EXPECT_EQ(designer.lastError.rfind("Error saving layout: ", 0), 0u) << designer.lastError;
    EXPECT_NE(designer.lastError.find("refused here"), std::string::npos) << designer.lastError;
    EXPECT_TRUE(page.closes.empty());
}

TEST_F(LayoutFormsTest, TheJsonEditorHandsBackItsTrimmedTextJsonOrNot) {
    EXPECT_EQ(answerOf(editor.genFormGetTitle(GenRequest{})), "Layout JSON");
    test::RecordingPageHost page;
    // No layout is stored in this test, so the text shown for id 7 can only come from the "json"
    // argument.
    GenControls controls = open(editor, 7, GenArgs{{"json", DynValue(std::string(kLayoutText))}});
    GenControlPtr json = Field::getControl(controls, LayoutJsonEditorForm::kJsonField);
    ASSERT_NE(json, nullptr);
    EXPECT_EQ(Field::stringGet(controls, LayoutJsonEditorForm::kJsonField), kLayoutText);
    EXPECT_EQ(json->maxLength, 100000);
    EXPECT_TRUE(json->isMultiline);
    EXPECT_EQ(json->maxLines, 24);
    // Only the outer spaces are trimmed; the line break inside stays. The text is not valid JSON
    // and is still accepted, so this editor does not insist on JSON.
    Field::setControlValue(controls, std::string("  define a = {}\nnot json {  "), LayoutJsonEditorForm::kJsonField);
    EXPECT_EQ(press(controls, LayoutJsonEditorForm::kSaveField, page), "");
    ASSERT_EQ(page.closes.size(), 1u);
    EXPECT_EQ(std::get<std::string>(page.closes[0]), "define a = {}\nnot json {");
    // No args at all and a "json" argument with a null value both open the editor empty.
    for (const std::optional<GenArgs>& none :
         {std::optional<GenArgs>(), std::optional<GenArgs>(GenArgs{{"json", DynValue()}})}) {
        EXPECT_EQ(Field::stringGet(open(editor, 7, none), LayoutJsonEditorForm::kJsonField), "");
    }
}

// A text that no reader of layouts takes (nested past what any page shows, by itself or through
// what its macros paste) stays in the editor with the refusal, and nothing is handed back to be
// stored; a text just under the bound is handed back.
TEST_F(LayoutFormsTest, TheJsonEditorKeepsALayoutThatTheReadersRefuse) {
    // Gives depth opening brackets followed by as many closing ones, so nested(3) is "[[[]]]".
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    struct Case {
        const char* name;
        std::string text;
        bool refused;
    };
    // Stays within the bound of 200 once expanded: list, object and three brackets make 5 levels,
    // and the pasted 150 bring "x" to 155. The define is used twice side by side, which adds to
    // the length but not to the depth.
    const std::string deepDefine = "define d = " + nested(150) + "\n[{\"type\": \"text\", \"x\": [[[@d]]], \"y\": @d}]";
    // In the second case neither part is too deep alone. The insert at index 60 puts @d in the
    // middle of the 60 brackets, so pasting gives 1 + 60 + 150 = 211 levels. The third case has
    // exactly 200, which is accepted because only more than 200 is refused.
    const Case cases[] = {
        {"nested 100,000 deep", nested(100'000), true},
        {"a define pasted past the bound", "define d = " + nested(150) + "\n[" + nested(60).insert(60, "@d") + "]", true},
        {"just under the bound", nested(200), false},
        {"a define within it", deepDefine, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingPageHost page;
        GenControls controls = open(editor, 7, GenArgs{{"json", DynValue(std::string(kLayoutText))}});
        Field::setControlValue(controls, c.text, LayoutJsonEditorForm::kJsonField);
        const std::string answer = press(controls, LayoutJsonEditorForm::kSaveField, page);
        if (c.refused) {
            EXPECT_EQ(answer.rfind("This layout cannot be read", 0), 0u) << answer.substr(0, 200);
            EXPECT_NE(answer.find("more than 200 levels deep"), std::string::npos) << answer.substr(0, 200);
            EXPECT_TRUE(page.closes.empty());
        } else {
            EXPECT_EQ(answer, "");
            ASSERT_EQ(page.closes.size(), 1u);
            // The text comes back as it was typed, with its define and @d unexpanded.
            EXPECT_EQ(std::get<std::string>(page.closes[0]), c.text);
        }
    }
}

TEST_F(LayoutFormsTest, TheTextEditorCopiesAPickedPlaceholderAndHandsBackTheTrimmedText) {
    GenListForm::registerForm(std::make_shared<UiGenSettingsLabelFields>());
    std::vector<std::string> clipboard;
    // The writer only records, so the test can see both what was copied and how often.
    UiGenSettingsLayout::setClipboardWriter([&clipboard](const std::string& text) { clipboard.push_back(text); });
    GenControls controls = open(textEditor, 0, GenArgs{{"currentTextContent", DynValue(std::string("  Hello  "))}});
    std::vector<std::string> names;
    for (const GenControlPtr& c : controls) names.push_back(c->fieldName);
    // The order of the fields is part of what is checked, and the size has to be right before the
    // names are indexed.
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names[0], TextContentEditorForm::kPickField);
    EXPECT_EQ(names[1], TextContentEditorForm::kHintField);
    EXPECT_EQ(names[2], TextContentEditorForm::kTextField);
    EXPECT_EQ(names[4], TextContentEditorForm::kCancelField);
    EXPECT_EQ(names[5], TextContentEditorForm::kSaveField);
    // The text is shown with its outer spaces; trimming happens only when it is saved.
    EXPECT_EQ(Field::getControlValue(controls, TextContentEditorForm::kTextField).get<std::string>(), "  Hello  ");
    EXPECT_EQ(Field::getControl(controls, TextContentEditorForm::kTextField)->maxLines, 15);

    // No pick: nothing is copied and the hint goes.
    Field::setLabel(controls, "old hint", TextContentEditorForm::kHintField);
    EXPECT_EQ(answerOf(TextContentEditorForm::picked(controls)), "{CMD:UPDATE_CONTROLS}");
    EXPECT_TRUE(clipboard.empty());
    EXPECT_EQ(Field::getControl(controls, TextContentEditorForm::kHintField)->label, "");

    // From here row 1 of the placeholder dropdown is picked. The callback changes the hint in the
    // same controls and answers with the command to update them.
    Field::lookupSet(controls, 1, TextContentEditorForm::kPickField);
    EXPECT_EQ(answerOf(TextContentEditorForm::picked(controls)), "{CMD:UPDATE_CONTROLS}");
    GenRequest first;
    first.objectId = 1;
    // The expected code is read from the dropdown's own source instead of being written out here,
    // so the test does not depend on which field comes first.
    const std::string code = answerOf(UiGenSettingsLabelFields().genGetDropdownDisplay(first));
    ASSERT_FALSE(code.empty());
    // Comparing the whole vector also shows that the pick copied exactly once.
    ASSERT_EQ(clipboard, (std::vector<std::string>{"{{" + code + "}}"}));
    EXPECT_EQ(Field::getControl(controls, TextContentEditorForm::kHintField)->label,
              "You can paste the text '{{" + code + "}}' in the Text Content");
    // The text itself is not changed by a pick.
    EXPECT_EQ(Field::getControlValue(controls, TextContentEditorForm::kTextField).get<std::string>(), "  Hello  ");

    test::RecordingPageHost page;
    EXPECT_EQ(press(controls, TextContentEditorForm::kSaveField, page), "");
    ASSERT_EQ(page.closes.size(), 1u);
    EXPECT_EQ(std::get<std::string>(page.closes[0]), "Hello");
    // Without an argument the form has the same seven controls, with the text empty.
    EXPECT_TRUE(open(textEditor, 0, std::nullopt).size() == 7u);
    EXPECT_EQ(Field::stringGet(open(textEditor, 0, std::nullopt), TextContentEditorForm::kTextField), "");
}

}  // namespace ui_gen_layout_forms_test
}  // namespace neska

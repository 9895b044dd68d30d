/*
 * Opens the layout designer form and the JSON editor form, presses their save buttons and checks
 * what comes back, then checks which document the preview takes as its sample. A test opens a form
 * through genFormGetControls, writes a value into a field and runs the button's validate callback
 * with a recording page host. An empty answer together with one recorded close means success; any
 * other answer is the error text, and the page stays open. SettingsLayoutStore is then listed to
 * tell a save that stored something from one that only handed its text back.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_forms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "model/om_api/lookup_code.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_preview.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_sqlite/journal_sdao.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "base/tools/record_id.h"
#include "settings_fixture.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "support/answer_of.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_settings_layout_forms_test {

using test::answerOf;
using test::must;

constexpr const char* kLayoutText = "[{\"type\": \"text\", \"text\": \"Hello\"}]";

class LayoutFormsTest : public test::SettingsPageTest {
protected:
    // GoogleTest builds a new fixture object for each test, so neither form carries anything from
    // one test to the next.
    LayoutDesignerForm designer;
    LayoutJsonEditorForm editor;

    // Passing nullopt leaves r.args unset, and the designer's save depends on that: with a json
    // argument it closes with the text, without one it stores the layout.
    static GenControls open(GenListForm& form, std::int64_t id, std::optional<GenArgs> args) {
        GenRequest r;
        r.objectId = id;
        r.args = std::move(args);
        return answerOf(form.genFormGetControls(r));
    }
    // A missing button or one without a callback comes back as "no button ..." and so fails the
    // caller's comparison with a readable text instead of calling through a null pointer.
    static std::string press(const GenControls& controls, const std::string& button, test::RecordingPageHost& page) {
        GenControlPtr c = Field::getControl(controls, button);
        if (!c || !c->validate) return "no button " + button;
        return answerOf(c->validate(controls, page.ref()));
    }
    static std::vector<LookupCode> layouts() { return must(SettingsLayoutStore().list()); }
    static LookupCode storeLayout(const std::string& code) {
        SettingsLayoutStore store;
        LookupCode c = LookupCodeLDAO::create();
        // The vector needs its slots before valueAlphas[0] is written below; the code goes both
        // there and into the code field, and the tests check that the two agree.
        c.valueAlphas.resize(6);
        c.code = code;
        c.valueAlphas[0] = code;
        c.valueComment = kLayoutText;
        EXPECT_EQ(store.save(c), "");
        return c;
    }
};

TEST_F(LayoutFormsTest, TheDesignerStartsFromTheArgumentTheStoredLayoutOrAStarter) {
    const LookupCode mine = storeLayout("MINE");
    struct Case {
        std::int64_t id;
        std::optional<GenArgs> args;
        std::string want;
    };
    // The order of sources is the json argument, then the stored layout, then the starter
    // template. An empty argument counts as none: the second row passes "" with the id of MINE and
    // still gets kLayoutText.
    const std::vector<Case> cases{
        {-5, GenArgs{{"json", DynValue(std::string("[\"given\"]"))}}, "[\"given\"]"},
        {mine.id, GenArgs{{"json", DynValue(std::string(""))}}, kLayoutText},
        {mine.id, std::nullopt, kLayoutText},
        {0, std::nullopt, LayoutDesignerForm::starterTemplate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        GenControls controls = open(designer, c.id, c.args);
        GenControlPtr control = Field::getControl(controls, LayoutDesignerForm::kDesignerField);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->controlType, GenControlType::layout_designer);
        EXPECT_FALSE(control->isReadOnly);
        EXPECT_EQ(control->layoutJson, c.want);
    }
}

TEST_F(LayoutFormsTest, TheDesignerSaveRefusesNoLayoutAndHandsBackOrStores) {
    const LookupCode mine = storeLayout("MINE");
    const GenArgs given{{"json", DynValue(std::string(kLayoutText))}};
    // Blank text and text that isn't a list get different messages. "  " trims to nothing and
    // gives kEmpty, while the object {"no": "list"} is valid JSON but no list of elements and
    // gives kInvalid.
    for (const std::string& bad : {std::string("  "), std::string("{\"no\": \"list\"}")}) {
        test::RecordingPageHost page;
        GenControls controls = open(designer, -5, given);
        Field::setControlValue(controls, bad, LayoutDesignerForm::kDesignerField);
        EXPECT_EQ(press(controls, LayoutDesignerForm::kSaveField, page),
                  StringTools::trim(bad).empty() ? LayoutDesignerForm::kEmpty : LayoutDesignerForm::kInvalid);
        EXPECT_TRUE(page.closes.empty());
    }
    const std::string edited = "[{\"type\": \"text\", \"text\": \"Edited\"}]";
    {
        // Opened with a json argument, the designer works for its caller: the edited text is the
        // close value, and the store still holds just MINE.
        test::RecordingPageHost page;
        GenControls controls = open(designer, -5, given);
        Field::setControlValue(controls, edited, LayoutDesignerForm::kDesignerField);
        EXPECT_EQ(press(controls, LayoutDesignerForm::kSaveField, page), "");
        ASSERT_EQ(page.closes.size(), 1u);
        EXPECT_EQ(std::get<std::string>(page.closes[0]), edited);
        EXPECT_EQ(layouts().size(), 1u);
    }
    // Without an argument the designer stores by itself and closes with "REFRESH". The id of MINE
    // updates that record in place, and -5 matches no record and adds one, hence two layouts
    // afterwards.
    for (std::int64_t id : {mine.id, std::int64_t{-5}}) {
        test::RecordingPageHost page;
        GenControls controls = open(designer, id, std::nullopt);
        Field::setControlValue(controls, edited, LayoutDesignerForm::kDesignerField);
        EXPECT_EQ(press(controls, LayoutDesignerForm::kSaveField, page), "");
        ASSERT_EQ(page.closes.size(), 1u);
        EXPECT_EQ(std::get<std::string>(page.closes[0]), "REFRESH");
    }
    const std::vector<LookupCode> all = layouts();
    ASSERT_EQ(all.size(), 2u);
    // "custom_layout_" has 14 characters, so the comparison holds just when the generated code
    // starts with that prefix, whatever follows it. The new record is read at index 1, behind
    // MINE.
    EXPECT_EQ(all[1].code, "custom_layout_" + all[1].code.substr(14));
    EXPECT_EQ(all[1].valueAlphas[0], all[1].code);
    for (const LookupCode& c : all) EXPECT_EQ(c.valueComment.value_or(""), edited);
}

TEST_F(LayoutFormsTest, AFailedDesignerStoreIsShown) {
    const LookupCode mine = storeLayout("MINE");
    // This has to follow storeLayout, whose own save expects an empty answer.
    refuse("MINE");
    test::RecordingPageHost page;
    GenControls controls = open(designer, mine.id, std::nullopt);
    Field::setControlValue(controls, std::string("[{\"type\": \"text\"}]"), LayoutDesignerForm::kDesignerField);
    const std::string answer = press(controls, LayoutDesignerForm::kSaveField, page);
    // rfind from position 0 can match only at the start, which makes this a prefix test. The
    // store's own reason has to follow the prefix, so the next line looks for it anywhere in the
    // answer.
    EXPECT_EQ(answer.rfind("Error saving layout: ", 0), 0u) << answer;
    EXPECT_NE(answer.find("refused here"), std::string::npos) << answer;
    EXPECT_TRUE(page.closes.empty());
}

TEST_F(LayoutFormsTest, ThePreviewPrintsTheLatestDocumentElseAnEmptyOne) {
    Doc empty = must(LayoutPreviewPdf::sampleDoc());
    EXPECT_TRUE(isNewRecordId(empty.id));
    EXPECT_EQ(empty.journalId, "");
    Journal j;
    j.journalId = "VF";
    j.type = "CI";
    j.sysUId = "uid-layout-forms-VF";
    ASSERT_EQ(JournalSDAO().justSaveSync(j), "");
    // A journal without documents is enough to change the sample: it is no longer blank but
    // already belongs to VF.
    EXPECT_EQ(must(LayoutPreviewPdf::sampleDoc()).journalId, "VF");
    std::int64_t last = 0;
    for (std::int64_t number : {7, 8}) {
        Doc d;
        d.journalId = "VF";
        d.number = number;
        d.sysUId = "uid-layout-forms-doc-" + std::to_string(number);
        ASSERT_EQ(DocLDAO::justSaveSync(d), "");
        // The id is read after the save and overwritten on the second pass, so last ends as the id
        // of document 8.
        last = d.id;
    }
    const Doc latest = must(LayoutPreviewPdf::sampleDoc());
    EXPECT_EQ(latest.id, last);
    EXPECT_EQ(latest.number, 8);
}

TEST_F(LayoutFormsTest, TheJsonEditorClosesWithItsTextOnlyBySave) {
    test::RecordingPageHost page;
    GenControls controls = open(editor, 7, GenArgs{{"json", DynValue(std::string(kLayoutText))}});
    GenControlPtr json = Field::getControl(controls, LayoutJsonEditorForm::kJsonField);
    ASSERT_NE(json, nullptr);
    EXPECT_EQ(Field::stringGet(controls, LayoutJsonEditorForm::kJsonField), kLayoutText);
    EXPECT_EQ(json->maxLength, 100000);
    EXPECT_TRUE(json->isMultiline);
    // The editor doesn't check its text, unlike the designer: even "not json {" is accepted and
    // becomes the close value.
    Field::setControlValue(controls, std::string("not json {"), LayoutJsonEditorForm::kJsonField);
    EXPECT_EQ(press(controls, LayoutJsonEditorForm::kSaveField, page), "");
    ASSERT_EQ(page.closes.size(), 1u);
    EXPECT_EQ(std::get<std::string>(page.closes[0]), "not json {");
    // The editor's text comes from the argument alone. Opened again with the same id 7 but no
    // argument it is empty, with nothing left of the earlier text.
    EXPECT_EQ(Field::stringGet(open(editor, 7, std::nullopt), LayoutJsonEditorForm::kJsonField), "");
}

}  // namespace ui_gen_settings_layout_forms_test
}  // namespace neska

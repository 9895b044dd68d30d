/*
 * Drives the settings page that chooses the print template, the row options and the logo, with no
 * real PDF writer or viewer behind it. A test opens the page into a set of controls, changes them
 * by field name and runs a button's validate callback against a recording host. The outcome is
 * then read from Settings, from the host's closes and pushes, or from the printed and opened lists
 * that the replaced hooks fill. Those hooks and the file opener are shared by the whole process,
 * so the fixture sets them before each test and restores them afterwards.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_standard_layout.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/result.h"
#include "logic/invoice/pdf/styles/image_style.h"
#include "logic/services/settings/settings.h"
#include "model/om_api/doc.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "layout_pages_fixture.h"
#include "settings_fixture.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_pdf_hooks.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_settings_standard_layout_test {

using test::answerOf;
using test::loopAnswer;
using Page = UiGenSettingsStandardLayout;
using Store = SettingsLayoutStore;

// Saves a layout row the way the store lays it out: slot 0 repeats the code, slot 1 holds the
// name, slot 4 the kind, and valueComment the template text. Callers use the id of the returned
// row. An empty name is allowed and leaves the code as the layout's only name.
LookupCode storeLayout(const std::string& code, const std::string& name, const std::string& text = "[\"stored\"]") {
    Store store;
    LookupCode c = LookupCodeLDAO::create();
    // Slots up to 4 are written by index below, and indexing does not grow the vector.
    c.valueAlphas.resize(6);
    c.code = code;
    c.valueAlphas[0] = code;
    c.valueAlphas[1] = name;
    c.valueAlphas[4] = "PDF";
    c.valueComment = text;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
    // give. A failed save is reported, and the row is still returned.
    EXPECT_EQ(store.save(c), "");
    return c;
}

// Reads the setting itself and not the page's selectedTemplateName, so a pick that was never saved
// does not show here.
std::string storedTemplate() { return Settings::get(Page::kTemplateKey, true).asString(); }

// One page object serves every open() of a test, which is how the tests see whether reopening
// drops a pick that was not saved.
class StandardLayoutTest : public test::SettingsPageTest {
protected:
    void SetUp() override {
        test::SettingsPageTest::SetUp();
        test::ensureGuiApplication();
        // The current hooks are copied before they are replaced; the other way round, TearDown
        // would put the test's own lambdas back.
        savedFill = DocPdfHooks::fillLayout;
        savedRender = DocPdfHooks::renderPdf;
        // Hands the layout text back unfilled, so printed holds exactly the template text that the
        // preview passed on.
        DocPdfHooks::fillLayout = [this](const Doc&, const std::string& text) -> Result<std::string> {
            printed.push_back(text);
            return text;
        };
        // A file of its own, so that the preview finds the PDF it asked for.
        DocPdfHooks::renderPdf = [](const std::string&, const std::string& path) {
            // The stream is a temporary, so the file is written and closed at the end of this
            // statement, before the empty string reports success.
            std::ofstream(path) << "%PDF-1.4";
            return std::string();
        };
        // Answers true as if the file had been opened, and keeps the path for the test to compare.
        UiGenDocPreview::setFileOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    // The layout hook and the opener capture this, so they have to go before the fixture is
    // destroyed; a later preview would otherwise write into vectors that no longer exist.
    void TearDown() override {
        DocPdfHooks::fillLayout = savedFill;
        DocPdfHooks::renderPdf = savedRender;
        UiGenDocPreview::setFileOpener(nullptr);
        test::SettingsPageTest::TearDown();
    }
    GenControls open() { return SettingsPageDriver::open(*page); }
    // Puts the id in the control, then runs the change so that the page can react to it. The
    // answer is the page's, for example {CMD:UPDATE_CONTROLS} when the controls need to be
    // redrawn.
    std::string pick(const GenControls& controls, std::int64_t id) {
        Field::lookupSet(controls, id, "lookupTemplate");
        return change(controls, "lookupTemplate");
    }
    // A button is a control whose validate callback does the work. A missing one gives a text with
    // its name, so the comparison in the test fails readably instead of calling through a null
    // pointer.
    std::string press(const GenControls& controls, const std::string& button) {
        const GenControlPtr c = Field::getControl(controls, button);
        if (!c || !c->validate) return "no button " + button;
        return loopAnswer(c->validate(controls, host.ref()));
    }
    // The number makes the id and the uid distinct: storeDoc(2) gives FAC2 and uid-standard-2. The
    // test on the latest document stores 1 and then 2, so the higher number is also the one stored
    // last.
    static Doc storeDoc(std::int64_t number) {
        Doc d;
        d.docId = "FAC" + std::to_string(number);
        d.sysUId = "uid-standard-" + std::to_string(number);
        d.journalId = "FAC";
        d.number = number;
        EXPECT_EQ(DocLDAO::justSaveSync(d), "");
        return d;
    }

    std::shared_ptr<Page> page = std::make_shared<Page>();
    test::RecordingPageHost host;
    std::vector<std::string> printed, opened;
    // Declared from the hooks themselves, so the saved copies keep the right type if a hook's
    // signature changes.
    decltype(DocPdfHooks::fillLayout) savedFill;
    decltype(DocPdfHooks::renderPdf) savedRender;
};

TEST_F(StandardLayoutTest, NothingStoredShowsTheFirstTemplateAndTheRowOptionsOn) {
    const GenControls controls = open();
    EXPECT_EQ(SettingsPageDriver::title(*page), TS::l("3125^Layout settings"));
    const GenControlPtr pickControl = Field::getControl(controls, "lookupTemplate");
    ASSERT_TRUE(pickControl);
    EXPECT_EQ(Field::lookupGet(controls, "lookupTemplate"), Store::templateId(0));
    // A light folder picks among its own layouts too, as the cloud does.
    EXPECT_EQ(pickControl->childTableName, GenListForms::allInvoiceTemplatesLookup);
    for (const char* key : {"STANDARD_LAYOUT_PRINT_ROW_ITEM_CODE", "STANDARD_LAYOUT_PRINT_ROW_NAME",
                            "STANDARD_LAYOUT_PRINT_ROW_COMMENT"}) {
        SCOPED_TRACE(key);
        // The field name of such an option is its setting key behind an @.
        EXPECT_TRUE(Field::booleanGet(controls, std::string("@") + key));
    }
    // The page also holds the name that belongs to the id in the lookup, although no template was
    // stored.
    EXPECT_EQ(page->selectedTemplateName, Store::templates().front()->name);
}

// A stored name can be a built-in's name, a layout's name or a layout's code, and codes and names
// may collide. The rows below fix which one wins.
TEST_F(StandardLayoutTest, NamesAndIdsResolveBuiltInsFirstThenLayoutsInCodeOrder) {
    const std::vector<std::unique_ptr<InvoiceTemplate>> list = Store::templates();
    // B_MINE is named "Other", the code of a later layout that is named "B_MINE".
    const LookupCode a = storeLayout("A_FIRST", "Other");
    const LookupCode b = storeLayout("B_MINE", "Mine");
    const LookupCode c = storeLayout("Other", "B_MINE");
    const LookupCode nameless = storeLayout("NAMELESS", "");
    struct Case {
        std::string name;
        std::int64_t id;
    };
    // Layouts are tried one after another in code order, and either the name or the code of a
    // layout counts as a match. So "Other" gives A_FIRST, which bears that name, before the layout
    // whose code is Other; "B_MINE" gives the layout with that code before the later one with that
    // name. An empty or unknown name falls back to the first built-in.
    const std::vector<Case> names{
        {"", 0},
        {list[2]->name, Store::templateId(2)},
        {"Other", a.id},
        {"B_MINE", b.id},
        {"Mine", b.id},
        {"NAMELESS", nameless.id},
        {"nothing of that name", Store::templateId(0)},
    };
    for (const Case& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(Page::_resolveTemplateId(n.name), n.id);
    }
    struct IdCase {
        std::int64_t id;
        std::string name;
    };
    // The way back from id to name: a layout without a name answers its code, while 0, an id that
    // no row has and a built-in index past the end answer the first built-in's name.
    const std::vector<IdCase> ids{
        {Store::templateId(1), list[1]->name}, {c.id, "B_MINE"},     {nameless.id, "NAMELESS"},
        {0, list[0]->name},                    {999, list[0]->name}, {Store::templateId(9), list[0]->name},
    };
    for (const IdCase& i : ids) {
        SCOPED_TRACE(i.id);
        EXPECT_EQ(Page::_resolveTemplateName(i.id), i.name);
    }
}

// A pick lives in the page until it is saved. The test goes through three openings: one abandoned,
// one saved by the button and one saved after the lookup was cleared.
TEST_F(StandardLayoutTest, APickIsStoredBySaveAndForgottenWithout) {
    const LookupCode nameless = storeLayout("NAMELESS", "");
    GenControls controls = open();
    EXPECT_EQ(pick(controls, Store::templateId(2)), "{CMD:UPDATE_CONTROLS}");
    // Opened again without a save: the stored name is back.
    controls = open();
    EXPECT_EQ(Field::lookupGet(controls, "lookupTemplate"), Store::templateId(0));
    EXPECT_EQ(pick(controls, nameless.id), "{CMD:UPDATE_CONTROLS}");
    Field::setControlValue(controls, false, "@STANDARD_LAYOUT_PRINT_ROW_NAME");
    EXPECT_EQ(press(controls, "save_settings"), "");
    // This layout has no name, so its code is what gets stored, and the next opening finds the
    // same row through it.
    EXPECT_EQ(storedTemplate(), "NAMELESS");
    EXPECT_FALSE(Settings::get("STANDARD_LAYOUT_PRINT_ROW_NAME").asBool());
    // A successful save closes the page, once.
    ASSERT_EQ(host.closes.size(), 1u);
    // Cleared: the first template's name.
    controls = open();
    EXPECT_EQ(Field::lookupGet(controls, "lookupTemplate"), nameless.id);
    // Id 0 is the cleared lookup. Saving it stores the first template's name and not an empty one.
    EXPECT_EQ(pick(controls, 0), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(SettingsPageDriver::save(*page, controls), 1);
    EXPECT_EQ(storedTemplate(), Store::templates().front()->name);
}

TEST_F(StandardLayoutTest, TheTemplateAndTheRowOptionsAreKeptTogetherOrNotAtAll) {
    GenControls controls = open();
    pick(controls, Store::templateId(1));
    Field::setControlValue(controls, false, "@STANDARD_LAYOUT_PRINT_ROW_COMMENT");
    // Makes the store of this one key fail with a text containing "refused here", while the row
    // option alone could have been stored.
    SettingsPageDriver::refuse(Page::kTemplateKey);
    const std::string shown = press(controls, "save_settings");
    EXPECT_NE(shown.find("refused here"), std::string::npos) << shown;
    EXPECT_TRUE(host.closes.empty());
    // The option starts on and was switched off on the page, so true here means that the change
    // was not kept.
    EXPECT_TRUE(Settings::get("STANDARD_LAYOUT_PRINT_ROW_COMMENT").asBool());
}

TEST_F(StandardLayoutTest, ThePreviewSavesThenPrintsTheLatestDocumentOnly) {
    GenControls controls = open();
    pick(controls, Store::templateId(2));
    // Without a document the preview stops with its message, and the third template picked above
    // is not stored either.
    EXPECT_EQ(press(controls, "preview_template"), Page::kNoDocument);
    EXPECT_EQ(storedTemplate(), Store::templates().front()->name);
    EXPECT_TRUE(opened.empty());
    storeDoc(1);
    const Doc latest = storeDoc(2);
    EXPECT_EQ(press(controls, "preview_template"), "");
    EXPECT_EQ(storedTemplate(), Store::templates()[2]->name);
    ASSERT_EQ(printed.size(), 1u);
    // The text that reached the layout hook is that of the template just picked, which shows that
    // the preview works from the new choice and not from the one stored before.
    EXPECT_EQ(printed[0], std::string(Store::templates()[2]->templateText()));
    ASSERT_EQ(opened.size(), 1u);
    // Two documents exist, so the path tells which was printed: it has to be the PDF name of
    // number 2.
    EXPECT_EQ(opened[0], DocLDAO::getFileNamePdf(latest).value());
}

TEST_F(StandardLayoutTest, ALightFolderShowsAndPrintsTheStoredLayoutItNames) {
    // What an image edit of a built-in stores: a code and no name.
    const LookupCode edited = storeLayout("custom_layout_1700000000000", "", "[\"edited\"]");
    // The setting holds a code here, since the layout has no name. The page has to find the row by
    // it, and the preview's own save has to write the same code back.
    ASSERT_EQ(Settings::save(Page::kTemplateKey, DynValue(edited.code)), "");
    GenControls controls = open();
    EXPECT_EQ(Field::lookupGet(controls, "lookupTemplate"), edited.id);
    storeDoc(1);
    EXPECT_EQ(press(controls, "preview_template"), "");
    EXPECT_EQ(storedTemplate(), edited.code);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], "[\"edited\"]");
}

TEST_F(StandardLayoutTest, TheLogoIsAFileNameTheLogoReaderTakes) {
    const std::filesystem::path attach = FileTools::getDbDataAttachDir(SessionService::dbName());
    std::filesystem::create_directories(attach / "logos");
    // The two logos share a file name but not a size, so 30x20 means the file in the attachment
    // folder itself and 12x8 the one in the logos folder.
    ASSERT_TRUE(QImage(30, 20, QImage::Format_RGB32).save(QString::fromStdString((attach / "acme.png").string())));
    ASSERT_TRUE(QImage(12, 8, QImage::Format_RGB32).save(QString::fromStdString((attach / "logos" / "acme.png").string())));
    PdfImageCache cache;
    // Turns both outcomes into text, the size of the image or the message of the exception, so one
    // comparison covers a logo that loads and one that does not.
    const auto readLogo = [&cache]() -> std::string {
        try {
            const QImage image = ImageStyle::fetchImage(true, nlohmann::ordered_json::object(), cache);
            return std::to_string(image.width()) + "x" + std::to_string(image.height());
        } catch (const std::exception& e) {
            return e.what();
        }
    };
    struct Case {
        std::string answer, shown;
    };
    // Whatever the page refuses, the reader refuses too, and what it keeps the reader reads.
    const std::vector<Case> cases{
        {R"({"path":"/x/acme.png","sub_path":"acme.png"})", ""},
        {R"({"sub_path":"logos/acme.png"})", Page::kLogoOutside},
        {R"({"sub_path":"logos\\acme.png"})", Page::kLogoOutside},
        {R"({"sub_path":"../../etc/passwd"})", Page::kLogoOutside},
        {R"({"sub_path":"logos/../../x.png"})", Page::kLogoOutside},
        {R"({"sub_path":"/etc/passwd"})", Page::kLogoOutside},
        {R"({"sub_path":"C:\\logo.png"})", Page::kLogoOutside},
        {R"({"sub_path":"C:logo.png"})", Page::kLogoOutside},
        {R"({"sub_path":"ac\u0001me.png"})", Page::kLogoOutside},
        {R"({"sub_path":".."})", Page::kLogoOutside},
        {R"({"sub_path":" "})", Page::kLogoOutside},
        {R"({"sub_path":""})", ""},
        {"not json", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        GenControls controls = open();
        // The answer is queued before the press, because the button opens the picker and waits for
        // its result within the same call.
        host.answerPush(PageResult(c.answer));
        EXPECT_EQ(press(controls, "select_logo_image"), c.shown);
        EXPECT_EQ(Settings::get(Page::kLogoKey, true).asString(), "acme.png");
        EXPECT_EQ(readLogo(), "30x20");
        // With exceptions turned off, text that is not JSON gives a discarded value, which is not
        // an object, so the loop skips it below.
        const nlohmann::json picked = nlohmann::json::parse(c.answer, nullptr, false);
        if (c.shown.empty() || !picked.is_object()) continue;
        // The refused name, stored by other means, does not print either.
        const std::string name = picked["sub_path"].get<std::string>();
        // Written straight to the setting, past the page's check, so that the reader alone has to
        // refuse it. This holds for logos/acme.png too, although that file exists.
        ASSERT_EQ(Settings::save(Page::kLogoKey, DynValue(name)), "");
        EXPECT_NE(readLogo().find("Failed to load image"), std::string::npos) << name;
        // Puts the good name back, since the next case starts by expecting it.
        ASSERT_EQ(Settings::save(Page::kLogoKey, DynValue(std::string("acme.png"))), "");
    }
    ASSERT_FALSE(host.pushes.empty());
    // get_if gives null when the last page pushed took another kind of arguments, and the
    // assertion below stops the test before the pointer is used.
    const auto* form = std::get_if<GenFormArguments>(&host.pushes.back().arguments);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->tableName, GenListForms::logoPicture);
}

}  // namespace ui_gen_settings_standard_layout_test
}  // namespace neska

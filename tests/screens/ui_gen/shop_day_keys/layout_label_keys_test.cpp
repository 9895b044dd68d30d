/*
 * Drives the settings pages for document layouts and labels by key presses, then checks the result
 * on the page, in the stored settings, in the printed PDF and on the server. One fixture works in
 * a local-only folder, the other in a cloud folder whose tables are served by a test server inside
 * the same process. In both, the file opener records the path of each PDF in place of opening it,
 * and the tests read the words back with pdftotext. Saving a page closes it, so the tests take the
 * depth of the page stack first and wait for it to shrink.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTest>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/main_page.h"
#include "base/services/background_worker.h"
#include "base/services/cache_service.h"
#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "base/services/timer_host.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/layout/invoice_templates/invoice_template.h"
#include "logic/services/login_service.h"
#include "logic/services/settings/settings.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/sync_service_import.h"
#include "base/tools/result.h"
#include "model/om_api/doc.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/user.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_label.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_standard_layout.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_templates_lookup.h"
#include "screens/ui_gen/shop_day_keys/settings_keys.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/dao_client/user_password.h"
#include "support/answer_of.h"
#include "support/pdf_readback.h"
#include "support/program_start.h"
#include "support/rest_server.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/dropdown_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"

namespace neska {
namespace layout_label_keys_test {

namespace keys = test::settings_keys;

constexpr const char* kLayoutTile = "Layout for the documents (invoices, ...)";

// The documents' default template picked on its page by the keyboard, in a local-only folder
// opened in the program's window.
class LayoutKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        test::prepareProgramStart();
        if (HasFatalFailure()) return;
        TimerHost::install(std::make_shared<QtTimerHost>());
        // The recorded paths are the tests' only sign that a PDF was made: they wait for the list
        // to grow and then read the file named there.
        UiGenDocPreview::setFileOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        BackgroundWorker::waitAll();
        LoginService::logout();
        // The opener holds a pointer to this fixture, which is gone after the test, so it must be
        // removed here.
        UiGenDocPreview::setFileOpener(nullptr);
        GenListForm::clearRegisteredAll();
        TimerHost::install(nullptr);
    }
    PageStack* pages() const { return window->pageStack(); }
    std::string topTable() const { return test::topTableOf(pages()); }
    // The assertions return from this method only. Callers must check HasFatalFailure before they
    // touch the page.
    void openLayoutPage() {
        test::openMenuEntryByKeys(pages(), "Settings");
        if (HasFatalFailure()) return;
        keys::openTile(pages(), kLayoutTile);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == UiGenSettingsStandardLayout::kFormName; }, 10000))
            << topTable();
    }
    // The text the template field shows, once it has its answer.
    std::string shownTemplate() {
        ChildTableDropdown* pick = nullptr;
        // The text is an optional that stays empty until the field has its answer, so the wait
        // covers both a missing field and an unanswered one. After 10 seconds the method gives
        // "(not shown)", which matches no template the tests choose and makes a failed comparison
        // readable.
        if (!QTest::qWaitFor([&] {
                pick = qobject_cast<ChildTableDropdown*>(test::topFormField(pages(), "lookupTemplate"));
                return pick && pick->displayText().has_value();
            }, 10000))
            return "(not shown)";
        return *pick->displayText();
    }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
    std::vector<std::string> opened;
};

TEST_F(LayoutKeysTest, ATemplatePickedOnItsListIsSavedAndShownOnTheNextVisit) {
    test::chooseLocalOnlyFolder("layouts", "LY");
    if (HasFatalFailure()) return;
    test::showProgramWindow(window);
    if (HasFatalFailure()) return;
    test::logInByKeys(*window, "first-Secret-1");
    if (HasFatalFailure()) return;
    // The second built-in: the first one is what a folder that never chose prints with.
    const std::vector<std::unique_ptr<InvoiceTemplate>> builtIns = SettingsLayoutStore::templates();
    // The choice has to differ from the default, or the checks below would hold even if nothing
    // had been saved.
    ASSERT_GE(builtIns.size(), 2u);
    const std::string chosen = builtIns[1]->name;

    openLayoutPage();
    if (HasFatalFailure()) return;
    keys::pickFromList(pages(), "lookupTemplate", chosen);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownTemplate() == chosen; }, 10000)) << shownTemplate();
    // Read before the button is pressed, because the page may already be closed when the press
    // returns.
    const std::size_t depth = pages()->size();
    keys::pressButton(pages(), "save_settings");
    if (HasFatalFailure()) return;
    // Saved, the page closes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() < depth; }, 10000)) << topTable();
    // Emptied so that the next read has to come from what was stored and not from a value kept in
    // memory.
    CacheService::clearSettings();
    EXPECT_EQ(Settings::get(UiGenSettingsStandardLayout::kTemplateKey, true), DynValue(chosen));

    // Opened again, the page shows the template stored.
    keys::openTile(pages(), kLayoutTile);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == UiGenSettingsStandardLayout::kFormName; }, 10000))
        << topTable();
    // The page was built anew after the save, so its field can show the name only by reading the
    // setting again.
    EXPECT_EQ(shownTemplate(), chosen);
}

// A template edited and saved in a local-only folder, as the pick list's form saves an edit of a
// built-in, made the default on the page by the keyboard; the page's preview prints with it.
TEST_F(LayoutKeysTest, ATemplateEditedInTheFolderBecomesTheDefaultAndPrints) {
    test::chooseLocalOnlyFolder("layouts", "LY");
    if (HasFatalFailure()) return;
    test::showProgramWindow(window);
    if (HasFatalFailure()) return;
    test::logInByKeys(*window, "first-Secret-1");
    if (HasFatalFailure()) return;

    const std::vector<std::unique_ptr<InvoiceTemplate>> builtIns = SettingsLayoutStore::templates();
    ASSERT_FALSE(builtIns.empty());
    std::string edited(builtIns[0]->templateText());
    const std::string label = "{{L.reference}}";
    // Only the first place is replaced, which is enough for the word to show in print. The 15
    // characters of the label become the 6 of "Edited", so the text gets 9 characters shorter.
    const std::size_t at = edited.find(label);
    ASSERT_NE(at, std::string::npos);
    edited.replace(at, label.size(), "Edited");
    const auto all = std::make_shared<UiGenAllInvoiceTemplatesLookup>();
    GenRequest save;
    save.objectId = SettingsLayoutStore::templateId(0);
    // The control is made with the built-in's own text and then given the edited one as its value,
    // as it would stand after a user's edit in the form.
    GenControlPtr designer = GenControl::layoutDesigner("template_preview_form", std::string(builtIns[0]->templateText()), "");
    designer->value = GenValue(edited);
    save.controls = {designer};
    const std::int64_t id = test::answerOf(all->genFormSave(save));
    // An id above zero means the layout was stored. Otherwise the form's lastError tells why.
    ASSERT_GT(id, 0) << all->lastError;
    SettingsLayoutStore store;
    const Result<std::optional<LookupCode>> layout = store.get(id);
    // Two things are checked: the read itself succeeded, and it found a record. A read without an
    // error can still bring back nothing.
    ASSERT_TRUE(layout.ok() && layout.value());
    const std::string code = layout.value()->code;
    ASSERT_EQ(code.rfind("custom_layout_", 0), 0u) << code;

    // The folder is new and has no documents of its own, so one is stored before the page with the
    // preview is opened.
    Doc doc;
    doc.docId = "FAC1";
    doc.sysUId = "uid-layout-keys-1";
    doc.journalId = "FAC";
    doc.number = 1;
    // justSaveSync answers with an error text, and an empty one means the document was saved.
    ASSERT_EQ(DocLDAO::justSaveSync(doc), "");

    openLayoutPage();
    if (HasFatalFailure()) return;
    // The folder's own layout is among the templates, by its code, for it has no name.
    keys::pickFromList(pages(), "lookupTemplate", code);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownTemplate() == code; }, 10000)) << shownTemplate();
    // Pressed before the page is saved, so the print has to follow the template picked in the
    // field and not the stored setting.
    keys::pressButton(pages(), "preview_template");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1u; }, 30000)) << keys::shownTexts(pages());
    // The dash makes pdftotext write to its standard output. The path stands in single quotes for
    // the shell, so it must not contain one itself.
    const std::string words = test::commandOutput("pdftotext '" + opened[0] + "' -");
    EXPECT_NE(words.find("Edited"), std::string::npos) << words;

    const std::size_t depth = pages()->size();
    keys::pressButton(pages(), "save_settings");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() < depth; }, 10000)) << keys::shownTexts(pages());
    CacheService::clearSettings();
    // For a layout of the folder's own the setting holds its code, whereas for a built-in it holds
    // the name, as the test above checks.
    EXPECT_EQ(Settings::get(UiGenSettingsStandardLayout::kTemplateKey, true), DynValue(code));
    keys::openTile(pages(), kLayoutTile);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == UiGenSettingsStandardLayout::kFormName; }, 10000))
        << topTable();
    EXPECT_EQ(shownTemplate(), code);
}

// Every table the first import of a folder reads from its server.
const char* const kServerTables[] = {
    "codes", "incodes", "anacode", "anastru", "field",   "table",  "status",     "jnl",    "user",
    "ugroup", "rights", "dochead", "docdet",  "docpay",  "pay",    "fidel",      "color",  "colrange",
    "discount", "histtype", "category", "agentpos", "art", "price", "artpart",   "stkmin", "barcode",
    "lotser", "stk",    "cust",    "pers",    "hist",    "histfolder", "attach"};

// Two accounts are in play. The first pair logs in to the server and is answered with the list of
// folders. The second belongs to a user record inside the folder.
constexpr const char* kApiUser = "anna";
constexpr const char* kApiPassword = "api-Secret-77";
constexpr const char* kUser = "ANNA";
constexpr const char* kPassword = "user-Secret-55";
// Goes both into the folder's access record and into the access the server expects, so the two
// have to stay the same.
constexpr const char* kToken = "tok-acme-0123456789";

// The layout and label pages of a cloud folder driven by the keyboard, on a device set up as a
// new user sets it up; its server, the local test server, holds the item the labels are tried
// on. The PDF that Try opens is recorded in place of the desktop's viewer.
class CloudFolderKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        test::prepareProgramStart();
        if (HasFatalFailure()) return;
        CloudDbAccess folder;
        folder.dbType = "sql-server";
        folder.dbName = "acme";
        folder.dbToken = kToken;
        folder.prefixId = "AC";
        // The login is answered with a JSON array, here of one folder, which is why brackets are
        // put around the record.
        rest.setLoginAccount(kApiUser, kApiPassword, "[" + folder.toJsonText() + "]");
        rest.setExpectedAccess(kToken, "acme");
        // The tables are added before the records seeded into them below.
        for (const char* table : kServerTables) rest.addTable(table);
        User user;
        user.sysUId = "SYS11";
        user.userId = kUser;
        // The hash is made from the user's id and password together, so it fits only the same pair
        // that is typed at the login.
        user.passwordHash = UserPassword::encryptUserPassword(kUser, kPassword);
        rest.seed("user", {test::RestServer::Json::parse(user.toJsonText())});
        Item bolt;
        bolt.sysUId = "SYS-ART-BOLT";
        bolt.itemId = "BOLT";
        // The first name is the one counted on the label sheet below. Changing it means changing
        // that search too.
        bolt.names = {"Bolt M8", "Boulon M8"};
        rest.seed("art", {test::RestServer::Json::parse(bolt.toJsonText())});
        // A folder exports once its first import brought a journal.
        Journal sales;
        sales.sysUId = "SYS-JNL-FAC";
        sales.journalId = "FAC";
        sales.type = "CI";
        sales.name = "Sales";
        rest.seed("jnl", {test::RestServer::Json::parse(sales.toJsonText())});
        // A lookup table made in a cloud folder is made on its server first, which gives its id.
        auto nextId = std::make_shared<std::atomic<int>>(900);
        rest.addTableRoute("POST", "codes", [nextId](const httplib::Request&, httplib::Response& res) {
            res.status = 200;
            res.set_content(std::to_string(++*nextId), "text/plain");
        });
        rest.start();
        // The former address is kept before the test server's takes its place, and TearDown puts
        // it back. In the other order the test server's own address would be restored.
        baseUrl = SessionService::baseUrl();
        SessionService::setBaseUrl(rest.baseUrl());
        TimerHost::install(std::make_shared<QtTimerHost>());
        UiGenDocPreview::setFileOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        // Before their server goes.
        SyncServiceExport::cancelRunning();
        // Both directions of the exchange are cancelled before waitAll, so that it does not have
        // to sit through a whole import or export.
        SyncServiceImport::cancelRunning();
        BackgroundWorker::waitAll();
        LoginService::logout();
        // The account is kept outside the fixture and is emptied so that the next test starts
        // without one.
        SessionService::setApiAccount("", "");
        UiGenDocPreview::setFileOpener(nullptr);
        GenListForm::clearRegisteredAll();
        TimerHost::install(nullptr);
        // The server stops after the workers have ended, so none of them loses it in the middle of
        // a request. The base address goes back last.
        rest.stop();
        SessionService::setBaseUrl(baseUrl);
    }
    PageStack* pages() const { return window->pageStack(); }
    std::string topTable() const { return test::topTableOf(pages()); }
    // The server's records of that table whose JSON text holds the text.
    std::vector<test::RestServer::Json> serverRecordsHolding(const std::string& table, const std::string& text) {
        // The search runs over the whole record as JSON text, so a match in any field counts. The
        // records are copied out and stay valid when the server's tables change.
        std::vector<test::RestServer::Json> out;
        for (const auto& stored : rest.tables().live(table))
            if (stored.data.dump().find(text) != std::string::npos) out.push_back(stored.data);
        return out;
    }
    // Used in failure messages to show what did reach the server. Bodies are cut at 300 characters
    // to keep them readable.
    std::string postedPaths() const {
        std::string out;
        for (const auto& r : rest.recorded())
            if (r.method == "POST") out += "[" + r.path + " " + r.body.substr(0, 300) + "]";
        return out;
    }
    // The first import after the login has ended, as its user would wait for it.
    static bool importEnded() {
        // A failed read counts as still running, so the caller's wait tries again and does not
        // take an error for the end.
        const Result<bool> running = SynchronizationLDAO::isSynchronizationRunning(0, false);
        return running.ok() && !running.value();
    }
    void openSettingsTile(const std::string& tile, const std::string& table) {
        // Waits for the import first, so that the pages are not opened and saved while records are
        // still coming in.
        ASSERT_TRUE(QTest::qWaitFor(&importEnded, 20000));
        test::openMenuEntryByKeys(pages(), "Settings");
        if (HasFatalFailure()) return;
        keys::openTile(pages(), tile);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == table; }, 10000)) << topTable();
    }

    test::SandboxHome home;
    test::RestServer rest;
    // The address in force before SetUp, not the test server's.
    std::string baseUrl;
    std::unique_ptr<MainPage> window;
    std::vector<std::string> opened;
};

TEST_F(CloudFolderKeysTest, TheDefaultLayoutTriedOnAnItemGivesASheetOf27Labels) {
    keys::setUpAsANewUser(window, {kApiUser, kApiPassword, kUser, kPassword, 'a', "acme"});
    if (HasFatalFailure()) return;
    openSettingsTile("Labels", UiGenSettingsLabel::kFormName);
    if (HasFatalFailure()) return;

    // The first visit picks no layout: its rows are empty, and the default goes in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys::editText(pages(), "layoutRows") == ""; }, 10000))
        << keys::editText(pages(), "layoutRows");
    keys::pressButton(pages(), "btnLoadDefault");
    if (HasFatalFailure()) return;
    // Both sides are trimmed, since blanks or line ends around the rows make no difference here.
    const std::string defaultRows = StringTools::trim(UiGenSettingsLabel::kDefaultLayout);
    ASSERT_TRUE(QTest::qWaitFor([&] { return StringTools::trim(keys::editText(pages(), "layoutRows")) == defaultRows; },
                                10000))
        << keys::editText(pages(), "layoutRows");

    keys::pickFromList(pages(), "item", "BOLT");
    if (HasFatalFailure()) return;
    keys::pressButton(pages(), "btnTry");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1u; }, 30000)) << "no sheet opened";
    // The opener records any path it is given, so the file itself is checked before pdftotext
    // reads it.
    ASSERT_TRUE(std::filesystem::exists(opened[0]));
    const std::string words = test::commandOutput("pdftotext '" + opened[0] + "' -");
    std::size_t labels = 0;
    // Counts each place where the item's name stands in the sheet's text. The search goes on one
    // character after the last hit, and as the name cannot overlap itself, no label is counted
    // twice. A name broken over two lines would not be found.
    for (std::size_t at = words.find("Bolt M8"); at != std::string::npos; at = words.find("Bolt M8", at + 1)) ++labels;
    EXPECT_EQ(labels, 27u) << words;
    EXPECT_NE(words.find("BOLT"), std::string::npos) << words;
    // Trying a layout must leave the user on the label page, where the next steps go on.
    EXPECT_EQ(topTable(), UiGenSettingsLabel::kFormName);

    // The layout the first visit made, picked, described and saved: in the folder and on its server.
    keys::pickFromList(pages(), "lookupLayout", "DEFAULT LABEL LAYOUT");
    if (HasFatalFailure()) return;
    keys::typeInto(pages(), "layoutName", "Shelf label");
    if (HasFatalFailure()) return;
    keys::pressButton(pages(), "btnSaveAll");
    if (HasFatalFailure()) return;
    // Exactly one layout is expected, which shows that saving changed the one picked and did not
    // add a second. The size is checked before index 1 is read, as the list of values may be
    // shorter.
    const auto savedLayout = [] {
        Result<std::vector<LookupCode>> layouts = LookupCodeLDAO(UiGenSettingsLabel::kLayoutTable).getList();
        return layouts.ok() && layouts.value().size() == 1u && layouts.value()[0].valueAlphas.size() > 1 &&
               layouts.value()[0].valueAlphas[1] == "Shelf label";
    };
    ASSERT_TRUE(QTest::qWaitFor(savedLayout, 10000)) << keys::shownTexts(pages());
    // The folder's own copy is checked first and the server's after it, with a longer wait, so a
    // failure tells which of the two is missing the change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverRecordsHolding("incodes", "Shelf label").size() == 1u; }, 20000))
        << "the saved layout did not reach the server";
    // The description and the layout's code must stand in the same record, so the code has
    // outlived the change of description.
    EXPECT_NE(serverRecordsHolding("incodes", "Shelf label")[0].dump().find("DEFAULT LABEL LAYOUT"), std::string::npos);
    // Loading the default, picking and saving have all run by now, and the count must still be the
    // one from Try.
    EXPECT_EQ(opened.size(), 1u) << "only Try opens a sheet";
}

TEST_F(CloudFolderKeysTest, ATemplatePickedAmongTheStoredAndBuiltInOnesReachesTheServer) {
    keys::setUpAsANewUser(window, {kApiUser, kApiPassword, kUser, kPassword, 'a', "acme"});
    if (HasFatalFailure()) return;
    const std::vector<std::unique_ptr<InvoiceTemplate>> builtIns = SettingsLayoutStore::templates();
    // The third template is used below, so a shorter list has to stop the test before the index is
    // read.
    ASSERT_GE(builtIns.size(), 3u);
    const std::string chosen = builtIns[2]->name;
    openSettingsTile(kLayoutTile, UiGenSettingsStandardLayout::kFormName);
    if (HasFatalFailure()) return;
    keys::pickFromList(pages(), "lookupTemplate", chosen);
    if (HasFatalFailure()) return;
    // Counted with the settings page on top and the pick list closed again, so a smaller number
    // means that the page itself has closed.
    const std::size_t depth = pages()->size();
    keys::pressButton(pages(), "save_settings");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() < depth; }, 10000)) << keys::shownTexts(pages());
    CacheService::clearSettings();
    // Checks the folder's own stored value first. The server is looked at only afterwards.
    EXPECT_EQ(Settings::get(UiGenSettingsStandardLayout::kTemplateKey, true), DynValue(chosen));
    // The setting reaches the server some time after the page has closed, so its table is polled.
    // If it never comes, the message lists the POST requests that did.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !serverRecordsHolding("incodes", chosen).empty(); }, 20000))
        << "the setting did not reach the server: " << postedPaths();
    // The record found by the template's name must also hold the setting's key, so another record
    // that happens to contain the name does not pass.
    EXPECT_NE(serverRecordsHolding("incodes", chosen)[0].dump().find(UiGenSettingsStandardLayout::kTemplateKey),
              std::string::npos);
}

}  // namespace layout_label_keys_test
}  // namespace neska

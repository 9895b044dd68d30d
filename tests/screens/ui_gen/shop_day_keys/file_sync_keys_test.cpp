/*
 * Drives the real main window by key presses against a local REST server and a local file share,
 * and checks what reaches the local database, the disk and the screen. The fixture fills both
 * servers before the window exists, so a login imports a known set of records. The tests then go
 * through shared steps: log in, open a menu, open a tile, wait for the page, press a key, wait for
 * the effect. These helpers assert inside themselves, and a failed assertion leaves only the
 * helper, so callers test for failure before going on. Work runs in the background, so results are
 * awaited with a time limit before they are read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/main_page.h"
#include "base/services/background_worker.h"
#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "base/services/timer_host.h"
#include "base/tools/result.h"
#include "logic/business_logic/start_up/tasks_start_up.h"
#include "logic/file_sync/azure_sync.h"
#include "logic/file_sync/file_sync.h"
#include "logic/file_sync/file_tree.h"
#include "logic/services/login_service.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/sync_service_import.h"
#include "model/om_api/access_right.h"
#include "model/om_api/attachment.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/user.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu_rights.h"
#include "screens/ui_gen/shop_day_keys/settings_keys.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/item_picture_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/dao_client/user_password.h"
#include "support/file_share_server.h"
#include "support/program_start.h"
#include "support/rest_server.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/azure_blob_list.h"
#include "ui/simple_form_generator/gen/ui/control_widget/check_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/dropdown_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/media_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/sheet_viewer.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"

namespace neska {
namespace file_sync_keys_test {

namespace keys = test::settings_keys;

// Every table the first import of a folder reads from its server.
const char* const kServerTables[] = {
    "codes", "incodes", "anacode", "anastru", "field",   "table",  "status",     "jnl",    "user",
    "ugroup", "rights", "dochead", "docdet",  "docpay",  "pay",    "fidel",      "color",  "colrange",
    "discount", "histtype", "category", "agentpos", "art", "price", "artpart",   "stkmin", "barcode",
    "lotser", "stk",    "cust",    "pers",    "hist",    "histfolder", "attach"};

// Two accounts are in play: this pair is what the REST server accepts at login, while kUser and
// kPassword belong to a user record that the server delivers as data.
constexpr const char* kApiUser = "anna";
constexpr const char* kApiPassword = "api-Secret-77";
constexpr const char* kUser = "ANNA";
constexpr const char* kPassword = "user-Secret-55";
// The folder record carries this token and the REST server is told to expect it, so the two must
// stay equal. The file share has a token of its own, FileShareServer::kToken.
constexpr const char* kToken = "tok-acme-0123456789";
// The folder names no company: its files lie under "NESKA_01" on the share.
constexpr const char* kPair = "NESKA_01/ACME/";
// An attachment that another device recorded before its file reached the share.
constexpr const char* kLateFile = "contract.pdf";

// A cloud folder set up as a new user sets it up, then driven by the keyboard alone from its
// dashboard: the developer mode switched on in the plug-in list, the file list reached through
// Tools > Developer > File Sync, and the tools menu's attachment tools started in the launcher.
// The folder's REST server hands out the address and token of the file share, both on 127.0.0.1.
class FileSyncKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        test::prepareProgramStart();
        if (HasFatalFailure()) return;
        // What the program does at its start: the tasks, and the timers of the window.
        TasksStartUp::registerAll();
        TimerHost::install(std::make_shared<QtTimerHost>());
        // The share starts before the REST server is filled, because its address becomes part of
        // the credentials answer built further down.
        share.start();
        // This state is reached through static calls and outlives a fixture object, so it is
        // cleared here and again in TearDown to keep the tests independent.
        AzureSync::clear();
        CloudDbAccess folder;
        folder.dbType = "sql-server";
        folder.dbName = "acme";
        folder.dbToken = kToken;
        folder.prefixId = "AC";
        // The login answer is a JSON array of folders, here with a single element, hence the
        // brackets around the folder's own JSON.
        rest.setLoginAccount(kApiUser, kApiPassword, "[" + folder.toJsonText() + "]");
        rest.setExpectedAccess(kToken, "acme");
        // Every table is registered first; the seeds below then give rows to user, rights, art,
        // jnl and attach, and the others stay without any.
        for (const char* table : kServerTables) rest.addTable(table);
        User user;
        user.sysUId = "SYS11";
        user.userId = kUser;
        // The hash is computed from the user id and the password together, so it must be built
        // with the same kUser that logIn types.
        user.passwordHash = UserPassword::encryptUserPassword(kUser, kPassword);
        user.userGroupList = "ADMIN";
        rest.seed("user", {test::RestServer::Json::parse(user.toJsonText())});
        // The plug-in list is offered to a group that was granted it.
        AccessRight plugins;
        plugins.sysUId = "SYS-RIGHT-PLUGIN";
        plugins.accessRightId = MenuRights::plugin;
        // This must be the group in user.userGroupList above; the right is granted to the group,
        // not to the user.
        plugins.userGroupId = "ADMIN";
        plugins.canView = true;
        rest.seed("rights", {test::RestServer::Json::parse(plugins.toJsonText())});
        Item bolt;
        bolt.sysUId = "SYS-ART-BOLT";
        bolt.itemId = "BOLT";
        bolt.names = {"Bolt M8", "Boulon M8"};
        rest.seed("art", {test::RestServer::Json::parse(bolt.toJsonText())});
        Journal sales;
        sales.sysUId = "SYS-JNL-FAC";
        sales.journalId = "FAC";
        sales.type = "CI";
        sales.name = "Sales";
        rest.seed("jnl", {test::RestServer::Json::parse(sales.toJsonText())});
        Attachment late;
        late.sysUId = "SYS-ATT-LATE";
        late.attachmentId = "ATT-LATE";
        late.table = "DOCHEAD";
        late.key = "FAC-1";
        late.name = kLateFile;
        // Name and path are both the bare file name. Nothing is put on the share for it here, so
        // the record arrives without its file.
        late.path = kLateFile;
        rest.seed("attach", {test::RestServer::Json::parse(late.toJsonText())});
        const std::string credentials = "{\"token\":\"" + std::string(test::FileShareServer::kToken) +
                                        "\",\"shareUrl\":\"" + share.address() + "\"}";
        rest.answerGet(AzureSync::kCredentialsPath, credentials);
        rest.start();
        // The previous address is kept before it is replaced, since TearDown puts it back for
        // whatever runs next in the process.
        baseUrl = SessionService::baseUrl();
        SessionService::setBaseUrl(rest.baseUrl());
    }
    void TearDown() override {
        // The window goes first, then pending events are processed, then running exports and
        // imports are cancelled and the workers awaited. Only after that do the servers stop, so
        // no background task is left talking to a stopped server or writing into the temporary
        // home.
        window.reset();
        QTest::qWait(0);
        SyncServiceExport::cancelRunning();
        SyncServiceImport::cancelRunning();
        BackgroundWorker::waitAll();
        LoginService::logout();
        SessionService::setApiAccount("", "");
        GenListForm::clearRegisteredAll();
        TimerHost::install(nullptr);
        rest.stop();
        share.stop();
        AzureSync::clear();
        SessionService::setBaseUrl(baseUrl);
    }
    PageStack* pages() const { return window->pageStack(); }
    std::string topTable() const { return test::topTableOf(pages()); }
    static QWidget* focused() { return QApplication::focusWidget(); }
    static bool importEnded() {
        // A failed read counts as "not ended": the caller keeps polling and runs into its time
        // limit instead of taking an error for a finished import.
        const Result<bool> running = SynchronizationLDAO::isSynchronizationRunning(0, false);
        return running.ok() && !running.value();
    }
    void logIn() {
        // The first import starts during this set-up and continues in the background; returning
        // before it ends would let a test read tables that are still being filled.
        keys::setUpAsANewUser(window, {kApiUser, kApiPassword, kUser, kPassword, 'a', "acme"});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QTest::qWaitFor(&importEnded, 20000));
    }
    // The title bar's back button of the page on top, by Tab, Return; until the dashboard is on top.
    void backToDashboard() {
        // Each round must make the stack smaller. With three pages the depth goes 3, 2, 1 and the
        // loop ends after two rounds; the limit of five keeps a stack that never shrinks to one
        // page from looping on.
        for (int level = 0; level < 5 && pages()->size() > 1u; ++level) {
            const std::size_t depth = pages()->size();
            QWidget* page = pages()->currentWidget();
            const auto isBack = [page](QWidget* w) {
                // Pages lower in the stack can have a back button of the same name, so only one
                // inside the current page is accepted.
                return w && w->objectName() == "back" && page->isAncestorOf(w);
            };
            ASSERT_TRUE(keys::tabUntil(isBack, 60)) << topTable() << ": focus on " << keys::focusName();
            keys::press(Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() < depth; }, 10000)) << topTable();
        }
        // The loop can also end by its limit, so the page reached is checked by its table.
        ASSERT_EQ(topTable(), "Dashboard");
    }
    std::vector<std::string> tileLabels() const {
        std::vector<std::string> out;
        // Tiles are found by object name and read by accessible name, so the labels compared are
        // those given to assistive tools.
        for (QWidget* tile : pages()->currentWidget()->findChildren<QWidget*>("settingsTile"))
            out.push_back(tile->accessibleName().toStdString());
        return out;
    }
    bool hasTile(const std::string& label) const {
        for (const std::string& t : tileLabels())
            if (t == label) return true;
        return false;
    }
    void openToolsMenu() {
        test::openMenuEntryByKeys(pages(), "Tools");
        if (HasFatalFailure()) return;
        // "Browse tables" serves as the sign that the menu has been drawn. Without this wait, a
        // check that some tile is absent would pass on a page that is still empty.
        ASSERT_TRUE(QTest::qWaitFor([&] { return hasTile("Browse tables"); }, 10000)) << topTable();
    }
    // Settings > Plugins, the developer-mode switch by Tab, Space.
    void switchDeveloperModeOn() {
        test::openMenuEntryByKeys(pages(), "Settings");
        if (HasFatalFailure()) return;
        keys::openTile(pages(), "Plugins");
        if (HasFatalFailure()) return;
        SwitchBoxControl* developer = nullptr;
        // The switch is looked up again on every poll and set to null while another page is on
        // top, so a pointer from an earlier page is not kept.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            developer = topTable() == GenListForms::neskaPlugin
                            ? pages()->currentWidget()->findChild<SwitchBoxControl*>("isDeveloperMode")
                            : nullptr;
            return developer && developer->toggle() && developer->toggle()->isVisible();
        }, 10000)) << topTable();
        // Space flips the switch, so it has to start off; the tests that come here store the
        // preference as "false" before logging in.
        EXPECT_FALSE(developer->toggle()->isChecked());
        QWidget* toggle = developer->toggle();
        ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w == toggle; }, 40)) << keys::focusName();
        keys::press(Qt::Key_Space);
        // The stored preference is awaited first, then the redrawn page. The switch found above
        // belongs to the page before the redraw and is not used past this point.
        ASSERT_TRUE(QTest::qWaitFor([] { return SharedPref::isDeveloperMode(); }, 10000));
        // The page is drawn again: its title bar now carries the developer button.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QWidget* page = pages()->currentWidget();
            return topTable() == GenListForms::neskaPlugin && page->findChild<QWidget*>("developer");
        }, 10000));
    }
    // Developer mode switched on, back to the dashboard, Tools > Developer > that tile.
    void openDeveloperTile(const std::string& tile) {
        switchDeveloperModeOn();
        if (HasFatalFailure()) return;
        // The menu entry is opened from the dashboard, and a fresh tools menu is needed for the
        // Developer tile to be among its tiles.
        backToDashboard();
        if (HasFatalFailure()) return;
        openToolsMenu();
        if (HasFatalFailure()) return;
        keys::openTile(pages(), "Developer");
        if (HasFatalFailure()) return;
        // The tile is only opened here; waiting for its page is left to the caller, which knows
        // what that page must show.
        keys::openTile(pages(), tile);
    }
    // A tile of the tools menu: the launcher of its task, Start by Tab and Return, its sheet.
    NeskaSheetViewerWidget* runTool(const std::string& tile) {
        // The fatal ASSERT macros need a void function, so this one uses EXPECT and returns null
        // where it cannot go on. Callers therefore test HasFailure, not HasFatalFailure, before
        // they use the pointer.
        EXPECT_TRUE(hasTile(tile)) << ::testing::PrintToString(tileLabels());
        keys::openTile(pages(), tile);
        if (HasFatalFailure()) return nullptr;
        // The field is looked up at each call, because it does not exist until the launcher page
        // is laid out.
        const auto start = [&] { return test::topFormField(pages(), "base.start"); };
        EXPECT_TRUE(QTest::qWaitFor([&] { return topTable() == GenListForms::baseBL && start(); }, 10000))
            << topTable();
        if (!start()) return nullptr;
        ControlRenderer* button = start();
        // Focus lands on a widget within the rendered control, not on the renderer itself, so the
        // match is "inside" and not equality.
        EXPECT_TRUE(keys::tabUntil([&](QWidget* w) { return keys::inside(w, button); })) << keys::focusName();
        keys::press(Qt::Key_Return);
        NeskaSheetViewerWidget* shown = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            GenFormPage* page = test::topFormPage(pages());
            if (!page) return false;
            // A viewer counts only when it is visible and its sheet has a row. A tool that
            // produces an empty sheet thus ends in the 30-second limit and a null result.
            for (auto* viewer : page->findChildren<NeskaSheetViewerWidget*>("base.neskaSheetViewer"))
                if (viewer->isVisible() && viewer->sheet() && viewer->sheet()->rowCount() > 0) shown = viewer;
            return shown != nullptr;
        }, 30000)) << keys::shownTexts(pages());
        return shown;
    }
    static std::vector<std::string> sheetRow(const NeskaSheet& sheet, std::size_t row) {
        std::vector<std::string> texts;
        // The row index is not checked here; callers assert the row count first.
        for (const SheetCell& cell : sheet.data()[row]) texts.push_back(ProcessLDAO::cellText(cell));
        return texts;
    }
    static std::optional<Attachment> lateAttachment() {
        // The result is a copy of the stored record, so it has to be fetched again after a
        // synchronization to see a change. A failed read and a missing record both come back as
        // nullopt.
        Result<std::vector<Attachment>> found = AttachmentLDAO::getListFilter({{"deleted", false}});
        if (!found.ok()) return std::nullopt;
        for (const Attachment& a : found.value())
            if (a.attachmentId == "ATT-LATE") return a;
        return std::nullopt;
    }

    // Members are destroyed in reverse order, so the temporary home, declared first, outlasts the
    // servers and the window that use it.
    test::SandboxHome home;
    test::RestServer rest;
    test::FileShareServer share;
    std::string baseUrl;
    std::unique_ptr<MainPage> window;
};

// Tools offers no Developer until the plug-in list's switch is on; then Tools > Developer >
// File Sync, Tab to the Download of a file only the share holds, Enter: the file is in the
// documents folder and its row shows both dates.
TEST_F(FileSyncKeysTest, ACloudOnlyFileIsDownloadedByTheKeyboard) {
    // The call reports an error as text, so an empty string means success. It comes before the
    // login so that the window is built with the mode off.
    ASSERT_EQ(SharedPref::set("isDeveloperMode", "false"), "");
    logIn();
    if (HasFatalFailure()) return;
    const std::string name = std::string(kPair) + "cloud-only.txt";
    // The file is put on the share after the first import has ended and no attachment record
    // mentions it, so only the file list can bring it to the disk.
    share.putFile("/share/" + name, "from the share");
    const std::string localOnly = std::string(kPair) + "local-only.txt";
    ASSERT_EQ(FileTools::stringToFile("mine", FileTools::getDocumentsDir().string() + "/" + localOnly), "");

    openToolsMenu();
    if (HasFatalFailure()) return;
    // This has meaning only because openToolsMenu has already waited for another tile of the same
    // menu.
    EXPECT_FALSE(hasTile("Developer"));
    backToDashboard();
    if (HasFatalFailure()) return;
    openDeveloperTile("File Sync");
    if (HasFatalFailure()) return;

    AzureBlobList* list = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        GenFormPage* form = test::topFormPage(pages());
        auto* control = form && topTable() == "FileSyncExample" ? form->findChild<FileSyncControl*>() : nullptr;
        list = control ? control->list() : nullptr;
        // Waiting for the button as well as for the end of loading makes sure that the row of this
        // file is there, not just an empty list.
        return list && !list->isLoading() && list->rowButton(name, "download");
    }, 10000)) << (list ? list->message() : std::string("no list ")) << topTable();
    // A row offers only the direction that makes sense: the file held by the share has no upload,
    // the one held by the disk has it.
    EXPECT_EQ(list->rowButton(name, "upload"), nullptr);
    EXPECT_NE(list->rowButton(localOnly, "upload"), nullptr);
    // The whole text is compared, so this also proves that no local date is shown before the
    // download.
    EXPECT_EQ(list->datesShown(name), "AZURE: " + fileDateText(*FileSync::parseHttpDate(test::FileShareServer::kLastModified)));

    // On from the page's own Tab order: the title bar, the view's buttons, the rows'.
    QWidget* download = list->rowButton(name, "download");
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w == download; }, 60)) << keys::focusName();
    keys::press(Qt::Key_Return);

    const std::string onDisk = FileTools::getDocumentsDir().string() + "/" + name;
    // The local date in the row is the sign that the download has ended; the file is read from
    // disk only after it. The list is asked by file name again, so nothing depends on the button
    // pressed above.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->datesShown(name).find("LOCAL: ") != std::string::npos; }, 10000))
        << list->datesShown(name);
    EXPECT_EQ(FileTools::fileToString(onDisk).first, "from the share");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text begins with "AZURE: ".
    EXPECT_EQ(list->datesShown(name).rfind("AZURE: ", 0), 0u) << list->datesShown(name);
    EXPECT_NE(list->rowButton(name, "deleteLocal"), nullptr);
    // Checked last, so that it covers the listing as well as the download.
    EXPECT_EQ(share.requestsWithoutToken(), 0);
}

// Tools > Synchronize files with the cloud brings the file of an attachment that reached the
// share after the first import; Tools > Copy item pictures to local database makes a picture
// of the pictures folder the item's attachment.
TEST_F(FileSyncKeysTest, TheToolsMenuBringsALateAttachmentAndImportsAPicture) {
    logIn();
    if (HasFatalFailure()) return;
    // The first import could not bring the file: the share did not hold it yet.
    std::optional<Attachment> late = lateAttachment();
    ASSERT_TRUE(late.has_value());
    // The import stored the record although its file was missing, and this flag is what marks the
    // file as still to be fetched.
    EXPECT_TRUE(late->isToDownload);
    share.putFile("/share/" + std::string(kPair) + kLateFile, "signed contract");

    openToolsMenu();
    if (HasFatalFailure()) return;
    NeskaSheetViewerWidget* sync = runTool("Synchronize files with the cloud");
    // Any failure counts here, since runTool reports through EXPECT and may have returned null.
    if (HasFailure()) return;
    ASSERT_EQ(sync->sheet()->rowCount(), 1u);
    // One row for one file, so the synchronization touched nothing but the late attachment.
    EXPECT_EQ(sheetRow(*sync->sheet(), 0), (std::vector<std::string>{kLateFile, "download", ""}));
    const std::string file = AttachmentLDAO::_getDirAttachSlash() + kLateFile;
    EXPECT_EQ(FileTools::fileToString(file).first, "signed contract");
    // The earlier copy still holds the old flag, so the record is read again.
    late = lateAttachment();
    ASSERT_TRUE(late.has_value());
    EXPECT_FALSE(late->isToDownload);

    // The file name without its extension equals the id of the seeded item, which ties the picture
    // to it: BOLT.JPG goes to item BOLT.
    const std::string picture = (FileTools::getDbDataPicturesItemDir("acme") / "BOLT.JPG").string();
    ASSERT_EQ(FileTools::stringToFile("jpeg bytes", picture), "");
    backToDashboard();
    if (HasFatalFailure()) return;
    openToolsMenu();
    if (HasFatalFailure()) return;
    NeskaSheetViewerWidget* import = runTool("Copy item pictures to local database");
    if (HasFailure()) return;
    ASSERT_EQ(import->sheet()->rowCount(), 1u);
    EXPECT_EQ(sheetRow(*import->sheet(), 0), (std::vector<std::string>{"BOLT", "add", ""}));
    // The first argument is the item id and the second the file name without extension; they are
    // equal here only because the picture is named after its item.
    Result<std::optional<Attachment>> stored = ItemPictureLDAO::getByItemIdAndFileNameSync("BOLT", "BOLT");
    ASSERT_TRUE(stored.ok()) << stored.error();
    ASSERT_TRUE(stored.value().has_value());
    // The stored path is turned into a local file; a record without a path is looked up as an
    // empty string and has to fail at the next assertion.
    const std::optional<std::string> copy = AttachmentLDAO::localFileOf(stored.value()->path.value_or(""));
    ASSERT_TRUE(copy.has_value());
    // The content is plain text and not a real image, so the check is that the bytes were copied
    // unchanged.
    EXPECT_EQ(FileTools::fileToString(*copy).first, "jpeg bytes");
    EXPECT_EQ(share.requestsWithoutToken(), 0);
}

// In developer mode, Tools > Developer > Example; test 21 chosen by typing "2" on the list, Tab to
// "Run", Enter: the answer holds the test's label and the elapsed time.
TEST_F(FileSyncKeysTest, TheExampleRunnerRunsTest21ByTheKeyboard) {
    ASSERT_EQ(SharedPref::set("isDeveloperMode", "false"), "");
    logIn();
    if (HasFatalFailure()) return;
    openDeveloperTile("Example");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == "Example"; }, 10000)) << topTable();

    DropdownCombo* combo = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The result is ignored on purpose: the page may not have its combo yet, and the
        // surrounding wait then tabs again. What counts is the widget that holds the focus
        // afterwards.
        keys::tabUntil([](QWidget* w) { return qobject_cast<DropdownCombo*>(w) != nullptr; }, 40);
        combo = qobject_cast<DropdownCombo*>(focused());
        return combo != nullptr;
    }, 10000)) << keys::focusName();
    EXPECT_TRUE(combo->closedText().startsWith("39 - addPeppol")) << combo->closedText().toStdString();
    // Each press of "2" may land on another label that starts with 2, so the key is repeated until
    // test 21 is the current choice. After 12 presses the loop gives up and the assertion below
    // reports where it stopped.
    for (int i = 0; i < 12 && !combo->closedText().startsWith("21 - "); ++i) keys::press(Qt::Key_2);
    ASSERT_TRUE(combo->closedText().startsWith("21 - processReturnedValueFromValidate"))
        << combo->closedText().toStdString();
    // An open popup takes the keys for itself, so it is closed before Tab is used to leave the
    // combo.
    combo->hidePopup();

    // The button is recognised by its "text" property, whatever its class; a widget without that
    // property gives an empty string and does not match.
    ASSERT_TRUE(keys::tabUntil([](QWidget* w) { return w && w->property("text").toString() == "Run"; }, 40))
        << keys::focusName();
    keys::press(Qt::Key_Return);
    QLabel* message = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The message is searched among all widgets of the application, because a popup need not
        // be a child of the page. The visibility test leaves out hidden labels of the same name.
        for (QWidget* w : QApplication::allWidgets()) {
            auto* label = qobject_cast<QLabel*>(w);
            if (label && label->objectName() == "popupMessage" && label->isVisible()) message = label;
        }
        return message != nullptr;
    }, 10000));
    const std::string text = message->text().toStdString();
    EXPECT_NE(text.find("processReturnedValueFromValidate:"), std::string::npos) << text;
    EXPECT_NE(text.find("Done in "), std::string::npos) << text;
}

}  // namespace file_sync_keys_test
}  // namespace neska

/*
 * Shows the counts of the local database and lets the user back it up, reset it or restore it from
 * a listed backup. Building the form reads counts, file size and backup names in one background
 * job, then hands the unsent total to the reset and restore buttons, which quote it in their
 * questions. Backup and reset run on a worker that works on the database this thread has open,
 * while restore stays on the calling thread. The three actions first check that a database is
 * open, and a non-empty text from the job ends them early. A reset or restore that succeeds leads
 * to the login form.
 */
#include "screens/ui_gen/tools/ui_gen_db_backup_restore.h"

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "screens/simple_form_generator/app_navigator.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "logic/services/db_tools.h"
#include "store/services/store/sync_and_store_service.h"

namespace neska {

namespace {

constexpr ArgbColor kCellGrey = 0xFFEEEEEE;
constexpr ArgbColor kCellGreen = 0xFFC8FFC8;
constexpr ArgbColor kCellRed = 0xFFFFC8C8;

// Empty when the session has no cloud database access; the form then skips the file size and the
// backup list.
std::string dbName() {
    const auto& access = SessionService::apiParam().cloudDbAccess;
    return access ? access->dbName : std::string();
}

// A count that fails is shown as 0, the same as for an empty table.
std::int64_t countOf(const Result<std::int64_t>& r) { return r.ok() ? r.value() : 0; }

GenControlPtr cell(const std::string& name, const std::string& label, const std::string& text,
                   std::optional<ArgbColor> back) {
    auto c = Field::stringControl(name, label, 0, text, 33);
    c->isReadOnly = true;
    c->backColor = back;
    return c;
}

// The key prefixes the three field names, "docs" giving docs_label, docs_count and docs_unsync, so
// it must differ from row to row.
void addRow(GenControls& controls, const std::string& key, const std::string& label, std::int64_t count,
            std::int64_t unsent, const std::string& countLabel, const std::string& unsentLabel) {
    Field::beginRow(controls);
    controls.push_back(cell(key + "_label", "", label, kCellGrey));
    controls.push_back(cell(key + "_count", countLabel, std::to_string(count), std::nullopt));
    // Green at 0 unsent, red from 1 upwards.
    controls.push_back(cell(key + "_unsync", unsentLabel, std::to_string(unsent), unsent < 1 ? kCellGreen : kCellRed));
    Field::finishRow(controls);
}

// The not-open text, or "" when an object database is open on this thread.
std::string notOpen() { return SyncAndStoreService::isOpen() ? std::string() : SyncAndStoreService::notOpenedText(); }

// OK, Cancel, or nothing when the question was closed without a choice.
Task<std::optional<bool>> confirm(PageRef context, std::string title, std::string question) {
    // The popup answers with the text of the pressed button, so the translated texts are kept to
    // be compared with it. An answer that matches neither counts as no choice.
    const std::string ok = TS::l("377^OK");
    const std::string cancel = TS::l("4^Cancel");
    const std::string answer = co_await context.popup(
        PopupRequest{.title = std::move(title), .message = std::move(question), .buttons = {cancel, ok}});
    if (answer == ok) co_return true;
    if (answer == cancel) co_return false;
    co_return std::nullopt;
}

// A backup or a reset on a worker, over a handle of its own of the database this thread has open
// (one environment, shared): a large copy never holds the window. The worker's caches are its
// own, so the window's are cleared after a reset there.
Task<std::string> onWorker(PageRef context, std::string (*job)()) {
    // Read before the job starts, on the thread that has the database open; callers check notOpen
    // first for this reason.
    const std::string name = SyncAndStoreService::get().name();
    co_return co_await context.background<std::string>([name, job] {
        // A handle the worker already had is used and left open; one opened here is closed again,
        // after the job has given its answer.
        const bool ownHandle = !SyncAndStoreService::isOpen();
        if (ownHandle) SyncAndStoreService::open(name);
        std::string answer = job();
        if (ownHandle) SyncAndStoreService::close();
        return answer;
    });
}

// After a reset or a restore: the login form as the only page.
void toLogin(PageRef context) {
    // When the navigator does not replace the pages, this page is at least closed, so the form
    // does not stay up over changed data.
    if (!AppNavigator::replaceAll(newRecordFormRoute("Login", TS::l("329^Login")))) context.close(PageResult{});
}

}  // namespace

UiGenDbBackupRestore::UiGenDbBackupRestore() : GenListForm(GenListForms::dbBackupRestore) {
    isFolderSpecific = true;
    formSave = false;
    formDelete = false;
    formMaxWidth = 1000;
    listMaxWidth = 1000;
}

// The file sits in the folder of its database and bears the same name plus the extension. The name
// must not be empty; the form checks that before calling.
std::string UiGenDbBackupRestore::dbFilePath(const std::string& name) {
    return (FileTools::getDbDirSync(name) / (name + DbTools::getDbExtension())).string();
}

// With 3 unsent elements the question names the number 3; with 0 the warning is left out.
std::string UiGenDbBackupRestore::resetQuestion(std::int64_t unsynchronised) {
    if (unsynchronised == 0) return TS::l("380^Do you really want to delete all local data ?");
    return TS::lArgs("381^Do you really want to delete all local data ? Be careful, there are {0} unsynchronized "
                     "elements that will be lost",
                     {DynValue(unsynchronised)});
}

Task<std::string> UiGenDbBackupRestore::genFormGetTitle(GenRequest) {
    co_return TS::l("363^Backup / restore / reset the local database");
}

Task<GenControls> UiGenDbBackupRestore::genFormGetControls(GenRequest r) {
    // What the worker hands back. The zero defaults stand for whatever the job does not fill in.
    struct Counts {
        std::int64_t docs = 0, rows = 0, items = 0, thirds = 0, unsentDocs = 0, unsentItems = 0, unsentThirds = 0;
        std::int64_t size = 0;
        std::vector<std::string> backups;
    };
    // Taken from the session on this thread and copied into the job, so the worker does not have
    // to ask for it.
    const std::string name = dbName();
    // Counts over a large folder and the folder listing never hold the window.
    Counts c = co_await r.context.background<Counts>([name]() {
        Counts out;
        out.docs = countOf(DocLDAO::countAll());
        out.rows = countOf(DocRowLDAO::countAll());
        out.items = countOf(ItemLDAO::countAll());
        out.thirds = countOf(ThirdPartyLDAO::countAll());
        out.unsentDocs = countOf(DocLDAO::countUnsync());
        out.unsentItems = countOf(ItemLDAO::countUnsync());
        out.unsentThirds = countOf(ThirdPartyLDAO::countUnsync());
        // Without a name there is no path to build: the size stays 0 and the restore list stays
        // empty.
        if (!name.empty()) {
            out.size = FileTools::getFileSize(dbFilePath(name));
            out.backups = FileTools::getListBackupFileNamesSync(name);
        }
        return out;
    });
    // Rows have no unsent count of their own, so they add nothing here: 2 documents, 1 item and 0
    // third parties give 3. The buttons keep this number as it was when the form was built; it is
    // not counted again when they are pressed.
    const std::int64_t unsent = c.unsentDocs + c.unsentItems + c.unsentThirds;

    GenControls controls;
    Field::addSeparator(controls, TS::lArgs("364^Elements in the Database {0}", {DynValue(name)}));
    Field::beginStick(controls);
    addRow(controls, "docs", TS::l("367^Documents"), c.docs, c.unsentDocs, TS::l("365^Elements #"),
           TS::l("366^Unsync #"));
    // The fixed 0 makes the unsent cell of the rows green at all times. The column labels are
    // empty from here on because the first line carries them.
    addRow(controls, "rows", TS::l("368^Rows"), c.rows, 0, "", "");
    addRow(controls, "items", TS::l("369^Items"), c.items, c.unsentItems, "", "");
    addRow(controls, "thirds", TS::l("370^Third"), c.thirds, c.unsentThirds, "", "");
    Field::finishStick(controls);

    Field::addSeparator(controls, TS::l("371^Size of the database"));
    // The form is still built when no database is open; the text explains why the buttons below
    // will answer with an error.
    if (const std::string e = notOpen(); !e.empty())
        controls.push_back(Field::textControl(e, {.fieldName = "notOpen"}));
    Field::beginRow(controls);
    auto size = Field::stringControl("database_size", "", 0, FileTools::formatSize(c.size), 30);
    size->isReadOnly = true;
    controls.push_back(size);
    controls.push_back(GenControl::buttonFunction(
        "Backup", [](GenControls, PageRef context) { return backup(std::move(context)); }, {.fieldName = "backup"}));
    controls.push_back(GenControl::buttonFunction(
        "Reset", [unsent](GenControls, PageRef context) { return reset(unsent, std::move(context)); },
        {.fieldName = "reset"}));
    Field::finishRow(controls);

    Field::addSeparator(controls, TS::l("372^Restore"));
    Field::Items items;
    std::vector<std::string> order;
    for (std::size_t i = 0; i < c.backups.size(); ++i) {
        // Plain names only: what the folder lists, never a path.
        const std::string file = std::filesystem::path(c.backups[i]).filename().string();
        // The keys follow the listing, key0 for the first file. The separate order list is needed
        // because keys compared as text would put key10 before key2.
        const std::string key = "key" + std::to_string(i);
        items[key] = file;
        order.push_back(key);
    }
    Field::beginRow(controls);
    auto files = Field::dropdownNameControl("", "dropdownfilename", items, TS::l("373^Please select a backup file to restore"));
    files->dropdownOrder = order;
    controls.push_back(files);
    // The controls are passed on as they stand when the button is pressed, since restore reads the
    // chosen file from them.
    controls.push_back(GenControl::buttonFunction(
        "Restore",
        [unsent](GenControls list, PageRef context) { return restore(std::move(list), unsent, std::move(context)); },
        {.fieldName = "restore"}));
    Field::finishRow(controls);
    co_return controls;
}

Task<std::string> UiGenDbBackupRestore::backup(PageRef context) {
    // Has to come before onWorker, which asks for the name of the open database.
    if (std::string e = notOpen(); !e.empty()) co_return "Error " + e;
    if (std::string e = co_await onWorker(context, &DbTools::backup); !e.empty()) co_return e;
    context.toast(TS::l("385^Backup done"));
    co_return std::string("{CMD:GO_BACK_REFRESH}");
}

Task<std::string> UiGenDbBackupRestore::reset(std::int64_t unsynchronised, PageRef context) {
    if (std::string e = notOpen(); !e.empty()) co_return "Error " + e;
    const std::optional<bool> ok = co_await confirm(context, TS::l("382^Reset the database"), resetQuestion(unsynchronised));
    if (!ok) co_return std::string();  // closed without a choice: nothing changes, the form stays
    if (!*ok) co_return TS::l("384^Reset cancelled");
    // The page may have gone while the question was open. This is tested before the worker starts,
    // so nothing is deleted on behalf of a closed page.
    if (!context.mounted()) co_return std::string("Context not mounted");
    // An error ends here, before the caches are cleared or the login form is shown, so the user
    // keeps the form and sees the text.
    if (std::string error = co_await onWorker(context, &DbTools::resetDb); !error.empty()) co_return error;
    // Done before the login form appears, so that it does not start from entries cached from the
    // deleted data.
    CacheService::clear();
    context.toast(TS::l("383^Reset done"));
    toLogin(context);
    co_return std::string();
}

// Follows the same rule as resetQuestion: 0 gives the plain question, another number is quoted in
// the warning.
std::string UiGenDbBackupRestore::restoreQuestion(std::int64_t unsynchronised) {
    if (unsynchronised == 0) return TS::l("374^Do you really want to restore database ?");
    return TS::lArgs("375^Do you really want to restore database ? ? Be careful, there are {0} unsynchronized "
                     "elements that will be lost",
                     {DynValue(unsynchronised)});
}

Task<std::string> UiGenDbBackupRestore::restore(GenControls controls, std::int64_t unsynchronised, PageRef context) {
    if (std::string e = notOpen(); !e.empty()) co_return "Error " + e;
    // This is the key, such as key2, and not the file name, which is looked up in the items of the
    // same control.
    const std::string key = Field::dropdownGet(controls, "dropdownfilename");
    std::string file;
    // A missing control, a control without items and an unknown key all leave the file empty, and
    // the test below then asks the user to select one.
    if (GenControlPtr list = Field::getControl(controls, "dropdownfilename"); list && list->dropdownItems)
        if (auto it = list->dropdownItems->find(key); it != list->dropdownItems->end()) file = it->second;
    if (key.empty() || file.empty()) co_return TS::l("373^Please select a backup file to restore");
    // The name as the backup folder listed it, in that folder: DbTools takes nothing else.
    const std::string path = (FileTools::getDbBackupDirSync(dbName()) / file).string();
    if (!context.mounted()) co_return std::string("Context not mounted");
    const std::optional<bool> ok =
        co_await confirm(context, TS::l("376^Restore the database"), restoreQuestion(unsynchronised));
    if (!ok) co_return std::string();  // closed without a choice, as for a reset
    if (!*ok) co_return TS::l("379^Restore cancelled");
    // Tested a second time because the wait for the answer gives the page time to close; past this
    // point the database is replaced.
    if (!context.mounted()) co_return std::string("Context not mounted");
    // On this thread: the restore closes and reopens this thread's handle, and refuses while any
    // other is open, a worker's included.
    if (std::string error = DbTools::restore(path); !error.empty()) co_return error;
    // Reached after a successful restore; a failed one has returned its text above and left the
    // pages as they were.
    context.toast(TS::l("378^Restore done"));
    toLogin(context);
    co_return std::string();
}

}  // namespace neska

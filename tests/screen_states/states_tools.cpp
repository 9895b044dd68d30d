/*
 * Prepares data for the tool screens (table browser, administration log, log files,
 * synchronisation, backup) and opens each on that data. An opener first opens the demo folder,
 * plain or posing as a cloud one, then stores its records and last pushes a page through windowOn,
 * so the page finds everything in place. Failures while preparing throw by way of must and made;
 * the drive functions answer a text, empty on success. The counts in the table of states have to
 * agree with what the openers store.
 */
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/om_api/access_right.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/item.h"
#include "model/om_api/admin_log.h"
#include "model/om_client/synchronization.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu_rights.h"
#include "screens/ui_gen/tools/ui_gen_log_file.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/dao_client/admin_log_ldao.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/services/right_service.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace tool_states {

// For calls that answer an error text: an empty one passes, any other is thrown with the step's
// name in front.
void must(const std::string& error, const std::string& what) {
    if (!error.empty()) throw std::runtime_error(what + ": " + error);
}

// The counterpart of must for calls that answer a Result: gives the value, moved out of the Result
// it was handed, or throws. The error is read only when ok() is false.
template <typename T>
T made(Result<T> r, const std::string& what) {
    if (!r.ok()) throw std::runtime_error(what + ": " + r.error());
    return std::move(r.value());
}

void openDemo() { must(openFirstFolder("demo"), "the folder demo"); }

// The demo folder taken for a server's one, so that the cloud screens show.
void openCloudDemo() {
    openDemo();
    // A copy of the session's folder: the type is changed on the copy, which then has to be handed
    // back to take effect. The list of folders itself is not written here.
    std::optional<CloudDbAccess> access = SessionService::apiParam().cloudDbAccess;
    if (!access) throw std::runtime_error("no folder is open");
    access->dbType = "logistics";
    SessionService::setCloudDbAccess(access);
}

// Call it after the data is stored, since the push creates the page at once. The page goes on top
// of the stack the window starts with, and a refused push throws instead of leaving another screen
// to be taken for the right one.
std::unique_ptr<QWidget> windowOn(int width, int height, const std::function<bool(PageStack*)>& push) {
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(width, height);
    if (!push(static_cast<MainPage*>(window.get())->pageStack())) throw std::runtime_error("no page pushed");
    return window;
}

bool pushList(PageStack* pages, const std::string& table) {
    GenListArguments args;
    args.tableName = table;
    return pages->pushNamed("/gen_list", args);
}

// An id of 0, the default, is for the forms here that are not about one stored record, such as the
// table browser and the backup screen.
bool pushForm(PageStack* pages, const std::string& table, std::int64_t id = 0) {
    GenFormArguments args;
    args.tableName = table;
    args.objectId = id;
    args.hasTitleBar = true;
    return pages->pushNamed("/gen_form", args);
}

// The browser's table chosen in its drop-down, as a user's choice is; "" once its rows show.
std::function<std::string(QWidget&)> browseChoose(const std::string& table, int rows) {
    // Table and row count are copied into the function, which runs long after this call has
    // returned. The form must show before its drop-down can be looked for.
    return [table, rows](QWidget& w) -> std::string {
        if (std::string e = waitForShownForm(w); !e.empty()) return e;
        GenFormPage* form = shownFormPage(w);
        ControlRenderer* r = form && form->layoutWidget() ? form->layoutWidget()->renderer("tableName") : nullptr;
        auto* combo = r ? r->findChild<QComboBox*>() : nullptr;
        if (!combo) return "no table drop-down";
        // Matches on the beginning of the entry, so text after the table's name does no harm.
        // Without the case-sensitive flag, Qt ignores case here, and the first match counts.
        const int at = combo->findText(QString::fromStdString(table), Qt::MatchStartsWith);
        if (at < 0) return "no table " + table;
        // As the keyboard chooses: the drop-down's own Down key, one table at a time.
        combo->setFocus(Qt::TabFocusReason);
        // The entry's position is worked out once, then reached by key: from entry 0 to entry 3
        // takes three presses. The limit of 40 keeps a drop-down that does not move from looping
        // for ever; the wait for the row count then reports the failure.
        for (int i = 0; i < 40 && combo->currentIndex() < at; ++i) {
            QTest::keyClick(combo, Qt::Key_Down);
            QTest::qWait(30);
            // A choice can rebuild the form and with it the drop-down, so page, control and combo
            // box are looked up again after each key. Keeping the old pointer could leave it
            // pointing at a deleted widget.
            GenFormPage* f = shownFormPage(w);
            ControlRenderer* again = f && f->layoutWidget() ? f->layoutWidget()->renderer("tableName") : nullptr;
            combo = again ? again->findChild<QComboBox*>() : nullptr;
            if (!combo) return "the table drop-down went";
        }
        // The "number" control holds its count as text, so 5 rows are awaited as "5". It is looked
        // up on each poll for the same reason as the drop-down, for at most 10 seconds.
        const bool shown = QTest::qWaitFor([&] {
            GenFormPage* f = shownFormPage(w);
            ControlRenderer* n = f && f->layoutWidget() ? f->layoutWidget()->renderer("number") : nullptr;
            return n && n->control()->value.is<std::string>() &&
                   n->control()->value.get<std::string>() == std::to_string(rows);
        }, 10000);
        QTest::qWait(200);
        return shown ? "" : "the table " + table + " did not show " + std::to_string(rows) + " rows";
    };
}

std::function<std::unique_ptr<QWidget>()> browseItemsOpen() {
    return []() -> std::unique_ptr<QWidget> {
        openDemo();
        const char* names[][2] = {{"BOLT-M8", "Hex bolt M8 x 40"}, {"NUT-M8", "Hex nut M8"},
                                  {"WASH-8", "Flat washer 8 mm"}, {"DRILL-6", "HSS drill 6 mm"},
                                  {"GLUE-50", "Wood glue 50 ml"}};
        // Five records, the number that the state "tools-browse-items" waits for.
        for (const auto& n : names) {
            Item item = made(ItemLDAO::create(), "a new item");
            item.itemId = n[0];
            item.names = {n[1]};
            must(ItemLDAO::justSaveSync(item), "an item");
        }
        return windowOn(1400, 800, [](PageStack* p) { return pushForm(p, GenListForms::browseTable); });
    };
}

std::function<std::unique_ptr<QWidget>()> browseAgentsOpen() {
    return []() -> std::unique_ptr<QWidget> {
        openDemo();
        // The third agent has an empty password, so the masked column also has a row with nothing
        // to mask. Three agents are the count the browser state expects.
        const char* agents[][2] = {{"ANNA", "till-Secret-1"}, {"BERT", "counter-Secret-2"}, {"CHLOE", ""}};
        for (const auto& a : agents) {
            AgentPos agent = made(AgentPosLDAO::create(), "a new agent");
            agent.agentPosId = a[0];
            agent.name = std::string(a[0]) + " at the till";
            agent.password = a[1];
            must(AgentPosLDAO::justSaveSync(agent), "an agent");
        }
        return windowOn(1400, 700, [](PageStack* p) { return pushForm(p, GenListForms::browseTable); });
    };
}

// Stores one line and answers its id, read after the save. Without a stack the field is left
// untouched rather than set to an empty text.
std::int64_t addLog(int level, const std::string& message, const std::string& stack = "") {
    AdminLog log;
    log.level = level;
    log.source = "C";
    log.message = message;
    if (!stack.empty()) log.stackTrace = stack;
    log.created = DateTime::now();
    must(AdminLogLDAO::justSaveSync(log), "a log line");
    return log.id;
}

std::int64_t storeLogs() {
    addLog(3, "WRN:No point-of-sale journal: the user has no sale journal of type CD");
    addLog(4, "ERR:The export of dochead stopped: the server answered 503 Service Unavailable");
    // The one line with a stack trace, and the one whose id is answered. It is kept in a variable
    // because another line is stored after it, so the last id would be the wrong one.
    const std::int64_t id = addLog(6, "FATAL:Cannot open the folder's database: disk I/O error",
                                   "#0 SqliteService::open\n#1 LoginService::openFolder\n#2 LoginPage::signIn\n#3 main");
    addLog(5, "ERR:Peppol: the access point refused the invoice FAC 7");
    return id;
}

std::function<std::unique_ptr<QWidget>()> adminLogOpen() {
    return []() -> std::unique_ptr<QWidget> {
        openDemo();
        storeLogs();
        return windowOn(1200, 700, [](PageStack* p) { return pushList(p, GenListForms::adminLog); });
    };
}

std::function<std::unique_ptr<QWidget>()> adminLogFormOpen() {
    return []() -> std::unique_ptr<QWidget> {
        openDemo();
        const std::int64_t id = storeLogs();
        // The id is copied into the push function; the page opens on the fatal line, the only one
        // that has a stack to show.
        return windowOn(900, 600, [id](PageStack* p) { return pushForm(p, GenListForms::adminLog, id); });
    };
}

std::function<std::unique_ptr<QWidget>()> logFilesOpen() {
    return []() -> std::unique_ptr<QWidget> {
        openDemo();
        const std::filesystem::path dir = UiGenLogFile::logDir();
        // The directory must exist before it is listed, as the iterator throws on a missing one.
        std::filesystem::create_directories(dir);
        // Deletes every .log file directly in the log directory, so that exactly the three written
        // below are listed. Files with another extension stay.
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".log") std::filesystem::remove(e.path());
        // 1,023 dots and the line break make 1,024 bytes, one full KB, where a line break is
        // written as one byte. The stream is a temporary, so the file is flushed and closed at the
        // end of the statement, before the page reads it.
        std::ofstream(dir / "2024-03-01.log") << std::string(1023, '.') << "\n";
        std::string day;
        // One line for each minute from 09:00 to 09:59, with a zero put before single digits: 7
        // gives 09:07. That makes this file much longer than the other two in lines.
        for (int i = 0; i < 60; ++i)
            day += "2024-03-02 09:" + std::string(i < 10 ? "0" : "") + std::to_string(i) +
                   ":00 INF:Export of dochead: 3 records sent\n";
        day += "2024-03-02 10:12:00 ERR:The server answered 503 Service Unavailable\n";
        std::ofstream(dir / "2024-03-02.log") << day;
        std::ofstream(dir / "2024-03-03.log") << "2024-03-03 08:00:00 INF:Login ANNA\n";
        auto window = windowOn(1200, 700, [](PageStack* p) { return pushList(p, GenListForms::logFile); });
        return window;
    };
}

// The preview switch on, then the second file chosen: its text beside the list.
std::string logFilesDrive(QWidget& w) {
    // The three cards must be there first, as the preview switch is looked up in the list page
    // around them.
    if (std::string e = waitForShownCards(w, 3); !e.empty()) return e;
    GenListPage* list = shownListPage(w);
    ControlRenderer* preview = list ? list->findChild<ControlRenderer*>("preview") : nullptr;
    auto* box = preview ? preview->findChild<QWidget*>() : nullptr;
    if (!box) return "no preview switch";
    preview->setFocus(Qt::TabFocusReason);
    // Focus given to the control may land on a widget inside it, and that widget has to receive
    // the key. The test asks for a true descendant: isAncestorOf is false for the control itself.
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !preview->isAncestorOf(focused)) return "the preview switch takes no focus";
    // Space toggles the switch as a keyboard user would, through the widget's own key handling.
    // The cards are then awaited again, since the list may be laid out anew.
    QTest::keyClick(focused, Qt::Key_Space);
    QTest::qWait(300);
    return waitForShownCards(w, 3, true);
}

// Stores the same two runs in both cases, a finished import and a failed export. With a run going
// on, a third is added and the list is shown; otherwise the report of the failed export opens.
std::function<std::unique_ptr<QWidget>()> syncOpen(bool runGoingOn) {
    return [runGoingOn]() -> std::unique_ptr<QWidget> {
        openCloudDemo();
        Synchronization done = SynchronizationLDAO::newImportSync(true);
        must(SynchronizationLDAO::startSync(done), "an import");
        // The id answered here ties the record updates and the end of the table to this table's
        // part of the run. The order is run, table, records, end of table, end of run.
        const std::int64_t items = SynchronizationLDAO::startTableSync(done, "art");
        for (int i = 0; i < 12; ++i) must(SynchronizationLDAO::updateSync(done, items), "a record");
        must(SynchronizationLDAO::endTableSync(done, items, 840), "the items");
        must(SynchronizationLDAO::endSync(done, 2, 1250), "the import's end");
        Synchronization failed = SynchronizationLDAO::newExportSync(true);
        must(SynchronizationLDAO::startSync(failed), "an export");
        const std::int64_t docs = SynchronizationLDAO::startTableSync(failed, "dochead");
        // The error text as last argument is what makes this table a failed one; the import above
        // leaves it out.
        must(SynchronizationLDAO::endTableSync(failed, docs, 310, "The server answered 503 Service Unavailable"),
             "the documents");
        must(SynchronizationLDAO::endSync(failed, 3, 400), "the export's end");
        if (runGoingOn) {
            Synchronization running = SynchronizationLDAO::newExportSync(true);
            must(SynchronizationLDAO::startSync(running), "a running export");
            const std::int64_t t = SynchronizationLDAO::startTableSync(running, "cust");
            for (int i = 0; i < 5; ++i) must(SynchronizationLDAO::updateSync(running, t), "a record");
            // This run gets neither an end of table nor an end of run, which is what keeps it
            // going. It is saved explicitly instead, so that the five counted records are in the
            // store when the list reads it.
            must(SynchronizationLDAO::saveSync(running), "the running export");
            return windowOn(1000, 750, [](PageStack* p) { return pushList(p, GenListForms::synchronization); });
        }
        // Only the id is taken along, as the record itself is a local of this function.
        const std::int64_t id = failed.id;
        return windowOn(900, 650, [id](PageStack* p) { return pushForm(p, GenListForms::synchronization, id); });
    };
}

// A cloud folder with three documents and two items not yet sent: red cells beside green ones.
std::function<std::unique_ptr<QWidget>()> backupOpen() {
    return []() -> std::unique_ptr<QWidget> {
        openCloudDemo();
        // The screen is offered only to a group that was granted it.
        AccessRight granted;
        // Group and right must match what is used elsewhere: the group is the one loaded below,
        // the right the one the menu knows for this screen.
        granted.sysUId = "SYS-RIGHT-BACKUP";
        granted.accessRightId = MenuRights::backup;
        granted.userGroupId = "ADMIN";
        granted.canView = true;
        must(AccessRightLDAO::justSaveSync(granted), "the backup right");
        // Loaded after the save, so that the new right is among them; the page is pushed only
        // after that.
        must(RightService::loadAccessRights({"ADMIN"}), "the rights");
        const char* items[][2] = {{"BOLT-M8", "Hex bolt M8 x 40"}, {"NUT-M8", "Hex nut M8"}, {"WASH-8", "Flat washer 8 mm"}};
        for (int i = 0; i < 3; ++i) {
            Item item = made(ItemLDAO::create(), "a new item");
            item.itemId = items[i][0];
            item.names = {items[i][1]};
            // True for the first two items and false for the third, which gives the two unsent
            // items the screen counts.
            item.isToSynchronize = i < 2;
            must(ItemLDAO::justSaveSync(item), "an item");
        }
        return windowOn(1000, 800, [](PageStack* p) { return pushForm(p, GenListForms::dbBackupRestore); });
    };
}

// Uses openDemo and not openCloudDemo, so the folder keeps its own type. The list then has no
// cards, and its state waits for 0.
std::function<std::unique_ptr<QWidget>()> syncLocalOpen() {
    return []() -> std::unique_ptr<QWidget> {
        openDemo();
        return windowOn(900, 400, [](PageStack* p) { return pushList(p, GenListForms::synchronization); });
    };
}

}  // namespace tool_states

std::vector<ScreenState> toolStates() {
    using namespace tool_states;
    // Opener functions are called here and return the function that will do the work, so listing
    // the states touches no folder and opens no window.
    return {
        {"tools-browse-items", "the table browser on the items: five items, the empty columns left out",
         browseItemsOpen(), browseChoose("Item", 5)},
        {"tools-browse-agents", "the table browser on the till agents: their passwords masked",
         browseAgentsOpen(), browseChoose("AgentPos", 3)},
        {"tools-admin-log", "the administration log: levels, the Peppol switch, filters and four lines by level",
         adminLogOpen(), [](QWidget& w) { return waitForShownCards(w, 4); }},
        {"tools-admin-log-form", "a fatal line of the administration log with its stack trace", adminLogFormOpen(),
         [](QWidget& w) { return waitForShownForm(w); }},
        {"tools-log-files", "the log files newest first with sizes in KB, the preview switched on beside them",
         logFilesOpen(), logFilesDrive},
        {"tools-sync-run", "the synchronisation screen of a cloud folder: its settings, an export going on, a failed "
                           "export and a finished import",
         syncOpen(true), [](QWidget& w) { return waitForShownCards(w, 3); }},
        {"tools-sync-report", "a failed export's report", syncOpen(false),
         [](QWidget& w) { return waitForShownForm(w); }},
        {"tools-backup", "the backup screen of a cloud folder: two items unsent in red, the other counts green, "
                         "the notice that no object database is open",
         backupOpen(), [](QWidget& w) { return waitForShownForm(w); }},
        {"tools-sync-local", "the synchronisation screen of a local-only folder: the one line saying so",
         syncLocalOpen(), [](QWidget& w) { return waitForShownCards(w, 0); }},
    };
}

}  // namespace neska

/*
 * Checks what an export request does, from the refusal outside a cloud folder to whole runs
 * against a local REST server and a real SQLite store. Most cases mark journals or documents as
 * waiting, call exportAll, wait for the background worker and then compare the local rows, the
 * requests the server recorded and the daily log. The run that comes back tells by its type
 * whether it became an export (1) or an import (0). Retries and timers live in static service
 * state, so the run fixture resets it around each test, and the timer cases move a manual clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "store/dao_client/action_type_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/payment_ldao.h"
#include "store/dao_client/status_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "base/services/background_worker.h"
#include "base/services/cache_service.h"
#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/timer_host.h"
#include "logic/services/login_service.h"
#include "logic/services/settings_service.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/sync_service_import.h"
#include "logic/services/use.h"
#include "model/om_api/record_json.h"
#include "support/doc_fixture.h"
#include "support/manual_timer_host.h"
#include "support/ended_run.h"
#include "support/must.h"
#include "support/rest_docrowpay.h"
#include "support/rest_server.h"
#include "support/temp_dir.h"

using namespace neska;

namespace {

// Reads the whole log file on each call, so callers see lines added since their last look. A file
// that cannot be opened gives an empty string, which the "nothing was logged" checks accept as
// well.
std::string logText() {
    std::ifstream in(LogService::dailyLogFilePath(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// No type clears the cloud access altogether, which is a different state from an access whose
// dbType names a local kind; the first test needs both.
void setDbType(const std::optional<std::string>& type) {
    if (!type) {
        SessionService::setCloudDbAccess(std::nullopt);
        return;
    }
    CloudDbAccess access;
    access.dbType = *type;
    SessionService::setCloudDbAccess(access);
}

// Uses a bare sandbox instead of the run fixture: no server is installed, and the two requests in
// the "logistics" folder still come back without a run. The request counter and the last start
// name are what show that they were asked at all.
TEST(SyncServiceExportTest, AskedOnlyInACloudFolderAndCountedPerThread) {
    test::SandboxHome home;
    FileTools::getRootDir();
    const ApiParam saved = SessionService::apiParam();

    // Local folders: nothing happens.
    for (const std::optional<std::string>& type :
         {std::optional<std::string>(), std::optional<std::string>("local-only"),
          std::optional<std::string>("peppol")}) {
        setDbType(type);
        // The counter lasts as long as the thread, so the check compares with the value just
        // before the call instead of with 0.
        const int64_t before = SyncServiceExport::requestCount();
        EXPECT_EQ(SyncServiceExport::exportAll("codes"), std::nullopt);
        EXPECT_EQ(SyncServiceExport::requestCount(), before) << type.value_or("none");
    }
    // Holds for all three folder kinds above: a request there does not even leave its log line. It
    // has to be checked before the folder becomes "logistics", whose requests do log.
    EXPECT_EQ(logText().find("exportAll("), std::string::npos);

    setDbType("logistics");
    const int64_t before = SyncServiceExport::requestCount();
    EXPECT_EQ(SyncServiceExport::exportAll("codes"), std::nullopt);
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "codes");
    ExportAllOptions options;
    options.isForce = true;
    options.only = {"attach", "art"};
    options.startApiName = "attach";
    SyncServiceExport::exportAll(options);
    // Both requests count although the first one answered nullopt: the counter follows requests in
    // a cloud folder, not runs that started.
    EXPECT_EQ(SyncServiceExport::requestCount(), before + 2);
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "attach");

    std::string log = logText();
    // The newline at the end of the searched text pins the end of the log line, so a further
    // argument in the output would fail the check. The tables in `only` are printed in the order
    // they were given: attach before art.
    EXPECT_NE(log.find("exportAll(isForce: false, startApiName: codes, only: [], fromIsolate: false)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("exportAll(isForce: true, startApiName: attach, only: [attach, art], fromIsolate: false)\n"),
              std::string::npos)
        << log;

    // Another thread keeps its own count.
    std::thread([] {
        // At this point the test's own thread has counted at least 2 requests and holds "attach",
        // so 0 and an empty name can only come from a separate copy for the new thread.
        EXPECT_EQ(SyncServiceExport::requestCount(), 0);
        EXPECT_EQ(SyncServiceExport::lastStartApiName(), "");
    }).join();

    // The checks above are EXPECTs, which carry on after a failure, so a failed check does not
    // skip this restore.
    SessionService::setApiParam(saved);
}

}  // namespace

// Whole export runs against the local server on real SQLite: which tables a run takes, what a
// refused record leaves behind, the retry of a refused run and the import that ends every run.

namespace {

using PostReject = test::RestServer::PostReject;

// Gives each test a folder with one unmarked journal and a server that knows journals and document
// rows. Since that journal is not waiting, whatever a run posts comes from the records the test
// marks itself.
class SyncExportRunTest : public test::RestFolderTest {
protected:
    // The base fixture comes first because the lines after it use its server and its folder. The
    // message and the export state are static and are cleared so that nothing from an earlier test
    // shows up in the checks.
    void SetUp() override {
        RestFolderTest::SetUp();
        rest.addTable("jnl");
        docRoutes = test::installDocRowPay(rest);
        SyncServiceImport::setLastSyncMessage("");
        SyncServiceExport::resetForTest();
        test::storeJournal("VF", "CI");  // stored unmarked: the folder has had its first import
    }
    // The workers are waited for first, so that no run is still using the server or the store when
    // the rest is taken down.
    void TearDown() override {
        BackgroundWorker::waitAll();
        SyncServiceExport::resetForTest();
        TimerHost::install(nullptr);
        RestFolderTest::TearDown();
    }

    // A journal marked for export, stored without starting an export of its own.
    static Journal markedJournal(const std::string& code) {
        Journal j = test::must(JournalLDAO::create());
        j.journalId = code;
        j.type = "CI";
        j.name = "Journal " + code;
        j.isToSynchronize = true;
        // EXPECT and not ASSERT: a gtest ASSERT returns without a value and so does not compile in
        // a function that returns one.
        EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
        return j;
    }
    // The default journal "VF" is the one stored in SetUp, so such a document can be sent. Passing
    // an unknown code gives a document that has to wait.
    static Doc markedDoc(const std::string& journalId = "VF") {
        Doc d = test::storeDoc(journalId, "CI", "", "", "E");
        // Starting at 0 lets a later number above 0 prove that the server numbered the document.
        d.number = 0;
        d.isToSynchronize = true;
        EXPECT_EQ(DocLDAO::justSaveSync(d), "");
        return d;
    }
    // Off the export, so that the next case starts clean.
    static void unmark(const Journal& j) {
        // Works on the row as stored now, not on the caller's copy, which dates from before the
        // run and would write old ids and errors back.
        Journal left = journalNow(j);
        left.isToSynchronize = false;
        ASSERT_EQ(JournalLDAO::justSaveSync(left), "");
    }
    static void unmark(const Doc& d) {
        Doc left = docNow(d);
        left.isToSynchronize = false;
        ASSERT_EQ(DocLDAO::justSaveSync(left), "");
    }
    // A row that is not found reads as a default-built record, so the checks for an id or a number
    // above 0 are the ones that also prove the row exists.
    static Journal journalNow(const Journal& j) { return test::must(JournalLDAO::get(j.id)).value_or(Journal{}); }
    static Doc docNow(const Doc& d) { return test::must(DocLDAO::get(d.id)).value_or(Doc{}); }

    // Keeps the order of the run's own list, which the test on the table shown first depends on.
    static std::vector<std::string> entryNames(const Synchronization& run) {
        std::vector<std::string> names;
        for (const SyncTable& t : run.tables) names.push_back(t.tableName);
        return names;
    }
    // The paths of the posts, in order.
    std::vector<std::string> posted() const {
        // An import asks for its table counts with a POST too. Those bookkeeping paths are left
        // out, otherwise the import that closes a run would add to the number of posts.
        std::vector<std::string> paths;
        for (const auto& r : rest.recorded())
            if (r.method == "POST" && r.path != "tablelastsync" && r.path != "changetracking") paths.push_back(r.path);
        return paths;
    }
    static bool holds(const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    }

    std::shared_ptr<test::DocRowPayRoutes> docRoutes;
};

// Runs every setting with and without force. Setting 1 refuses an unforced run, 6 takes journals
// but leaves documents, 9 takes both, and force takes both whatever the setting. For {6, false}
// the journal is sent and loses its mark while the document keeps it.
TEST_F(SyncExportRunTest, AutomaticSettingDecidesWhatARunTakes) {
    struct Case {
        int64_t automatic;
        bool isForce;
        bool runs;
        // Whether documents are part of the run; for a refused run it is not looked at.
        bool documents;
    };
    const std::vector<Case> cases = {
        {1, false, false, false}, {1, true, true, true},  {6, false, true, false},
        {6, true, true, true},    {9, false, true, true}, {9, true, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.automatic) + (c.isForce ? " forced" : "");
        ASSERT_EQ(SynchronizationLDAO::deleteAllSync(), "");
        setSetting("synchronize_export_automatic", c.automatic, true);
        // A new code for each case, J1 to J6, so that no case stores a journal under a code
        // already used.
        const Journal j = markedJournal("J" + std::to_string(++n));
        const Doc d = markedDoc();
        const size_t postsBefore = posted().size();
        // The log grows over all cases, so the refusal is checked as one more line than before and
        // not as a fixed number.
        const std::string logBefore = logText();
        ExportAllOptions options;
        options.isForce = c.isForce;
        std::optional<Synchronization> run = SyncServiceExport::exportAll(options);
        if (!c.runs) {
            EXPECT_EQ(run, std::nullopt) << name;
            // Waiting before counting makes sure that a run started in the background by mistake
            // would have made its posts by now.
            BackgroundWorker::waitAll();
            EXPECT_EQ(posted().size(), postsBefore) << name;
            EXPECT_EQ(countOf(logText(), "-> synchronize is not enabled"),
                      countOf(logBefore, "-> synchronize is not enabled") + 1)
                << name;
            // Being switched off is silent for the user: the reason goes to the log alone. A run
            // refused because another one is busy does set this message, as the retry test shows.
            EXPECT_EQ(SyncServiceImport::lastSyncMessage(), "") << name;
            EXPECT_TRUE(journalNow(j).isToSynchronize) << name;
            unmark(j);
            unmark(d);
            continue;
        }
        ASSERT_NE(run, std::nullopt) << name;
        EXPECT_EQ(run->type, 1) << name;
        EXPECT_EQ(run->isStartedManually, c.isForce) << name;
        // Taken from the answer before the run is waited for, so the table list has to be filled
        // in by the time exportAll returns.
        const std::vector<std::string> shown = entryNames(*run);
        EXPECT_TRUE(holds(shown, "jnl")) << name;
        EXPECT_EQ(holds(shown, "docrowpay"), c.documents) << name;
        const Synchronization done = test::endedRun(run);
        // The statuses these tests rely on: 2 ended well, 3 ended with an error, 5 an export that
        // found nothing to send.
        EXPECT_EQ(done.status, 2) << name << ": " << done.errorMessage;
        EXPECT_FALSE(journalNow(j).isToSynchronize) << name;
        EXPECT_GT(journalNow(j).externalIntId, 0) << name;
        EXPECT_EQ(docNow(d).isToSynchronize, !c.documents) << name;
        if (c.documents) {
            EXPECT_GT(docNow(d).number, 0) << name;  // numbered by the server
        }
        // The document was left out and is still marked. Without this, the forced case that
        // follows {6, false} would send it along with its own.
        if (!c.documents) unmark(d);
    }
}

// The start name moves a table to the front of the list shown, not to the front of the work.
// Journals are still posted before documents, because a document whose journal the server lacks
// cannot be sent.
TEST_F(SyncExportRunTest, StepsKeepTheirOrderWhateverTableIsShownFirstAndAnImportCloses) {
    setSetting("synchronize_export_automatic", 9, true);
    markedJournal("ORD");
    markedDoc();
    ExportAllOptions options;
    options.startApiName = "docrowpay";
    const Synchronization run = test::endedRun(SyncServiceExport::exportAll(options));
    EXPECT_EQ(entryNames(run), (std::vector<std::string>{"docrowpay", "jnl"}));
    EXPECT_EQ(run.status, 2) << run.errorMessage;
    const std::vector<std::string> paths = posted();
    // An ASSERT, since the next two lines index into the list.
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], "jnl/list");
    EXPECT_EQ(paths[1], "docrowpay/list");

    // The closing import came after the posts, over the frequent tables only.
    const auto recorded = rest.recorded();
    ASSERT_FALSE(recorded.empty());
    // Both hold positions in the server's request log, where a later request has the higher index.
    // If no count was asked for, lastCount stays 0 and the comparison fails, because
    // "docrowpay/list" follows "jnl/list" and so sits at 1 or higher.
    size_t lastPost = 0, lastCount = 0;
    for (size_t i = 0; i < recorded.size(); ++i) {
        if (recorded[i].path == "docrowpay/list") lastPost = i;
        if (recorded[i].path == "tablelastsync") lastCount = i;
    }
    EXPECT_GT(lastCount, lastPost);
    const std::vector<std::string> asked = rest.lastAskedTables();
    EXPECT_TRUE(holds(asked, "art"));
    EXPECT_TRUE(holds(asked, "dochead"));
    // "codes" and "pay" are tables that change rarely; the import list marks them as not frequent,
    // so the closing import passes them over.
    EXPECT_FALSE(holds(asked, "codes"));
    EXPECT_FALSE(holds(asked, "pay"));

    // `only`: the tables outside it are neither counted nor sent.
    markedJournal("ONLY");
    // The journal "ONLY" is waiting now. The run limited to attachments must leave it alone, and
    // the run limited to journals must then send it.
    const size_t before = posted().size();
    ExportAllOptions attach;
    attach.startApiName = "attach";
    attach.only = {"attach"};
    std::optional<Synchronization> none = SyncServiceExport::exportAll(attach);
    BackgroundWorker::waitAll();
    ASSERT_NE(none, std::nullopt);
    EXPECT_EQ(none->type, 0);  // nothing of the attachments to send: an import instead
    EXPECT_EQ(posted().size(), before);
    ExportAllOptions journals;
    journals.only = {"jnl"};
    markedDoc();
    const Synchronization onlyJournals = test::endedRun(SyncServiceExport::exportAll(journals));
    EXPECT_EQ(entryNames(onlyJournals), (std::vector<std::string>{"jnl"}));
    // One post for the journal "ONLY". The document marked just above would have made a second one
    // if `only` were ignored.
    EXPECT_EQ(posted().size(), before + 1);
}

// One bad record must not hold up the others. The run as a whole ends with status 3, the refused
// records keep their mark and their own error text for a later run, and the rest is sent in the
// same run.
TEST_F(SyncExportRunTest, RefusedRecordsKeepTheirMarkAndTheRestStillGoes) {
    setSetting("synchronize_export_automatic", 9, true);
    const Journal good = markedJournal("GOOD");
    const Journal bad = markedJournal("BAD");
    // The server picks out the record by its unique id, so "GOOD" passes although it belongs to
    // the same table.
    rest.rejectPosted("jnl", "[UUID] = '" + bad.sysUId + "'", PostReject::Error, "journal refused");
    const Doc orphan = markedDoc("NOJNL");  // its journal is not in the folder
    const Doc sent = markedDoc();

    const Synchronization run = test::endedRun(SyncServiceExport::exportAll());
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.errorMessage.find("journal refused"), std::string::npos) << run.errorMessage;

    EXPECT_FALSE(journalNow(good).isToSynchronize);
    EXPECT_TRUE(journalNow(bad).isToSynchronize);
    EXPECT_NE(journalNow(bad).synchronizeError.find("journal refused"), std::string::npos);
    // The documents went after the journal's failure; the one without a journal waits, marked.
    EXPECT_FALSE(docNow(sent).isToSynchronize);
    EXPECT_GT(docNow(sent).externalIntId, 0);
    EXPECT_TRUE(docNow(orphan).isToSynchronize);
    // The error stored on the document names the missing journal code, which tells the user what
    // to correct.
    EXPECT_NE(docNow(orphan).synchronizeError.find("NOJNL"), std::string::npos);
    EXPECT_NE(logText().find("Error exporting document"), std::string::npos);

    // The server down for the journals: the documents still go, the journals wait.
    ASSERT_EQ(SynchronizationLDAO::deleteAllSync(), "");
    const Journal later = markedJournal("LATER");
    const Doc next = markedDoc();
    // Fails the route as a whole, unlike the single refused record above. The new document still
    // goes, since its journal "VF" is not among those waiting.
    rest.failRoute("POST", "jnl", test::RestServer::Failure::withStatus(500, "down"));
    const Synchronization second = test::endedRun(SyncServiceExport::exportAll());
    EXPECT_EQ(second.status, 3);
    EXPECT_FALSE(second.errorMessage.empty());
    EXPECT_TRUE(journalNow(later).isToSynchronize);
    EXPECT_FALSE(docNow(next).isToSynchronize);
}

// A record the server holds, stored here unmarked under the server's id.
template <typename R, typename L>
void heldOnServer(test::RestServer& rest, const std::string& code, R& record) {
    // Set before the record is turned into JSON, so that the server's row and the local row carry
    // the same unique id.
    record.sysUId = "uuid-gone-" + code;
    const std::vector<test::RestServer::Json> held = rest.seed(code, {recordToJson(record)});
    ASSERT_EQ(held.size(), 1u);
    record.externalIntId = held[0]["sqlid"].get<int64_t>();
    // The record starts unmarked, so a later export of it can only be due to the deletion.
    record.isToSynchronize = false;
    ASSERT_EQ(L::justSaveSync(record), "");
}

template <typename R, typename L>
std::optional<BaseOM> localBase(int64_t id) {
    // The store classes differ in how they read one row. The `requires` test picks getSync at
    // compile time where it exists, and the branch not taken is not compiled for that type; the
    // other branch filters the list by id.
    std::optional<R> found;
    if constexpr (requires { L::getSync(id); }) {
        found = test::must(L::getSync(id));
    } else {
        for (R& r : test::must(L::getListFilter(0, {{"id", id}}))) found = std::move(r);
    }
    if (!found) return std::nullopt;
    // Copies the base part alone, so that four different record types fit one function type in the
    // case table.
    return static_cast<const BaseOM&>(*found);
}

// The tables without a server delete send a deletion as the record posted with its deletion
// mark: a whole run collects such records, the server's copy ends deleted, the local mark goes.
TEST_F(SyncExportRunTest, DeletionsOfTablesWithoutAServerDeleteArePostedByTheRun) {
    struct Case {
        std::string code;
        std::string use;  // the option that takes the table into a run; empty: always taken
        // Stores a record the server holds and deletes it here; its local id.
        std::function<int64_t(test::RestServer&)> deleteHere;
        std::function<std::optional<BaseOM>(int64_t)> localNow;
    };
    const std::vector<Case> cases = {
        {"histtype", "",
         [](test::RestServer& rest) {
             ActionType type = test::must(ActionTypeLDAO::create());
             type.actionTypeId = "GONE";
             type.code = "GONE";
             heldOnServer<ActionType, ActionTypeLDAO>(rest, "histtype", type);
             // Goes through save without setting the mark by hand, so this case and the next also
             // cover that deleting through save is enough to get the record into a run.
             type.deleted = true;
             EXPECT_EQ(ActionTypeLDAO::save(type), "");
             return type.id;
         },
         localBase<ActionType, ActionTypeLDAO>},
        {"codes", "",
         [](test::RestServer& rest) {
             LookupTable table = test::must(LookupTableLDAO::newSizedSync("GONE"));
             EXPECT_EQ(LookupTableLDAO::fill(table), "");
             table.lookupTableId = 40;
             heldOnServer<LookupTable, LookupTableLDAO>(rest, "codes", table);
             table.deleted = true;
             EXPECT_EQ(LookupTableLDAO::save(table), "");
             return table.id;
         },
         localBase<LookupTable, LookupTableLDAO>},
        // Stored as a deletion leaves them: deleted and still marked.
        {"status", "STATUS",
         [](test::RestServer& rest) {
             Status status;
             status.entity = "D";
             status.journalType = "SO";
             status.status = "GO";
             heldOnServer<Status, StatusLDAO>(rest, "status", status);
             status.deleted = true;
             status.isToSynchronize = true;
             EXPECT_EQ(StatusLDAO::justSaveSync(status), "");
             return status.id;
         },
         localBase<Status, StatusLDAO>},
        {"pay", "PAY",
         [](test::RestServer& rest) {
             Payment payment;
             payment.paymentId = "GONE";
             heldOnServer<Payment, PaymentLDAO>(rest, "pay", payment);
             payment.deleted = true;
             payment.isToSynchronize = true;
             EXPECT_EQ(PaymentLDAO::justSaveSync(payment), "");
             return payment.id;
         },
         localBase<Payment, PaymentLDAO>},
    };
    rest.addTable("incodes");  // the options are lookup codes, sent too
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        if (!c.use.empty()) {
            // The option stays on for the cases that follow, which is why the tables that need no
            // option come first.
            ASSERT_EQ(Use::save(c.use, true), "");
        }
        const int64_t id = c.deleteHere(rest);
        // The local row has to survive its deletion with the server's id still on it; without that
        // id the post could not be matched to the server's copy.
        const std::optional<BaseOM> before = c.localNow(id);
        ASSERT_TRUE(before);
        ASSERT_TRUE(before->deleted);
        const int64_t sqlid = before->externalIntId;
        ASSERT_GT(sqlid, 0);

        ExportAllOptions options;
        options.isForce = true;
        const std::optional<Synchronization> started = SyncServiceExport::exportAll(options);
        const Synchronization run = test::endedRun(started);
        // Checked on the first answer, because a run that found nothing would turn into an import,
        // which can also end with status 2. The run has already been waited for, so a failure here
        // does not leave it working.
        ASSERT_TRUE(started && started->type == 1) << "the deletion was not counted for export";
        EXPECT_TRUE(holds(entryNames(run), c.code));
        EXPECT_EQ(run.status, 2) << run.errorMessage;

        bool markPosted = false;
        for (const auto& r : rest.recorded()) {
            if (r.method != "POST" || r.path != c.code + "/list") continue;
            // The body is a list of records. A missing "sqlid" reads as 0 and cannot match by
            // accident, since the id was asserted to be above 0.
            for (const auto& o : test::RestServer::Json::parse(r.body))
                markPosted = markPosted || (o.value("sqlid", int64_t{0}) == sqlid && o.value("deleted", false));
        }
        EXPECT_TRUE(markPosted);
        const auto held = rest.tables().find(c.code, sqlid);
        ASSERT_TRUE(held);
        // The server keeps the row and flags it; the post does not remove it.
        EXPECT_TRUE(held->deleted);
        const std::optional<BaseOM> after = c.localNow(id);
        ASSERT_TRUE(after);
        EXPECT_TRUE(after->deleted);
        EXPECT_FALSE(after->isToSynchronize);
        EXPECT_EQ(after->synchronizeError, "");
        EXPECT_EQ(after->externalIntId, sqlid);
    }
}

// With 6 as the setting an unforced run takes journals but no documents. That makes the arguments
// of the retry visible: had it run as forced, the document would have gone too.
TEST_F(SyncExportRunTest, ARefusedRunIsRetriedWithItsOwnArguments) {
    auto host = std::make_shared<test::ManualTimerHost>();
    TimerHost::install(host);
    setSetting("synchronize_export_automatic", 6, true);
    const Journal j = markedJournal("RTY");
    const Doc d = markedDoc();

    struct Case {
        const char* name;
        // Stores a run record that looks busy, so the request is refused without any real run
        // working.
        std::function<void()> block;
        const char* message;
        int64_t seconds;
    };
    const std::vector<Case> cases = {
        {"export running", [] { SynchronizationLDAO::newExportSync(false); }, "trying again in 10 seconds", 10},
        {"import running", [] { SynchronizationLDAO::newImportSync(false); }, "trying again in 30 seconds", 30},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SynchronizationLDAO::deleteAllSync(), "");
        c.block();
        EXPECT_EQ(SyncServiceExport::exportAll("jnl"), std::nullopt) << c.name;
        EXPECT_NE(SyncServiceImport::lastSyncMessage().find(c.message), std::string::npos)
            << c.name << ": " << SyncServiceImport::lastSyncMessage();
        ASSERT_NE(SyncServiceExport::pendingRetry(), std::nullopt) << c.name;
        EXPECT_FALSE(SyncServiceExport::pendingRetry()->isForce) << c.name;
        // The second case begins with the retry of the first still pending, so a count of 1 also
        // proves that it was replaced.
        EXPECT_EQ(host->timerCount(), 1u) << c.name;  // a refusal replaces the pending retry
        // Still blocked when it fires: refused again, retried again.
        host->advance(c.seconds * 1000 - 1);
        EXPECT_NE(SyncServiceExport::pendingRetry(), std::nullopt) << c.name;
        host->advance(1);
        BackgroundWorker::waitAll();
        EXPECT_NE(SyncServiceExport::pendingRetry(), std::nullopt) << c.name;
        EXPECT_TRUE(posted().empty()) << c.name;
    }

    // Nothing blocks any more: the retry runs as the first request asked, documents left out.
    ASSERT_EQ(SynchronizationLDAO::deleteAllSync(), "");
    // The last refusal was for a running import, so the pending retry is due after exactly 30
    // seconds.
    host->advance(30'000);
    BackgroundWorker::waitAll();
    EXPECT_EQ(SyncServiceExport::pendingRetry(), std::nullopt);
    EXPECT_EQ(host->timerCount(), 0u);
    EXPECT_FALSE(journalNow(j).isToSynchronize);
    EXPECT_TRUE(docNow(d).isToSynchronize);
    EXPECT_EQ(posted(), (std::vector<std::string>{"jnl/list"}));

    // A forced request joins the pending one, and a new request replaces the timer.
    SynchronizationLDAO::newExportSync(false);
    SyncServiceExport::exportAll("jnl");
    ExportAllOptions forced;
    forced.isForce = true;
    SyncServiceExport::exportAll(forced);
    ASSERT_NE(SyncServiceExport::pendingRetry(), std::nullopt);
    // The unforced request came first and the forced one second. The one retry left is forced, so
    // the user's explicit request is not lost.
    EXPECT_TRUE(SyncServiceExport::pendingRetry()->isForce);
    EXPECT_EQ(host->timerCount(), 1u);

    // Logout drops the pending retry.
    LoginService::logout();
    EXPECT_EQ(SyncServiceExport::pendingRetry(), std::nullopt);
    EXPECT_EQ(host->timerCount(), 0u);
}

TEST_F(SyncExportRunTest, NothingToSendOrNoJournalYetImportsInstead) {
    setSetting("synchronize_export_automatic", 6, true);
    std::optional<Synchronization> answer = SyncServiceExport::exportAll();
    BackgroundWorker::waitAll();
    ASSERT_NE(answer, std::nullopt) << SyncServiceImport::lastSyncMessage();
    EXPECT_EQ(answer->type, 0);
    EXPECT_NE(logText().find("-> Nothing to export, starting import"), std::string::npos);
    // Besides the import, the export that found nothing is kept as a record of its own, type 1
    // with status 5.
    bool nothingKept = false;
    for (const Synchronization& s : test::must(SynchronizationLDAO::getList(0, 0)))
        nothingKept = nothingKept || (s.type == 1 && s.status == 5);
    EXPECT_TRUE(nothingKept);
    EXPECT_TRUE(posted().empty());

    // A folder without journals: the first import, never an export.
    JournalLDAO::deleteAllSync();
    ASSERT_EQ(test::must(JournalLDAO::countAllSync()), 0);
    // A record is waiting, so here it is the lack of a local journal, and not an empty export,
    // that turns the request into an import.
    markedDoc();
    answer = SyncServiceExport::exportAll(ExportAllOptions{true, false, {}, ""});
    BackgroundWorker::waitAll();
    EXPECT_NE(logText().find("-> Initial import not finished, export not allowed, starting import"),
              std::string::npos);
    EXPECT_TRUE(posted().empty());
}

// A timer needs both a period above 0 and a setting that allows automatic export: 0/6 and 60/1
// give none, 60/6 gives one. A tick counts from 5 seconds before the period is over, so 54 seconds
// is too soon and 55 is enough.
TEST_F(SyncExportRunTest, TimerRunsNearItsPeriodOnlyWhileAutomaticExportIsOn) {
    auto host = std::make_shared<test::ManualTimerHost>();
    TimerHost::install(host);
    struct Case {
        int64_t frequency;
        int64_t automatic;
        bool timer;
    };
    for (const Case& c : {Case{0, 6, false}, Case{60, 1, false}, Case{60, 6, true}}) {
        setSetting("synchronize_frequency", c.frequency, true);
        setSetting("synchronize_export_automatic", c.automatic, true);
        SyncServiceExport::initTimerExport();
        EXPECT_EQ(SyncServiceExport::hasTimerExport(), c.timer) << c.frequency << "/" << c.automatic;
        EXPECT_EQ(host->timerCount(), c.timer ? 1u : 0u);
    }
    // An empty start name and an empty table list are what a timer request looks like. The text
    // stops before the last argument, so its value does not matter here.
    const std::string line = "exportAll(isForce: false, startApiName: , only: []";
    host->advance(54'000);
    SyncServiceExport::_timerExportAll();  // 6 s early
    EXPECT_EQ(countOf(logText(), line), 0u);
    host->advance(1'000);
    SyncServiceExport::_timerExportAll();  // 5 s early: runs
    BackgroundWorker::waitAll();
    EXPECT_EQ(countOf(logText(), line), 1u);
    // Moves the clock from 55 to 120 seconds. The 60 second mark lies in that stretch but just 5
    // seconds after the last run, which is too soon, so one more run is expected and not two.
    host->advance(65'000);  // the timer's own tick
    BackgroundWorker::waitAll();
    EXPECT_EQ(countOf(logText(), line), 2u);
    SyncServiceExport::disableTimerExport();
    EXPECT_EQ(host->timerCount(), 0u);
}

}  // namespace

/*
 * Runs the Peppol send-and-check process on the test's own thread against a local access point,
 * and checks its record, its log and the requests it made. A send run goes through the documents,
 * waits ten seconds in one-second pauses, then asks for the statuses; a check run only asks. The
 * fixture's pause hook records the pauses instead of sleeping and can ask for an abort in the
 * middle of the wait. Tests that read the log note its length just before the run, so that lines
 * from their preparation don't count. Final statuses are 2 for done, 3 for failed and 4 for
 * aborted.
 */
#include "logic/business_logic/menu_process/send_check_peppol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/tools/pause.h"
#include "logic/invoice/ubl/zavivi_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "model/om_api/action.h"
#include "model/om_client/process_bl.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "support/access_point_server.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/process_store.h"
#include "support/peppol_send_fixture.h"

namespace neska {
namespace {

namespace fs = std::filesystem;
using Fixture = test::PeppolSendFixture;
using Outbound = test::AccessPointServer::Outbound;

// Starts each test with journal FAC, customer C1 reachable on Peppol and customer C2 not
// registered there. Tests add their own documents and choose who receives them.
class SendCheckPeppolTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        accessPoint.start();
        Fixture::prepareFolder();
        Fixture::journal("FAC", "CI");
        accessPoint.addSupplier("SUP-1");
        accessPoint.setReceiver(Fixture::reference(Fixture::customer("C1", "BE0876543270", "POK")), {"BIS3"});
        // No receiver for this one: the access point answers 404, so it is not registered.
        Fixture::customer("C2", "BE0202239951");
        Pause::setForTest([this](int64_t ms) {
            pauses.push_back(ms);
            // The pause is recorded before the comparison, so the count starts at 1: a value of 3
            // aborts during the third pause, and the default 0 never matches.
            if (abortAtPause == static_cast<int>(pauses.size()))
                for (const ProcessBL& p : test::must(test::onProcessStore([](const auto& s) { return s.getListFilter(0, {}); })))
                    ASSERT_EQ(ProcessLDAO::askToAbortSync(p.id), "");
        });
    }
    void TearDown() override {
        // The hook captures this fixture and must not outlive it.
        Pause::setForTest(nullptr);
        SessionService::setDbfPackage("");
        accessPoint.stop();
        FolderTest::TearDown();
    }

    // The run in place, on this thread (whose access-point credentials the server loaded).
    static ProcessBL run(const std::string& action, const std::vector<int64_t>& ids) {
        IsolateArgs args{{"action", action}, {"docIds", ids}};
        return SendCheckPeppol::definition().run(args, false);
    }
    // A document sent before the run, whose state at the access point is then `state`.
    Doc sentBefore(int64_t number, const std::string& state) {
        // This is a real send, so it adds one to posted(), which the tests' totals include. The
        // new state is set at the access point only: the folder's action keeps the status from
        // sending until something checks it.
        Doc doc = Fixture::document("FAC", "CI", "C1", number);
        EXPECT_EQ(Peppol::send(doc), "");
        accessPoint.setOutbound("SUP-1", "invoices", accessPoint.posted().back().id, Outbound{.technicalStatus = state});
        return doc;
    }
    // A folder bridged to DBF files, whose write-back shows in the log (the database holds no
    // "hist" table, so each write-back fails with its text and keeps the write file).
    void bridgeToDbf() {
        // The bin folder must exist before it can become the current directory. The ini file goes
        // one level above it and points to dbfData, where the write files appear under acme/DATA.
        fs::create_directories(home.work() / "bin");
        fs::create_directories(dbfData.path() / "acme" / "DATA");
        fs::current_path(home.work() / "bin");
        ASSERT_EQ(FileTools::stringToFile("DataPath=" + dbfData.str() + "\n",
                                          (home.work() / "logistics.ini").string()),
                  "");
        ASSERT_EQ(FileTools::stringToFile("", (home.work() / "logistics.exe").string()), "");
        SessionService::setDbfPackage("Zuzuridur");
        setFolderKind("peppol");
    }
    // Ends with a newline, so an error or "Aborted" added with a newline of its own comes after an
    // empty line.
    static std::string sentSummary(int sent, int notOnPeppol) {
        return std::to_string(sent) + " documents sent to Peppol\n" + std::to_string(notOnPeppol) +
               " documents not sent, their customer is not on Peppol\n";
    }
    std::string logSince(size_t at) const { return logText().substr(at); }

    test::AccessPointServer accessPoint;
    test::TempDir dbfData;
    std::vector<int64_t> pauses;
    // Number of the pause, counted from 1, at which an abort is asked; 0 for none.
    int abortAtPause = 0;
};

TEST_F(SendCheckPeppolTest, Definition) {
    const BaseBL bl = SendCheckPeppol::definition();
    EXPECT_EQ(bl.taskCode, "process.SendCheckPeppol");
    EXPECT_EQ(bl.processType, 0);
    EXPECT_EQ(bl.taskLabel(), "Send to Peppol and check Status");
    // A check run replaces this single step with "Check Peppol Status", as the next test shows.
    EXPECT_EQ(bl.steps(), std::vector<std::string>{"Send to Peppol and check Status"});
}

TEST_F(SendCheckPeppolTest, CheckOnlyAsksForTheSentDocuments) {
    const Doc first = sentBefore(1, "accepted");
    // Never sent, so it has no status to ask for: it is passed over in the check but still logged
    // as done.
    const Doc never = Fixture::document("FAC", "CI", "C1", 2);
    const Doc third = sentBefore(3, "sending");
    const size_t at = logText().size();
    const ProcessBL p = run("check", {first.id, never.id, third.id});
    EXPECT_EQ(p.status, 2) << p.errorMessage;
    EXPECT_EQ(p.resultSummary, "2 document statuses updated");
    EXPECT_EQ(p.steps, std::vector<std::string>{"Check Peppol Status"});
    // Progress counts all three documents, the skipped one too, while the summary counts only the
    // two updated.
    EXPECT_EQ(p.subStep, 3);
    const std::string log = logSince(at);
    EXPECT_NE(log.find("Status for document FAC-1: created/ -> accepted/"), std::string::npos) << log;
    EXPECT_NE(log.find("Status for document FAC-3: created/ -> sending/"), std::string::npos) << log;
    EXPECT_EQ(countOf(log, "SendCheckPeppol: checking status"), 2U) << log;
    EXPECT_EQ(log.find("checking status FAC-2"), std::string::npos) << log;
    EXPECT_NE(log.find("SendCheckPeppol: FAC-2 done"), std::string::npos) << log;
    EXPECT_EQ(test::must(ActionLDAO::getLastPeppolActionByDocSync(first))->subject, "accepted");
    EXPECT_TRUE(pauses.empty());
    // Both posts come from sentBefore; the check itself sends nothing.
    EXPECT_EQ(accessPoint.posted().size(), 2U);
}

// A new document is sent, one already sent is only checked, and a customer not on Peppol is
// recorded and counted apart from the sent ones; the access point gets its ten seconds first.
TEST_F(SendCheckPeppolTest, SendWaitsThenChecks) {
    // Lists the statuses that are still worth checking. With "sent" among them, document 2 is
    // asked about again although its action already says so.
    ASSERT_EQ(Settings::save(SettingsCompany::keyPeppolCheckStatuses(), DynValue("unknown,created,sending,sent")), "");
    const Doc fresh = Fixture::document("FAC", "CI", "C1", 1);
    Doc sent = sentBefore(2, "sent");
    ASSERT_EQ(ActionLDAO::updatePeppolStatus(sent), "");  // its action now says "sent"
    const Doc stranger = Fixture::document("FAC", "CI", "C2", 3);
    // The state given to documents posted from here on, so the fresh one is "created" when it is
    // checked.
    accessPoint.setSentState(Outbound{.technicalStatus = "created"});
    const size_t at = logText().size();
    const ProcessBL p = run("send", {fresh.id, sent.id, stranger.id});
    EXPECT_EQ(p.status, 2) << p.errorMessage;
    // Document 2 is in neither count: it was not sent by this run, and its customer is on Peppol.
    EXPECT_EQ(p.resultSummary, sentSummary(1, 1));
    EXPECT_EQ(accessPoint.posted().size(), 2U);  // the one sent before, and the fresh one
    EXPECT_EQ(pauses, std::vector<int64_t>(10, 1000));
    const std::string log = logSince(at);
    EXPECT_NE(log.find("Document FAC-1 sent to Peppol"), std::string::npos) << log;
    EXPECT_NE(log.find("Document FAC-2 cannot be sent to Peppol due to date, customer or status"), std::string::npos);
    EXPECT_NE(log.find("Document FAC-3 not sent: its customer is not on Peppol"), std::string::npos) << log;
    EXPECT_NE(log.find("checking status FAC-1"), std::string::npos) << log;
    EXPECT_NE(log.find("checking status FAC-2"), std::string::npos) << log;
    // "not-registered" is rejected, not one to check.
    EXPECT_EQ(log.find("checking status FAC-3"), std::string::npos) << log;
    // The two updates are documents 1 and 2; document 3 has nothing at the access point to ask
    // about.
    EXPECT_NE(log.find("SendCheckPeppol: send OK 1 documents sent to Peppol, 1 customers not on Peppol, 2 documents "
                       "status updated"),
              std::string::npos)
        << log;
    EXPECT_EQ(test::must(ActionLDAO::getLastPeppolActionByDocSync(stranger))->subject, "not-registered");
    // The run leaves this flag set once it has changed documents.
    EXPECT_EQ(settingOf("no_cache_doc_updated", DynValue(false)).asBool(), true);
}

TEST_F(SendCheckPeppolTest, FailingSecondDocumentStopsBeforeTheWaitButWritesBack) {
    bridgeToDbf();
    // A second company with its own journal. Sending its document fails with the pleaseRegister
    // text, while documents of FAC still go out.
    Fixture::prepareFolder("B2", "");
    Fixture::journal("FB2", "CI", "B2");
    const Doc first = Fixture::document("FAC", "CI", "C1", 1);
    const Doc second = Fixture::document("FB2", "CI", "C1", 2);
    const Doc third = Fixture::document("FAC", "CI", "C1", 3);
    const size_t at = logText().size();
    // The failing document stands in the middle: the first is sent, the third must not be tried,
    // so exactly one post is expected.
    const ProcessBL p = run("send", {first.id, second.id, third.id});
    const std::string error = "Error sending document FB2-2 to Peppol:\n" + Peppol::pleaseRegister("B2");
    EXPECT_EQ(p.status, 3);
    EXPECT_EQ(p.resultSummary, sentSummary(1, 0) + "\n" + error);
    EXPECT_EQ(p.errorMessage.rfind(error + "\n", 0), 0U) << p.errorMessage;
    EXPECT_EQ(accessPoint.posted().size(), 1U);
    EXPECT_TRUE(pauses.empty());
    const std::string log = logSince(at);
    EXPECT_EQ(log.find("checking status"), std::string::npos) << log;
    // The write-back runs although the send failed. Its own error goes to the log, and the record
    // keeps the sending error as its message.
    EXPECT_NE(log.find("Error writing in DBF after sending to Peppol:\nDBF: "), std::string::npos) << log;
    EXPECT_NE(log.find("EXC:SendCheckPeppol: send 3 1 documents sent to Peppol"), std::string::npos) << log;
    // The sent document's action is queued for the DBF files.
    EXPECT_TRUE(fs::exists(dbfData.path() / "acme" / "DATA" / "hist_histid.csv"));
}

TEST_F(SendCheckPeppolTest, AbortDuringTheWait) {
    // The document is already sent when the abort comes, so it stays in the summary and in
    // posted().
    abortAtPause = 3;
    const Doc doc = Fixture::document("FAC", "CI", "C1", 1);
    const size_t at = logText().size();
    const ProcessBL p = run("send", {doc.id});
    EXPECT_EQ(p.status, 4);
    EXPECT_EQ(p.resultSummary, sentSummary(1, 0) + "\nAborted");
    // The abort asked during the third pause takes effect at once, and the other seven pauses are
    // dropped.
    EXPECT_EQ(pauses.size(), 3U);
    const std::string log = logSince(at);
    // An abort is not logged as an exception, unlike the failed send above.
    EXPECT_EQ(log.find("EXC:"), std::string::npos) << log;
    EXPECT_EQ(log.find("checking status"), std::string::npos) << log;
    EXPECT_EQ(accessPoint.posted().size(), 1U);
}

TEST_F(SendCheckPeppolTest, MissingOrDeletedDocumentEndsTheRun) {
    Doc deleted = Fixture::document("FAC", "CI", "C1", 1);
    deleted.deleted = true;
    ASSERT_EQ(DocLDAO::justSaveSync(deleted), "");
    for (const std::string action : {"send", "check"}) {
        // A document marked deleted and an id that was never stored must end the run in the same
        // way, for both actions.
        for (const int64_t id : {deleted.id, int64_t{987654}}) {
            SCOPED_TRACE(action + " " + std::to_string(id));
            const ProcessBL p = run(action, {id});
            EXPECT_EQ(p.status, 3);
            EXPECT_NE(p.resultSummary.find("\nSend/check Peppol: Document id " + std::to_string(id) + " not found"),
                      std::string::npos)
                << p.resultSummary;
        }
    }
    EXPECT_TRUE(accessPoint.posted().empty());
    // The lookup fails before the access point is contacted at all.
    EXPECT_EQ(accessPoint.requestCount(), 0);
}

TEST_F(SendCheckPeppolTest, EmptyListOrUnknownActionEndsDone) {
    struct Case {
        std::string action;
        std::string summary;
    };
    // With no documents, even an unknown action ends as done and only its summary tells the
    // difference.
    for (const Case& c : std::vector<Case>{{"send", sentSummary(0, 0)},
                                           {"check", "0 document statuses updated"},
                                           {"resend", "Action resend not recognized"}}) {
        const ProcessBL p = run(c.action, {});
        EXPECT_EQ(p.status, 2) << c.action;
        EXPECT_EQ(p.resultSummary, c.summary);
        EXPECT_EQ(p.taskCode, "process.SendCheckPeppol");
    }
    // With nothing to send there is no wait either.
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(accessPoint.requestCount(), 0);
}

}  // namespace
}  // namespace neska

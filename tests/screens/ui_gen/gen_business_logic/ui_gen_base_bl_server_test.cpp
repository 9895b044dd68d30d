/*
 * Checks the points where the launcher meets the server: the question asked before a task may
 * start, the export that follows a finished one, and the settings that must not be sent. A local
 * test server records the requests and can be told to fail or to do something before it answers.
 * Runs and exports work in the background, so a test waits for the workers before it counts
 * requests or runs. The export service is reset around each test because its state outlives the
 * fixture.
 */
#include "screens/ui_gen/gen_business_logic/ui_gen_base_bl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/services/background_worker.h"
#include "logic/business_logic/base_bl.h"
#include "logic/business_logic/menu_report/pos_stat_inventory.h"
#include "logic/business_logic/tasks_bl.h"
#include "logic/services/isolate_tools.h"
#include "logic/services/sync_service_export.h"
#include "model/om_api/attachment.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_client/process_bl.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "support/answer_of.h"
#include "support/must.h"
#include "support/process_store.h"
#include "support/recording_page_host.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using Fault = test::RestServer::Fault;

// The launcher's checks and follow-ups that ask the server, against the local test server.
class UiGenBaseBLServerTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        RestFolderTest::SetUp();
        SyncServiceExport::resetForTest();
    }
    // Both codes are dropped here whichever test registered them, so a test that stops at a failed
    // ASSERT leaves no task to the next one. The wait comes first, as a running worker still needs
    // the server and the folder.
    void TearDown() override {
        BackgroundWorker::waitAll();
        SyncServiceExport::resetForTest();
        TasksBL::unregisterTask(PosStatInventoryDetail::kTaskCode);
        TasksBL::unregisterTask("tool.SyncAttachment");
        RestFolderTest::TearDown();
    }
    // Gives the POST paths in the order they arrived. Two paths are left out, tablelastsync and
    // changetracking, so that a test can compare the list with just the records it expects to be
    // sent.
    std::vector<std::string> posted() const {
        std::vector<std::string> paths;
        for (const auto& r : rest.recorded())
            if (r.method == "POST" && r.path != "tablelastsync" && r.path != "changetracking") paths.push_back(r.path);
        return paths;
    }

    test::RecordingPageHost host;
};

TEST_F(UiGenBaseBLServerTest, TheAttachmentSyncStartsOnlyWhenTheServerAnswers) {
    struct Case {
        Fault fault;
        // An empty answer allows the start; any other text is the reason shown to the user.
        const char* answer;
    };
    const Case cases[] = {{Fault::None, ""},
                          {Fault::ServerError, "No internet connection"},
                          {Fault::CloseConnection, "No internet connection"}};
    for (const Case& c : cases) {
        // The new fault replaces that of the previous case on the same route. After the loop the
        // closed connection is still in force, so a task below that did ask would be refused as
        // well as counted.
        rest.setFault("version", c.fault);
        EXPECT_EQ(test::answerOf(UiGenBaseBL::canStart("tool.SyncAttachment", host.ref())), c.answer)
            << static_cast<int>(c.fault);
    }
    // The other tasks do not ask.
    const int64_t asked = rest.requestsTo("GET", "version");
    for (const char* code : {"tool.CompareData", "report.PosSales", "process.ImportPeppol"})
        EXPECT_EQ(test::answerOf(UiGenBaseBL::canStart(code, host.ref())), "") << code;
    EXPECT_EQ(rest.requestsTo("GET", "version"), asked);
}

// Two launchers of the attachment sync: the second one's run starts while the first asks the
// server whether it may start. The first then starts nothing.
TEST_F(UiGenBaseBLServerTest, ARunStartedWhileTheServerIsAskedRefusesTheStart) {
    // The task entry is a lambda without captures that runs in a worker, so it counts in a static
    // atomic. The reset covers a repeated run of the test in one process.
    static std::atomic<int> entries{0};
    entries = 0;
    BaseBL sync;
    // A minimal but complete entry: it restores the environment, counts itself, then starts and
    // ends its run with status 2. The count tells whether a worker really ran, which the number of
    // stored records alone would not show.
    sync.isolate = [](IsolateArgs& args) {
        ProcessBL process = BaseBL::getProcessAndRestoreEnvironment(args);
        ++entries;
        ProcessLDAO::startSync(process);
        ProcessLDAO::endSync(process, 2);
    };
    sync.processType = 2;
    sync.taskCode = "tool.SyncAttachment";
    sync.taskLabel = [] { return std::string("Attachments"); };
    sync.steps = [] { return std::vector<std::string>{"Sending"}; };
    TasksBL::registerTask(sync);

    // The environment is taken here, on the test's own thread, because the other start happens
    // while the server handles a request. There the job needs this session to reach the same
    // folder. The fault applies to one request, so the second press further down gets a plain
    // answer.
    const IsolateArgs environment = IsolateTools::createArgsFromEnvironment();
    rest.failRoute("GET", "version", test::RestServer::Failure::commitThenAnswer([environment] {
                                         std::function<void()> otherStart = [] {
                                             // This stores the record of a run without launching a
                                             // worker for it. The entry count therefore stays 0
                                             // until the launcher itself starts something.
                                             ProcessLDAO::create(2, {"Sending"}, "tool.SyncAttachment");
                                         };
                                         EXPECT_EQ(detail::runJobWithSession(environment, otherStart), nullptr);
                                     }).onlyFor(1));
    UiGenBaseBL screen;
    GenRequest r;
    r.parentTableName = "tool.SyncAttachment";
    r.context = host.ref();
    GenControls c = test::answerOf(screen.genFormGetControls(r));
    GenControlPtr start = Field::getControl(c, "base.start");
    ASSERT_TRUE(start && start->validate);
    // The server did answer, so the refusal comes from looking for a running process again after
    // the answer. A single look before the question would have missed the other run.
    EXPECT_EQ(test::answerOf(start->validate(c, host.ref())), "This process is already running");
    BackgroundWorker::waitAll();
    EXPECT_EQ(entries.load(), 0);
    // The one record is that of the other launcher: a refused start must leave none behind.
    EXPECT_EQ(test::must(test::onProcessStore([](const auto& s) { return s.countAllSync(); })), 1);
    EXPECT_EQ(rest.requestsTo("GET", "version"), 1);

    // Once that run has ended, the same Start starts one.
    std::vector<ProcessBL> other = test::must(test::onProcessStore([](const auto& s) {
        return s.getListFilter(0, {{"taskCode", std::string("tool.SyncAttachment")}}, 0, {});
    }));
    ASSERT_EQ(other.size(), 1u);
    // Ending the run by hand removes the reason for the refusal. The same controls are then
    // pressed again, which shows that a refused start leaves the form usable.
    ProcessLDAO::endSync(other.front(), 2);
    EXPECT_EQ(test::answerOf(start->validate(c, host.ref())), "{CMD:UPDATE_CONTROLS}");
    BackgroundWorker::waitAll();
    EXPECT_EQ(entries.load(), 1);
    TasksBL::unregisterTask("tool.SyncAttachment");
}

TEST_F(UiGenBaseBLServerTest, AfterTheAttachmentSyncTheAttachmentsAloneAreSent) {
    // The server knows both tables, so it could take the journal too. The journal is marked for
    // synchronization but must stay unsent, which is what separates an export of attachments from
    // a full one.
    rest.addTable("attach");
    rest.addTable("jnl");
    Attachment a;
    a.sysUId = "uuid-PLAIN";
    a.attachmentId = "PLAIN";
    a.table = "DOCHEAD";
    a.key = "D1";
    a.name = "plain.pdf";
    a.path = "plain.pdf";
    a.isToSynchronize = true;
    ASSERT_EQ(AttachmentLDAO::justSaveSync(a), "");
    Journal j = test::must(JournalLDAO::create());
    j.journalId = "LEFT";
    j.type = "CI";
    j.name = "Left for later";
    j.isToSynchronize = true;
    ASSERT_EQ(JournalLDAO::justSaveSync(j), "");

    // The other tasks send nothing.
    EXPECT_EQ(test::answerOf(UiGenBaseBL::afterFinish("tool.CompareData", host.ref())), "");
    // The export would run in a worker, so looking at the requests before the wait could find the
    // list empty too early.
    BackgroundWorker::waitAll();
    EXPECT_TRUE(posted().empty());

    // Forced: automatic export is off in this folder.
    EXPECT_EQ(test::answerOf(UiGenBaseBL::afterFinish("tool.SyncAttachment", host.ref())), "");
    BackgroundWorker::waitAll();
    EXPECT_EQ(posted(), std::vector<std::string>{"attach/list"});
}

TEST_F(UiGenBaseBLServerTest, RememberedParametersStayOnTheDevice) {
    TasksBL::registerTask(PosStatInventoryDetail::definition());
    // The count is taken before the form is opened, so a request for export made while opening
    // would also show as a difference.
    const int64_t exports = SyncServiceExport::requestCount();
    UiGenBaseBL screen;
    GenRequest r;
    r.parentTableName = PosStatInventoryDetail::kTaskCode;
    r.context = host.ref();
    GenControls c = test::answerOf(screen.genFormGetControls(r));
    Field::setControlValue(c, std::string("A1,"), "itemIdStartsWith");
    GenControlPtr start = Field::getControl(c, "base.start");
    ASSERT_TRUE(start && start->validate);
    ASSERT_EQ(test::answerOf(start->validate(c, host.ref())), "{CMD:UPDATE_CONTROLS}");

    // A setting's key is "task_", the task code, "_" and the name of the control. Renaming a
    // control or a task therefore loses the values remembered under the old name.
    const std::string key = "task_report.PosStatInventoryDetail_itemIdStartsWith";
    // The record is read right after Start, without waiting for the worker, because the parameters
    // are stored by the press and not by the run.
    std::optional<LookupCode> stored = test::must(LookupCodeLDAO("PARAM").getByCode(key));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->isToSynchronize);
    EXPECT_EQ(SyncServiceExport::requestCount(), exports);
    EXPECT_EQ(settingOf(key, DynValue(std::string())).asString(), "A1,");
}

}  // namespace
}  // namespace neska

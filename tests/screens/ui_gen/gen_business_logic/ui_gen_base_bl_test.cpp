#include "screens/ui_gen/gen_business_logic/ui_gen_base_bl.h"

#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/services/background_worker.h"
#include "logic/business_logic/base_bl.h"
#include "logic/business_logic/tasks_bl.h"
#include "model/om_client/process_bl.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace {

constexpr const char* kCode = "report.LauncherSample";

// What the sample task does with its run.
enum class Behaviour { succeed, waitForAbort, fail, startLate };
std::atomic<Behaviour> behaviour{Behaviour::succeed};
std::atomic<int> entries{0};
// startLate: the entry waits for this before it starts its run.
std::atomic<bool> mayStart{false};

void sampleEntry(IsolateArgs& args) {
    ProcessBL process = BaseBL::getProcessAndRestoreEnvironment(args);
    ++entries;
    if (behaviour == Behaviour::startLate)
        for (int i = 0; i < 3000 && !mayStart; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ProcessLDAO::startSync(process);
    if (behaviour == Behaviour::startLate) {
        process.resultSummary = process.isToAbort ? "stopped" : "done";
        ProcessLDAO::endSync(process, process.isToAbort ? 4 : 2);
        return;
    }
    std::string seen;
    for (const char* key : {"action", "explanation"})
        if (auto it = args.find(key); it != args.end())
            if (const auto* text = std::any_cast<std::string>(&it->second)) seen += std::string(key) + "=" + *text + ";";
    switch (behaviour.load()) {
    case Behaviour::fail:
        throw std::runtime_error("the sample broke");
    case Behaviour::waitForAbort:
        for (int i = 0; i < 3000; ++i) {
            auto stored = ProcessLDAO::getSync(process.id);
            if (stored.ok() && stored.value() && stored.value()->isToAbort) {
                process.resultSummary = "stopped";
                ProcessLDAO::endSync(process, 4);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return;
    case Behaviour::succeed:
    case Behaviour::startLate:
        process.resultSummary = seen.empty() ? "done" : seen;
        ProcessLDAO::endSync(process, 2);
        return;
    }
}

class UiGenBaseBLTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        behaviour = Behaviour::succeed;
        entries = 0;
        mayStart = false;
        BaseBL task;
        task.isolate = sampleEntry;
        task.processType = 1;
        task.taskCode = kCode;
        task.taskLabel = [] { return std::string("Sample report"); };
        task.steps = [] { return std::vector<std::string>{"Selection", "Computing"}; };
        TasksBL::registerTask(task);
    }
    void TearDown() override {
        BackgroundWorker::waitAll();
        TasksBL::unregisterTask(kCode);
        TasksBL::unregisterTask("report.Broken");
        test::FolderTest::TearDown();
    }

    GenControls open(const std::string& code, std::optional<GenArgs> args = std::nullopt) {
        GenRequest r;
        r.parentTableName = code;
        r.args = std::move(args);
        r.context = host.ref();
        return test::answerOf(screen.genFormGetControls(std::move(r)));
    }
    std::string press(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        if (!c || !c->validate) {
            ADD_FAILURE() << "no action on " << fieldName;
            return {};
        }
        return test::answerOf(c->validate(controls, host.ref()));
    }
    // Ticks until the timer stops; bounded so that a hung run fails the test.
    void pollUntilFinished(const GenControls& controls) {
        for (int i = 0; i < 3000; ++i) {
            press(controls, "base.timer");
            const GenValue& period = Field::getControl(controls, "base.timer")->value;
            if (period.is<std::int64_t>() && period.get<std::int64_t>() == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the run did not end";
    }
    static bool shown(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        return c && c->isVisible;
    }
    static std::string labelOf(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        return c ? c->label : std::string("<none>");
    }
    static int64_t runs() { return test::must(ProcessSDAO().countAllSync()); }

    UiGenBaseBL screen;
    test::RecordingPageHost host;
};

TEST_F(UiGenBaseBLTest, AnUnknownCodeOrAnIncompleteTaskShowsOnlyItsError) {
    GenRequest r;
    r.parentTableName = "report.Nope";
    EXPECT_EQ(test::answerOf(screen.genFormGetTitle(r)), "taskCode 'report.Nope' unknown");
    GenControls unknown = open("report.Nope");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown.front()->label, "taskCode 'report.Nope' unknown");

    BaseBL broken;
    broken.taskCode = "report.Broken";
    broken.processType = 1;
    TasksBL::registerTask(broken);
    GenControls lines = open("report.Broken");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front()->label,
              "isolate is not defined as a Future<void> Function(Map<String, dynamic>)\ntaskLabel is not defined\n");

    r.parentTableName = kCode;
    EXPECT_EQ(test::answerOf(screen.genFormGetTitle(r)), "report");
}

TEST_F(UiGenBaseBLTest, ARunIsFollowedToItsSummaryAndThePressedTwiceStartStartsOne) {
    GenControls c = open(kCode);
    EXPECT_FALSE(shown(c, "base.abort"));
    EXPECT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(press(c, "base.start"), "");
    EXPECT_FALSE(shown(c, "base.start"));
    pollUntilFinished(c);
    BackgroundWorker::waitAll();
    EXPECT_EQ(entries.load(), 1);
    EXPECT_EQ(runs(), 1);
    EXPECT_TRUE(shown(c, "base.status"));
    EXPECT_EQ(labelOf(c, "base.status"), "done");
    for (const char* gone : {"base.abort", "base.step", "base.progress"}) EXPECT_FALSE(shown(c, gone)) << gone;
}

TEST_F(UiGenBaseBLTest, StartIsRefusedWhileARunOfTheTaskIsAliveButNotAfterACrash) {
    behaviour = Behaviour::waitForAbort;
    GenControls first = open(kCode);
    ASSERT_EQ(press(first, "base.start"), "{CMD:UPDATE_CONTROLS}");
    GenControls second = open(kCode);
    EXPECT_EQ(press(second, "base.start"), "This process is already running");
    EXPECT_TRUE(shown(second, "base.start"));

    // Abort, once the run is under way: it ends aborted and the form shows what it said.
    for (int i = 0; i < 3000 && test::must(ProcessSDAO().getListFilter(0, {{"status", int64_t{1}}}, 0, {})).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(press(first, "base.abort"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_FALSE(shown(first, "base.abort"));
    pollUntilFinished(first);
    EXPECT_EQ(labelOf(first, "base.status"), "stopped");

    // A run left at "running" by a program that died stops beating: it blocks nothing.
    ProcessBL crashed;
    crashed.taskCode = kCode;
    crashed.status = 1;
    crashed.start = DateTime::now().addSeconds(-120);
    crashed.lastUpdate = DateTime::now().addSeconds(-ProcessLDAO::kRunningWindowSeconds - 1);
    ASSERT_EQ(ProcessSDAO().justSaveSync(crashed), "");
    behaviour = Behaviour::succeed;
    GenControls third = open(kCode);
    EXPECT_EQ(press(third, "base.start"), "{CMD:UPDATE_CONTROLS}");
    pollUntilFinished(third);
}

TEST_F(UiGenBaseBLTest, AnAbortPressedBeforeTheWorkerStartedStopsTheRun) {
    behaviour = Behaviour::startLate;
    GenControls c = open(kCode);
    ASSERT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(press(c, "base.abort"), "{CMD:UPDATE_CONTROLS}");
    mayStart = true;
    pollUntilFinished(c);
    EXPECT_EQ(labelOf(c, "base.status"), "stopped");
    auto stored = test::must(ProcessSDAO().getListFilter(0, {{"taskCode", std::string(kCode)}}, 0, {}));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().status, 4);
}

TEST_F(UiGenBaseBLTest, AnExceptionEndsTheRunFailedWithItsText) {
    behaviour = Behaviour::fail;
    GenControls c = open(kCode);
    ASSERT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
    pollUntilFinished(c);
    EXPECT_EQ(labelOf(c, "base.status"), "\nthe sample broke");
    auto stored = test::must(ProcessSDAO().getListFilter(0, {{"taskCode", std::string(kCode)}}, 0, {}));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().status, 3);
}

TEST_F(UiGenBaseBLTest, ReadyParametersAreUsedAsTheyStandWithTheirExplanation) {
    const std::string key = UiGenBaseBL::handOverParameters({{"explanation", std::string("Why we run")},
                                                             {"action", std::string("send")}});
    GenControls c = open(kCode, GenArgs{{"args", DynValue(key)}});
    EXPECT_EQ(labelOf(c, "base.explanation"), "Why we run");
    ASSERT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
    pollUntilFinished(c);
    EXPECT_EQ(labelOf(c, "base.status"), "action=send;explanation=Why we run;");
    // No parameter controls: nothing to read, nothing remembered.
    for (const GenControlPtr& control : c) EXPECT_EQ(control->fieldName.rfind("base.", 0), 0u) << control->fieldName;
    // Handed over once: a second opening has none.
    EXPECT_EQ(Field::getControl(open(kCode, GenArgs{{"args", DynValue(key)}}), "base.explanation"), nullptr);
}

TEST_F(UiGenBaseBLTest, TheSummaryListsSwitchesAsYesNoDatesShortAndEveryJournalWhenNoneIsChosen) {
    GenControls c = {Field::booleanControl(true, "a", "On"), Field::booleanControl(false, "b", "Off"),
                     Field::dateControl(DateTime::local(2026, 3, 29, 2, 30), "d", "From"),
                     Field::stringControl("t", "Codes", 100, "A1,")};
    for (auto& j : Field::multiCodeSelectControl("journals", "", {{"TK", "Till"}, {"TK2", "Till 2"}}, "Journals"))
        c.push_back(j);
    c.push_back(Field::separator("base.bl"));
    const auto summary = UiGenBaseBL::parameterSummary(c);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"On", "Yes"}, {"Off", "No"}, {"From", "29/03/26 02:30"}, {"Codes", "A1,"}, {"Journals", "TK, TK2"}};
    EXPECT_EQ(summary, expected);
}

}  // namespace
}  // namespace neska

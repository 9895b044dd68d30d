/*
 * Checks the launcher by itself, with a small sample task whose conduct the test chooses through
 * shared atomics. The sample covers success, failure, an abort during the run and an abort before
 * it. A test sets the behaviour, opens the form, presses Start and ticks the timer until the run
 * has ended, then compares the controls with the stored run. Launcher and worker meet in the
 * process record: the worker writes progress and outcome there, and the Abort button leaves its
 * request there.
 */
#include "screens/ui_gen/gen_business_logic/ui_gen_base_bl.h"

#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/services/background_worker.h"
#include "logic/business_logic/base_bl.h"
#include "logic/business_logic/tasks_bl.h"
#include "model/om_client/process_bl.h"
#include "screens/simple_form_generator/gen_value.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_sqlite/process_sdao.h"
#include "store/objectdb_dao/process_idao.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace {

// f(store) with the run records' store of the run's engine.
template <typename F>
auto onProcessStore(F f) {
    // The two stores are different types, so f has to be a generic lambda, and it must return the
    // same type for both because the function has a single deduced return type.
    if (test::runEngine() == test::Engine::objectDb) return f(ProcessIDAO());
    return f(ProcessSDAO());
}

constexpr const char* kCode = "report.LauncherSample";

// What the sample task does with its run.
enum class Behaviour { succeed, waitForAbort, fail, startLate };
// The test writes these and the worker reads or counts with them, hence atomics. They are globals
// because the entry gets nothing but its arguments; SetUp resets them so that no test inherits the
// state of another.
std::atomic<Behaviour> behaviour{Behaviour::succeed};
std::atomic<int> entries{0};
// startLate: the entry waits for this before it starts its run.
std::atomic<bool> mayStart{false};

// Runs in the worker. It takes its process from the arguments, counts itself, marks the run as
// started and ends it as the behaviour says. The count comes before any wait, so that a second
// worker would be noticed even if it did nothing else.
void sampleEntry(IsolateArgs& args) {
    ProcessBL process = BaseBL::getProcessAndRestoreEnvironment(args);
    ++entries;
    if (behaviour == Behaviour::startLate)
        for (int i = 0; i < 3000 && !mayStart; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ProcessLDAO::startSync(process);
    if (behaviour == Behaviour::startLate) {
        // The flag is read after startSync, not before, because Abort may have been pressed while
        // the entry was waiting. The run then ends with status 4 at once, without doing any work.
        process.resultSummary = process.isToAbort ? "stopped" : "done";
        ProcessLDAO::endSync(process, process.isToAbort ? 4 : 2);
        return;
    }
    // Gathers the handed-over texts so that a test can read in the summary what reached the
    // worker. The order is that of the key list, not of the map. The pointer form of any_cast
    // gives null for a value of another type, where the reference form would throw.
    std::string seen;
    for (const char* key : {"action", "explanation"})
        if (auto it = args.find(key); it != args.end())
            if (const auto* text = std::any_cast<std::string>(&it->second)) seen += std::string(key) + "=" + *text + ";";
    switch (behaviour.load()) {
    case Behaviour::fail:
        // The exception leaves the entry without a call to endSync, so marking the run as failed
        // is up to the code that called it.
        throw std::runtime_error("the sample broke");
    case Behaviour::waitForAbort:
        for (int i = 0; i < 3000; ++i) {
            // The request to abort arrives in the store, not in this copy of the process, so the
            // record is read anew in every round.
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
    // A late start has already returned above. The label is here so that the switch names each
    // behaviour.
    case Behaviour::startLate:
        process.resultSummary = seen.empty() ? "done" : seen;
        ProcessLDAO::endSync(process, 2);
        return;
    }
}

class UiGenBaseBLTest : public test::FolderTest {
protected:
    // Registers a task that is complete: entry, kind, code, label and steps. The tests for
    // incomplete tasks copy it and spoil one part, so what is set here decides which error they
    // get.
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
        // Two steps make the total in the step line: the first shows as "Selection (1/2)", the
        // second as "Computing (2/2)".
        task.steps = [] { return std::vector<std::string>{"Selection", "Computing"}; };
        TasksBL::registerTask(task);
    }
    // The wait has to come first, as a worker may still be inside sampleEntry. The broken and the
    // empty code are dropped as well, since one test registers tasks under them.
    void TearDown() override {
        BackgroundWorker::waitAll();
        TasksBL::unregisterTask(kCode);
        TasksBL::unregisterTask("report.Broken");
        TasksBL::unregisterTask("");
        test::FolderTest::TearDown();
    }

    GenControls open(const std::string& code, std::optional<GenArgs> args = std::nullopt) {
        GenRequest r;
        r.parentTableName = code;
        r.args = std::move(args);
        r.context = host.ref();
        return test::answerOf(screen.genFormGetControls(std::move(r)));
    }
    // An empty answer can be genuine, as for a second press of Start. A control without action is
    // therefore recorded as a failure, so the two cannot be confused.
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
    // False both for a hidden control and for one that is not in the list, which suits checks on
    // what the user sees.
    static bool shown(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        return c && c->isVisible;
    }
    static std::string labelOf(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        return c ? c->label : std::string("<none>");
    }
    // Counts the runs of all tasks, so it says something about the sample only as long as a test
    // stores no other run.
    static int64_t runs() { return test::must(onProcessStore([&](const auto& s) { return s.countAllSync(); })); }

    UiGenBaseBL screen;
    test::RecordingPageHost host;
};

TEST_F(UiGenBaseBLTest, AnUnknownCodeOrAnIncompleteTaskShowsOnlyItsError) {
    // The errors are whole lines, each with its line break. A task with several gaps gets them one
    // after the other, which is why the second case can simply add its label error to this text.
    const std::string isolateLine = "isolate is not defined as a Future<void> Function(Map<String, dynamic>)\n";
    struct Case {
        const char* name;
        std::string code;
        // The task registered under the code, none for an unknown code.
        std::optional<BaseBL> task;
        std::string error;
        std::string title;
    };
    BaseBL complete = TasksBL::map().at(kCode);
    BaseBL bare;
    bare.taskCode = "report.Broken";
    bare.processType = 1;
    BaseBL kindAbove = complete;
    kindAbove.taskCode = "report.Broken";
    // 3 and -1 lie on either side of the accepted kinds, so both ends of the check are tried. The
    // sample's own kind is 1.
    kindAbove.processType = 3;
    BaseBL kindBelow = kindAbove;
    kindBelow.processType = -1;
    BaseBL noCode = complete;
    noCode.taskCode = "";
    const Case cases[] = {
        {"unknown", "report.Nope", std::nullopt, "taskCode 'report.Nope' unknown", "taskCode 'report.Nope' unknown"},
        {"no entry, no label", "report.Broken", bare, isolateLine + "taskLabel is not defined\n", "report"},
        {"kind 3", "report.Broken", kindAbove, "processType is not defined\n", "processType of report.Broken not defined"},
        {"kind -1", "report.Broken", kindBelow, "processType is not defined\n", "processType of report.Broken not defined"},
        {"no code", "", noCode, "taskCode is not defined\n", "report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case registered, as several cases share one code. Without this
        // a case could meet the earlier task instead of its own, or a task where none should be.
        TasksBL::unregisterTask("report.Broken");
        TasksBL::unregisterTask("");
        if (c.task) TasksBL::registerTask(*c.task);
        GenRequest r;
        r.parentTableName = c.code;
        EXPECT_EQ(test::answerOf(screen.genFormGetTitle(r)), c.title);
        GenControls shown = open(c.code);
        // A single control means that the error stands alone, without a Start button for a task
        // that cannot run.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front()->label, c.error);
    }

    GenRequest r;
    r.parentTableName = kCode;
    // The title follows from the kind, not from the code: the task with an empty code and kind 1
    // got the same title above.
    EXPECT_EQ(test::answerOf(screen.genFormGetTitle(r)), "report");
}

TEST_F(UiGenBaseBLTest, ARunIsFollowedToItsSummaryAndThePressedTwiceStartStartsOne) {
    GenControls c = open(kCode);
    EXPECT_FALSE(shown(c, "base.abort"));
    EXPECT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
    // The second press on the same form answers nothing, neither an error nor a redraw, and the
    // counts below show that it started nothing.
    EXPECT_EQ(press(c, "base.start"), "");
    EXPECT_FALSE(shown(c, "base.start"));
    pollUntilFinished(c);
    // The form may show the end a moment before the worker has left its entry, so the counts are
    // read after the wait.
    BackgroundWorker::waitAll();
    EXPECT_EQ(entries.load(), 1);
    EXPECT_EQ(runs(), 1);
    EXPECT_TRUE(shown(c, "base.status"));
    EXPECT_EQ(labelOf(c, "base.status"), "done");
    for (const char* gone : {"base.abort", "base.step", "base.progress"}) EXPECT_FALSE(shown(c, gone)) << gone;
}

TEST_F(UiGenBaseBLTest, StartIsRefusedWhileARunOfTheTaskIsAliveButNotAfterACrash) {
    // The first run stays alive until it is aborted, so the second form is sure to meet a running
    // one. The refused form keeps its Start button and can be tried again later.
    behaviour = Behaviour::waitForAbort;
    GenControls first = open(kCode);
    ASSERT_EQ(press(first, "base.start"), "{CMD:UPDATE_CONTROLS}");
    GenControls second = open(kCode);
    EXPECT_EQ(press(second, "base.start"), "This process is already running");
    EXPECT_TRUE(shown(second, "base.start"));

    // Abort, once the run is under way: it ends aborted and the form shows what it said.
    for (int i = 0; i < 3000 && test::must(onProcessStore([&](const auto& s) { return s.getListFilter(0, {{"status", int64_t{1}}}, 0, {}); })).empty(); ++i)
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
    // One second past the window within which a running process must have been updated. Its status
    // still says running, so it is the age of the last update alone that makes it count as dead.
    crashed.lastUpdate = DateTime::now().addSeconds(-ProcessLDAO::kRunningWindowSeconds - 1);
    ASSERT_EQ(onProcessStore([&](const auto& s) { return s.justSaveSync(crashed); }), "");
    // The behaviour is switched after the first run has ended, since changing it earlier could
    // alter what that run's entry does. The third run needs no abort to finish.
    behaviour = Behaviour::succeed;
    GenControls third = open(kCode);
    EXPECT_EQ(press(third, "base.start"), "{CMD:UPDATE_CONTROLS}");
    pollUntilFinished(third);
}

// What the running poll shows of the stored record: "label (n/N) text", and the bar only while
// the sub-step lies within a known count.
TEST_F(UiGenBaseBLTest, TheStepLineAndTheBarShowTheStoredProgress) {
    // The waiting sample writes no progress of its own, so the values stored by the cases below
    // are not overwritten and a tick shows exactly those.
    behaviour = Behaviour::waitForAbort;
    GenControls c = open(kCode);
    ASSERT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
    std::vector<ProcessBL> running;
    for (int i = 0; i < 3000 && running.empty(); ++i) {
        running = test::must(onProcessStore([&](const auto& s) { return s.getListFilter(0, {{"status", int64_t{1}}}, 0, {}); }));
        if (running.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(running.size(), 1u);
    const int64_t id = running.front().id;

    struct Case {
        int64_t step, subStep, subStepCount;
        std::string text;
        std::string line;
        bool bar;
        double percent;
    };
    // Steps are counted from 0 in the record and from 1 on screen, so step 1 of two reads "(2/2)".
    // The percentage is a whole number: 1 of 3 gives 33. The bar shows at both ends, 0 of 1 and
    // 100 of 100, but not for 101 of 100, nor for 0 of 0, where the count is unknown. The blank
    // after the bracket stays when there is no text.
    const Case cases[] = {
        {0, 0, 0, "", "Selection (1/2) ", false, 0},
        {1, 40, 100, "Ticket 40 of 100", "Computing (2/2) Ticket 40 of 100", true, 40},
        {1, 1, 3, "", "Computing (2/2) ", true, 33},
        {1, 100, 100, "", "Computing (2/2) ", true, 100},
        {1, 101, 100, "Ticket 101", "Computing (2/2) Ticket 101", false, 0},
        {1, 0, 1, "", "Computing (2/2) ", true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line + " " + std::to_string(k.subStep) + "/" + std::to_string(k.subStepCount));
        // The record is read again for each case and then changed, so the fields the case does not
        // set keep their stored values.
        ProcessBL stored = *test::must(ProcessLDAO::getSync(id));
        stored.step = k.step;
        stored.subStep = k.subStep;
        stored.subStepCount = k.subStepCount;
        stored.subStepText = k.text;
        ASSERT_EQ(ProcessLDAO::saveSync(stored), "");
        EXPECT_EQ(press(c, "base.timer"), "{CMD:UPDATE_CONTROLS}");
        EXPECT_EQ(labelOf(c, "base.step"), k.line);
        EXPECT_EQ(shown(c, "base.progress"), k.bar);
        // The value is compared only when the bar is visible, as a hidden bar has no meaning to
        // check. It must be a double, because get is called for exactly that type.
        if (k.bar) {
            const GenValue& v = Field::getControl(c, "base.progress")->value;
            ASSERT_TRUE(v.is<double>());
            EXPECT_EQ(v.get<double>(), k.percent);
        }
    }
    // The sample waits for this request. Without it the worker would go on polling until its own
    // bound, and TearDown would wait for it.
    EXPECT_EQ(press(c, "base.abort"), "{CMD:UPDATE_CONTROLS}");
    pollUntilFinished(c);
    EXPECT_EQ(labelOf(c, "base.status"), "stopped");
}

TEST_F(UiGenBaseBLTest, AnAbortPressedBeforeTheWorkerStartedStopsTheRun) {
    behaviour = Behaviour::startLate;
    GenControls c = open(kCode);
    ASSERT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(press(c, "base.abort"), "{CMD:UPDATE_CONTROLS}");
    // The worker is let go only after Abort has been answered, so the request is certain to
    // precede the start. Setting this before the press would leave the order to chance.
    mayStart = true;
    pollUntilFinished(c);
    EXPECT_EQ(labelOf(c, "base.status"), "stopped");
    auto stored = test::must(onProcessStore([&](const auto& s) { return s.getListFilter(0, {{"taskCode", std::string(kCode)}}, 0, {}); }));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().status, 4);
}

TEST_F(UiGenBaseBLTest, AnExceptionEndsTheRunFailedWithItsText) {
    behaviour = Behaviour::fail;
    GenControls c = open(kCode);
    ASSERT_EQ(press(c, "base.start"), "{CMD:UPDATE_CONTROLS}");
    pollUntilFinished(c);
    // The status label is the exception's text after a line break, so an exact comparison has to
    // include that break.
    EXPECT_EQ(labelOf(c, "base.status"), "\nthe sample broke");
    auto stored = test::must(onProcessStore([&](const auto& s) { return s.getListFilter(0, {{"taskCode", std::string(kCode)}}, 0, {}); }));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().status, 3);
}

TEST_F(UiGenBaseBLTest, ReadyParametersAreUsedAsTheyStandWithTheirExplanation) {
    // The explanation is meant for the user and appears on the form, while the action has no
    // control. Both still reach the worker, as the summary below shows.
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
    // One call gives several controls for the journals, and they must still come out as one line
    // of the summary. The empty choice stands for no filter, so the line names both codes instead
    // of staying blank.
    for (auto& j : Field::multiCodeSelectControl("journals", "", {{"TK", "Till"}, {"TK2", "Till 2"}}, "Journals"))
        c.push_back(j);
    // A separator holds no parameter, so the expected list has no line for it.
    c.push_back(Field::separator("base.bl"));
    const auto summary = UiGenBaseBL::parameterSummary(c);
    // The lines keep the order of the controls. A switch that is off is listed as "No" and not
    // left out, and the date is day/month/year with two digits each, followed by the time.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"On", "Yes"}, {"Off", "No"}, {"From", "29/03/26 02:30"}, {"Codes", "A1,"}, {"Journals", "TK, TK2"}};
    EXPECT_EQ(summary, expected);
}

}  // namespace
}  // namespace neska

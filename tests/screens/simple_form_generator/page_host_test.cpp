#include "screens/simple_form_generator/page_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/services/session_service.h"
#include "model/om_api/item.h"
#include "model/om_api/user.h"
#include "store/dao_client/item_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"
#include "support/recording_page_host.h"

namespace neska {
namespace {

using ::testing::HasSubstr;
using test::RecordingPageHost;

// What a flow saw, kept outside its frame so that it can be read after the page and the frame went.
// Declared before the host, which wakes its held flows when it goes: they still find it.
struct Trace {
    std::vector<std::string> steps;
    std::optional<PageResult> pushed;
    std::optional<std::string> pressed;
    std::vector<std::string> errors;
};

// Owned by a flow's frame: its destructor tells that the frame was freed.
struct FrameProbe {
    bool* freed;
    explicit FrameProbe(bool* flag) : freed(flag) {}
    FrameProbe(const FrameProbe&) = delete;
    FrameProbe& operator=(const FrameProbe&) = delete;
    ~FrameProbe() { *freed = true; }
};

FlowError recordErrors(Trace* trace) {
    return [trace](const std::string& text) { trace->errors.push_back(text); };
}

Item itemOf(const std::string& itemId) {
    Item item;
    item.itemId = itemId;
    item.sysUId = SessionService::sysUId();
    return item;
}

// Asks, and on "Yes" pushes the form and closes with what it handed back.
Task<void> confirmThenPush(PageRef page, Trace* trace) {
    const std::string button = co_await page.popup(PopupRequest{"Items", "Open the form?", {"Yes", "No"}, true});
    if (!page.mounted()) co_return;
    trace->pressed = button;
    if (button != "Yes") co_return;
    const PageResult result = co_await page.push(RouteSettings{"/gen_form", {}});
    if (!page.mounted()) co_return;
    trace->pushed = result;
    page.close(result);
}

// Pushes the list and, back on a live page, shows the answer, refreshes and focuses a field.
Task<void> pushThenUpdate(PageRef page, Trace* trace, bool* freed) {
    FrameProbe probe(freed);
    trace->steps.push_back("push");
    const PageResult result = co_await page.push(RouteSettings{"/gen_list", {}});
    trace->pushed = result;
    if (!page.mounted()) {
        // Whether the page object itself is still there, only taken off the stack.
        trace->steps.push_back(page.get() ? "unmounted" : "gone");
        co_return;
    }
    page.toast("back");
    page.rebuild();
    page.focusField("itemId");
    trace->steps.push_back("updated");
}

Task<void> askThenUpdate(PageRef page, Trace* trace, bool* freed) {
    FrameProbe probe(freed);
    trace->steps.push_back("ask");
    const std::string button = co_await page.popup(PopupRequest{"", "Delete?", {"OK"}, true});
    trace->pressed = button;
    if (!page.mounted()) {
        // Whether the page object itself is still there, only taken off the stack.
        trace->steps.push_back(page.get() ? "unmounted" : "gone");
        co_return;
    }
    page.toast(button);
    page.rebuild();
    trace->steps.push_back("updated");
}

Task<void> throwingFlow(PageRef page, std::string where) {
    if (where == "before the first wait") throw std::runtime_error("Failed before the first wait");
    const std::string button = co_await page.popup(PopupRequest{"", "Go on?", {"OK"}, true});
    if (!page.mounted()) co_return;
    if (where == "after a wait") throw std::runtime_error("Failed after the " + button);
    co_await page.runInBackground([] { throw std::runtime_error("The job failed"); });
}

// One action of the page: a second one while it runs is ignored.
Task<void> guardedAction(PageRef page, Trace* trace, bool throwAfter, bool* freed) {
    FrameProbe probe(freed);
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    if (!busy) {
        trace->steps.push_back("ignored");
        co_return;
    }
    trace->steps.push_back("started");
    const std::string button = co_await page.popup(PopupRequest{"", "Save?", {"Save"}, true});
    if (!page.mounted()) co_return;
    if (throwAfter) throw std::runtime_error("Save failed");
    trace->pressed = button;
}

class PageHostFlowTest : public test::FolderTest {};

// The pop-up's button leads the flow; the pushed page's result reaches it (none when nothing answered).
TEST_F(PageHostFlowTest, PushAndPopupHandTheirAnswersBack) {
    struct Case {
        const char* name;
        std::optional<std::string> popup;  // none: left unanswered, i.e. dismissed
        std::optional<PageResult> push;
        std::optional<std::string> pressed;
        std::optional<PageResult> pushed;
    };
    const Case cases[] = {
        {"a record chosen", "Yes", PageResult{std::int64_t{42}}, "Yes", PageResult{std::int64_t{42}}},
        {"a command text", "Yes", PageResult{std::string("REFRESH")}, "Yes", PageResult{std::string("REFRESH")}},
        {"the pushed page answered nothing", "Yes", std::nullopt, "Yes", PageResult{}},
        {"another button", "No", std::nullopt, "No", std::nullopt},
        {"the pop-up dismissed", std::nullopt, std::nullopt, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trace trace;
        RecordingPageHost host;
        if (c.popup) host.answerPopup(*c.popup);
        if (c.push) host.answerPush(*c.push);
        spawn(confirmThenPush(host.ref(), &trace), recordErrors(&trace));

        EXPECT_TRUE(trace.errors.empty());
        ASSERT_EQ(host.popups.size(), 1u);
        EXPECT_EQ(host.popups[0].message, "Open the form?");
        EXPECT_EQ(host.popups[0].buttons, (std::vector<std::string>{"Yes", "No"}));
        EXPECT_EQ(trace.pressed, c.pressed);
        EXPECT_EQ(trace.pushed, c.pushed);
        if (c.pushed) {
            ASSERT_EQ(host.pushes.size(), 1u);
            EXPECT_EQ(host.pushes[0].name, "/gen_form");
            EXPECT_EQ(host.closes, std::vector<PageResult>{*c.pushed});
        } else {
            EXPECT_TRUE(host.pushes.empty());
            EXPECT_TRUE(host.closes.empty());
        }
    }
}

// The page went while the flow waited, with the host still there: the flow stops after the wait
// and does nothing to the page.
TEST_F(PageHostFlowTest, UnmountWhileWaitingStopsTheFlowAfterTheWait) {
    struct Case {
        const char* name;
        bool popup;
        bool held;  // unmounted by the test while the wait is held, then answered
    };
    const Case cases[] = {
        {"push, unmounted by the script", false, false},
        {"pop-up, unmounted by the script", true, false},
        {"push, unmounted while held", false, true},
        {"pop-up, unmounted while held", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trace trace;
        bool freed = false;
        RecordingPageHost host;
        if (c.held)
            host.holdNextWait();
        else
            host.unmountAtNextWait();
        spawn(c.popup ? askThenUpdate(host.ref(), &trace, &freed) : pushThenUpdate(host.ref(), &trace, &freed),
              recordErrors(&trace));
        if (c.held) {
            EXPECT_FALSE(freed);
            host.unmount();
            if (c.popup)
                host.answerHeldPopup("OK");
            else
                host.answerHeldPush(std::int64_t{7});
        }
        EXPECT_TRUE(freed);
        EXPECT_EQ(trace.steps.back(), "unmounted");
        EXPECT_TRUE(trace.errors.empty());
        EXPECT_TRUE(host.toasts.empty());
        EXPECT_EQ(host.rebuilds, 0);
        EXPECT_TRUE(host.focused.empty());
        EXPECT_TRUE(host.closes.empty());
        EXPECT_FALSE(host.mounted());
    }
}

// The opener is deleted while its wait is held: the flow resumes with nothing, sees its page gone
// (no longer reachable through its reference), and its frame ends and is freed.
TEST_F(PageHostFlowTest, OpenerDeletedBeforeTheAnswerResumesWithNothingAndFreesTheFrame) {
    for (const bool popup : {false, true}) {
        SCOPED_TRACE(popup ? "pop-up" : "push");
        Trace trace;
        bool freed = false;
        PageRef ref;
        {
            RecordingPageHost host;
            host.holdNextWait();
            ref = host.ref();
            spawn(popup ? askThenUpdate(host.ref(), &trace, &freed) : pushThenUpdate(host.ref(), &trace, &freed),
                  recordErrors(&trace));
            EXPECT_EQ(host.heldCount(), 1u);
            EXPECT_EQ(trace.steps.size(), 1u);
            EXPECT_FALSE(freed);
        }
        EXPECT_TRUE(freed);
        EXPECT_EQ(trace.steps.back(), "gone");
        if (popup)
            EXPECT_EQ(trace.pressed, std::string());
        else
            EXPECT_EQ(trace.pushed, PageResult{});
        EXPECT_TRUE(trace.errors.empty());
        // The reference outlives the page and answers as a gone page does.
        EXPECT_FALSE(ref.mounted());
        EXPECT_EQ(ref.get(), nullptr);
        EXPECT_FALSE(ref.tryBeginAction());
    }
}

// Whatever a flow throws, at once, after a wait or in its background job, reaches onError as text.
TEST_F(PageHostFlowTest, AnExceptionReachesOnErrorAsText) {
    const struct {
        const char* where;
        const char* text;
        int backgroundJobs;
    } cases[] = {
        {"before the first wait", "Failed before the first wait", 0},
        {"after a wait", "Failed after the OK", 0},
        {"in the job", "The job failed", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        Trace trace;
        RecordingPageHost host;
        host.answerPopup("OK");
        EXPECT_NO_THROW(spawn(throwingFlow(host.ref(), c.where), recordErrors(&trace)));
        EXPECT_EQ(trace.errors, std::vector<std::string>{c.text});
        EXPECT_EQ(host.backgroundJobs, c.backgroundJobs);
    }
}

// A second action while one runs is ignored; the page is free again however the first one ends.
TEST_F(PageHostFlowTest, OneActionInFlight) {
    enum class End { answered, thrown, unmounted, destroyed };
    const struct {
        const char* name;
        End end;
    } cases[] = {
        {"the flow ends", End::answered},
        {"the flow throws", End::thrown},
        {"the page goes", End::unmounted},
        {"the page is deleted", End::destroyed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Trace trace;
        bool freed = false;
        bool secondFreed = false;
        auto host = std::make_unique<RecordingPageHost>();
        host->holdNextWait();
        spawn(guardedAction(host->ref(), &trace, c.end == End::thrown, &freed), recordErrors(&trace));
        EXPECT_TRUE(host->actions().busy());
        EXPECT_FALSE(host->ref().tryBeginAction());
        spawn(guardedAction(host->ref(), &trace, false, &secondFreed), recordErrors(&trace));
        EXPECT_EQ(trace.steps, (std::vector<std::string>{"started", "ignored"}));
        EXPECT_EQ(host->popups.size(), 1u);

        switch (c.end) {
            case End::answered:
            case End::thrown: host->answerHeldPopup("Save"); break;
            case End::unmounted:
                host->unmount();
                host->answerHeldPopup("Save");
                break;
            case End::destroyed: host.reset(); break;
        }
        EXPECT_TRUE(freed);
        EXPECT_EQ(trace.errors, c.end == End::thrown ? std::vector<std::string>{"Save failed"} : std::vector<std::string>{});
        if (host) {
            EXPECT_FALSE(host->actions().busy());
            EXPECT_EQ(host->ref().tryBeginAction().has_value(), c.end != End::unmounted);
        }
    }
}

// The session of a background job: the window's folder, user and server parameters, rebuilt on a
// thread of its own with its own connection to the same folder.
class PageHostSessionTest : public test::FolderTest {};

struct JobSeen {
    std::thread::id thread;
    std::string folder;
    std::string userId;
    std::string baseUrl;
    std::string deviceId;
    std::string user;
    const void* connection = nullptr;
    std::string windowItem;
    std::string error;
};

Task<void> jobFlow(PageRef page, JobSeen* seen, Trace* trace) {
    Item before = itemOf("WINDOW");
    if (std::string e = ItemLDAO::justSaveSync(before); !e.empty()) throw std::runtime_error(e);
    co_await page.runInBackground([seen] {
        seen->thread = std::this_thread::get_id();
        seen->folder = SessionService::dbName();
        seen->userId = SessionService::apiParam().userId;
        seen->baseUrl = SessionService::apiParam().baseUrl;
        seen->deviceId = SessionService::apiParam().deviceId;
        seen->user = SessionService::user() ? SessionService::user()->userId : "";
        seen->connection = &SqliteService::get(false);
        Item written = itemOf("JOB");
        seen->error = ItemLDAO::justSaveSync(written);
    });
    if (!page.mounted()) co_return;
    // A job with a value: what it read of the window's save.
    seen->windowItem = co_await page.background<std::string>([] {
        auto found = ItemLDAO::getByItemIdSync("WINDOW");
        return found.ok() && found.value() ? found.value()->itemId : std::string("missing");
    });
    if (!page.mounted()) co_return;
    auto found = ItemLDAO::getByItemIdSync("JOB");
    trace->steps.push_back(found.ok() && found.value() ? "job's item read" : "job's item missing");
}

TEST_F(PageHostSessionTest, ABackgroundJobSeesTheWindowsSessionThroughItsOwnConnection) {
    SessionService::setUserId("ANNA");
    SessionService::setDevice("DEV1", "Till 1");
    ApiParam param = SessionService::apiParam();
    param.baseUrl = "http://127.0.0.1:1/api/";
    SessionService::setApiParam(param);
    User anna;
    anna.userId = "ANNA";
    SessionService::setUser(anna);

    Trace trace;
    JobSeen seen;
    RecordingPageHost host;
    spawn(jobFlow(host.ref(), &seen, &trace), recordErrors(&trace));
    SessionService::setUser(std::nullopt);

    EXPECT_TRUE(trace.errors.empty()) << trace.errors.front();
    EXPECT_EQ(host.backgroundJobs, 2);
    EXPECT_NE(seen.thread, std::this_thread::get_id());
    EXPECT_EQ(seen.folder, "acme");
    EXPECT_EQ(seen.userId, "ANNA");
    EXPECT_EQ(seen.baseUrl, "http://127.0.0.1:1/api/");
    EXPECT_EQ(seen.deviceId, "DEV1");
    EXPECT_EQ(seen.user, "ANNA");
    EXPECT_NE(seen.connection, nullptr);
    EXPECT_NE(seen.connection, static_cast<const void*>(&SqliteService::get(false)));
    EXPECT_EQ(seen.windowItem, "WINDOW");
    EXPECT_EQ(seen.error, "");
    EXPECT_EQ(trace.steps, std::vector<std::string>{"job's item read"});
}

enum class HostWait { popup, heldPopup, push, background };

// Waits on the page with a piece of work's read scope open, as a screen's flow must not, its reads
// on the folder's SQLite file whatever the engine; what the wait threw is kept as "caught: " and
// its text, else "answered".
Task<void> waitInAReadScope(PageRef page, HostWait wait, Trace* trace) {
    try {
        const SqliteService::ReadScope reads;
        EXPECT_TRUE(SqliteService::trySelectSqlSync("SELECT count(*) AS [n] FROM [Item]").ok());
        trace->steps.push_back(SqliteService::ReadScope::holdsReadTransaction() ? "held" : "not held");
        if (wait == HostWait::push) co_await page.push(RouteSettings{"/form", {}});
        else if (wait == HostWait::background) co_await page.runInBackground([] {});
        else co_await page.popup(PopupRequest{"", "Delete it?", {"Yes", "No"}});
        trace->steps.push_back("answered");
        EXPECT_TRUE(SqliteService::trySelectSqlSync("SELECT count(*) AS [n] FROM [Item]").ok());
        trace->steps.push_back(SqliteService::ReadScope::holdsReadTransaction() ? "held" : "not held");
    } catch (const std::logic_error& e) {
        trace->steps.push_back(std::string("caught: ") + e.what());
    }
}

// The recording host's waits end the read scopes as the window's do, answered inline or held: a
// Debug build fails the flow at the wait, a release build lets the scope go there (no read
// transaction held through the wait, nor by the flow's reads after it); the thread counts no scope
// afterwards either way.
TEST_F(PageHostSessionTest, AWaitWithAReadScopeOpenEndsTheScopeAsTheWindowsWaitsDo) {
    const struct {
        const char* what;
        HostWait wait;
        const char* waitName;
    } cases[] = {
        {"a pop-up answered at once", HostWait::popup, "a page's answer"},
        {"a held pop-up", HostWait::heldPopup, "a page's answer"},
        {"a push", HostWait::push, "a page's answer"},
        {"a background job", HostWait::background, "a background job"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Trace trace;
        RecordingPageHost host;
        if (c.wait == HostWait::heldPopup) host.holdNextWait();
        else if (c.wait == HostWait::popup) host.answerPopup("Yes");
        spawn(waitInAReadScope(host.ref(), c.wait, &trace), recordErrors(&trace));
        EXPECT_FALSE(SqliteService::ReadScope::isOpen());
        EXPECT_FALSE(SqliteService::ReadScope::holdsReadTransaction());
#ifndef NDEBUG
        EXPECT_EQ(trace.steps, (std::vector<std::string>{"held", std::string("caught: A read scope of the store is open across a flow's wait for ") +
                                                                   c.waitName + ": a piece of work's reads must end before it waits"}));
        EXPECT_EQ(host.heldCount(), 0u);
#else
        if (c.wait == HostWait::heldPopup) {
            EXPECT_EQ(trace.steps, std::vector<std::string>{"held"});
            host.answerHeldPopup("Yes");
        }
        EXPECT_EQ(trace.steps, (std::vector<std::string>{"held", "answered", "not held"}));
#endif
        EXPECT_TRUE(trace.errors.empty());
        EXPECT_FALSE(SqliteService::ReadScope::isOpen());
        EXPECT_FALSE(SqliteService::ReadScope::holdsReadTransaction());
    }
}

// A page's subscription to the tables it shows: the sets of its saves arrive queued on the window
// thread, and nothing arrives once the page has gone.
class PageHostChangesTest : public test::FolderTest {
protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "page_host_test";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }
};

TEST_F(PageHostChangesTest, ASubscribedPageGetsTheSetsQueuedAndNothingAfterItWent) {
    std::vector<std::vector<int64_t>> seen;
    auto host = std::make_unique<RecordingPageHost>();
    host->watchChanges({"Item"}, [&seen](const ChangeSet& set) {
        if (const TableChanges* items = set.find("Item")) seen.push_back(items->ids);
    });

    Item first = itemOf("FIRST");
    ASSERT_EQ(ItemLDAO::justSaveSync(first), "");
    EXPECT_TRUE(seen.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::vector<int64_t>{first.id});

    // A set still queued when the page goes, and one saved after, never reach it.
    Item queued = itemOf("QUEUED");
    ASSERT_EQ(ItemLDAO::justSaveSync(queued), "");
    host.reset();
    Item after = itemOf("AFTER");
    ASSERT_EQ(ItemLDAO::justSaveSync(after), "");
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
}  // namespace neska

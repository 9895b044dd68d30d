/*
 * Plays the page stack for a flow under test: each push or pop-up is recorded, then takes the next
 * entry of a script. The entry answers at once, unmounts the page, or holds the wait until the
 * test answers it. A held wait lives in a Held that the queue and the waiting coroutine share;
 * wake fills it and resumes the flow on the caller's stack. Background jobs really run, on a
 * thread joined at once.
 */
#include "support/recording_page_host.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>

#include "logic/services/isolate_tools.h"
#include "screens/simple_form_generator/task.h"

namespace neska::test {

namespace {

using Held = RecordingPageHost::Held;

// An answer given before the flow gets here makes await_ready true, so the flow goes on without
// suspending.
struct HeldAwaiter {
    std::shared_ptr<Held> held;
    bool await_ready() const noexcept { return held->answered; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { held->waiting = waiting; }
    void await_resume() const noexcept {}
};

// The frames of held waits keep only their Held, so that they may end after the host.
Task<PageResult> heldPush(std::shared_ptr<Held> held) {
    co_await HeldAwaiter{held};
    co_return PageResult(held->result);
}
Task<std::string> heldPopup(std::shared_ptr<Held> held) {
    co_await HeldAwaiter{held};
    co_return std::string(held->button);
}

// Throws from within a coroutine, so that a job's error reaches the flow through the task.
Task<void> ended(std::exception_ptr error) {
    if (error) std::rethrow_exception(error);
    co_return;
}

// The answer is in place before the flow resumes, since the flow reads it straight away. The
// handle is taken out first, so one wait is not resumed twice.
void wake(Held& held, PageResult result, std::string button) {
    held.result = std::move(result);
    held.button = std::move(button);
    held.answered = true;
    if (std::coroutine_handle<> waiting = std::exchange(held.waiting, {})) waiting.resume();
}

}  // namespace

RecordingPageHost::~RecordingPageHost() {
    mounted_ = false;
    // Whatever the resumed flows do next reaches no page.
    detach();
    while (!held_.empty()) {
        std::shared_ptr<Held> held = std::move(held_.front());
        held_.pop_front();
        wake(*held, PageResult{}, std::string());
    }
}

void RecordingPageHost::answerPush(PageResult result) { script_.push_back({Step::push, std::move(result), {}}); }
void RecordingPageHost::answerPopup(std::string button) { script_.push_back({Step::popup, {}, std::move(button)}); }
void RecordingPageHost::unmountAtNextWait() { script_.push_back({Step::unmount, {}, {}}); }
void RecordingPageHost::holdNextWait() { script_.push_back({Step::hold, {}, {}}); }

// An empty script gives an empty answer of the kind asked for. Unmount and hold entries fit either
// kind; an answer of the wrong kind fails the test and is used up. With "ok" scripted for a pop-up
// and a push coming first, the push gets an empty PageResult and "ok" is gone.
RecordingPageHost::Entry RecordingPageHost::next(bool isPush) {
    if (script_.empty()) return {isPush ? Step::push : Step::popup, {}, {}};
    Entry entry = std::move(script_.front());
    script_.pop_front();
    if ((entry.step == Step::push && !isPush) || (entry.step == Step::popup && isPush)) {
        ADD_FAILURE() << "The script answers a " << (isPush ? "pop-up" : "push") << " where the flow waits for a "
                      << (isPush ? "push" : "pop-up");
        return {isPush ? Step::push : Step::popup, {}, {}};
    }
    return entry;
}

std::shared_ptr<Held> RecordingPageHost::hold(bool isPush) {
    auto held = std::make_shared<Held>();
    held->isPush = isPush;
    held_.push_back(held);
    return held;
}

Task<PageResult> RecordingPageHost::push(RouteSettings route) {
    // The page stack's waits always suspend the flow: a read scope open across one is caught here
    // as it is there, though the answer comes inline.
    detail::beforeFlowWait("a flow's wait for a page's answer");
    pushes.push_back(std::move(route));
    Entry entry = next(true);
    switch (entry.step) {
        case Step::unmount: mounted_ = false; return ready(PageResult{});
        case Step::hold: return heldPush(hold(true));
        default: return ready(std::move(entry.result));
    }
}

Task<std::string> RecordingPageHost::popup(PopupRequest popup) {
    detail::beforeFlowWait("a flow's wait for a page's answer");
    popups.push_back(std::move(popup));
    Entry entry = next(false);
    switch (entry.step) {
        case Step::unmount: mounted_ = false; return ready(std::string());
        case Step::hold: return heldPopup(hold(false));
        default: return ready(std::move(entry.button));
    }
}

// Held waits are answered oldest first and the kind must match: with a push held before a pop-up,
// answering the pop-up fails the test and leaves both held.
void RecordingPageHost::resume(bool isPush, PageResult result, std::string button) {
    if (held_.empty() || held_.front()->isPush != isPush) {
        ADD_FAILURE() << "No held " << (isPush ? "push" : "pop-up") << " to answer";
        return;
    }
    std::shared_ptr<Held> held = std::move(held_.front());
    // Taken out before waking, because the resumed flow may hold its next wait at once.
    held_.pop_front();
    wake(*held, std::move(result), std::move(button));
}

void RecordingPageHost::answerHeldPush(PageResult result) { resume(true, std::move(result), {}); }
void RecordingPageHost::answerHeldPopup(std::string button) { resume(false, {}, std::move(button)); }

// Records the result only; mounted_ stays as it was.
void RecordingPageHost::close(PageResult result) { closes.push_back(std::move(result)); }
void RecordingPageHost::rebuild() { ++rebuilds; }
void RecordingPageHost::focusField(const std::string& fieldName) { focused.push_back(fieldName); }
void RecordingPageHost::toast(const std::string& text) { toasts.push_back(text); }

Task<void> RecordingPageHost::runInBackground(std::function<void()> job) {
    detail::beforeFlowWait("a flow's wait for a background job");
    ++backgroundJobs;
    const IsolateArgs environment = IsolateTools::createArgsFromEnvironment();
    std::exception_ptr error;
    std::thread worker([&] { error = detail::runJobWithSession(environment, job); });
    // The worker uses error, job and environment by reference, so it must end before they go.
    worker.join();
    return ended(error);
}

}  // namespace neska::test

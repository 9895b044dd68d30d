#pragma once

#include <coroutine>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "screens/simple_form_generator/page_host.h"

namespace neska::test {

// A page for the flows of screen tests, without a window or an event loop: each wait is answered
// inline from a script, in order, and everything the flow asks of its page is recorded.
//
//   RecordingPageHost page;
//   page.answerPush(std::int64_t{42});   // the pushed page closes with the id 42
//   page.answerPopup("Yes");             // then the pop-up's "Yes" is pressed
//   spawn(myFlow(page.ref()), onError);   // runs to its end, here and now
//
// A wait with no script entry left answers nothing at once (none for a push, "" for a pop-up).
// A held wait stays suspended until the test answers it (answerHeld...), or until the host is
// destroyed: then every held wait is resumed with nothing, after the page's references were
// detached, so the flow sees mounted() false and its frame ends and is freed.
// runInBackground runs the job on a thread of its own, with the session rebuilt from the
// environment map as background() does, waits for it and rethrows in the flow what it threw.
// Each wait, answered inline or not, ends the store's read scopes of the thread first, as the
// window's waits do (detail::beforeFlowWait: a Debug build throws into a flow that waits with one
// open).
class RecordingPageHost : public PageHost {
public:
    RecordingPageHost() = default;
    ~RecordingPageHost() override;

    // The script, one entry for each coming wait (push or pop-up), taken in order.
    void answerPush(PageResult result);
    void answerPopup(std::string button);
    // The next wait unmounts the page and answers nothing.
    void unmountAtNextWait();
    // The next wait stays suspended until it is answered by the test or the host goes.
    void holdNextWait();

    // Held waits not yet answered, oldest first; answering one resumes its flow here and now.
    size_t heldCount() const { return held_.size(); }
    void answerHeldPush(PageResult result);
    void answerHeldPopup(std::string button);
    // The page leaves the stack (its held waits stay held until answered or destroyed).
    void unmount() { mounted_ = false; }

    // What the flow did.
    std::vector<RouteSettings> pushes;
    std::vector<PopupRequest> popups;
    std::vector<PageResult> closes;
    int rebuilds = 0;
    std::vector<std::string> focused;
    std::vector<std::string> toasts;
    int backgroundJobs = 0;

    Task<PageResult> push(RouteSettings route) override;
    Task<std::string> popup(PopupRequest popup) override;
    void close(PageResult result) override;
    void rebuild() override;
    void focusField(const std::string& fieldName) override;
    void toast(const std::string& text) override;
    Task<void> runInBackground(std::function<void()> job) override;
    bool mounted() const override { return mounted_; }

    // A held wait, shared with the frame that waits on it: the frame never reaches the host.
    struct Held {
        bool isPush = true;
        PageResult result;
        std::string button;
        bool answered = false;
        std::coroutine_handle<> waiting;
    };

private:
    enum class Step { push, popup, unmount, hold };
    struct Entry {
        Step step;
        PageResult result;
        std::string button;
    };
    // The next entry of the script; none left answers nothing.
    Entry next(bool isPush);
    std::shared_ptr<Held> hold(bool isPush);
    void resume(bool isPush, PageResult result, std::string button);

    std::deque<Entry> script_;
    std::deque<std::shared_ptr<Held>> held_;
    bool mounted_ = true;
};

}  // namespace neska::test

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/task.h"
#include "screens/simple_form_generator/window_changes.h"

namespace neska {

// The name and arguments of one navigation ("/gen_list", "/gen_form", "/gen_menu", "/initialize",
// "/login").
struct RouteSettings {
    std::string name;
    RouteArguments arguments;
};

// "/gen_form" on a new record of that screen (object id 0, parent id 0), with the title bar, not
// to choose a record.
RouteSettings newRecordFormRoute(std::string tableName, std::string title, std::string parentTableName = {});

// What a closing page hands its opener: nothing (also when the page died unanswered), a text
// ("REFRESH" or a command text) or a record id (0: none chosen).
using PageResult = std::variant<std::monostate, std::string, std::int64_t>;

// A pop-up with a message and its buttons, by their texts. Awaiting it answers the text of the
// button pressed, or "" when it was dismissed (Escape, closed, or its page went).
struct PopupRequest {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    bool dismissible = true;
};

// A message with one button, "377^OK" translated, that closes it.
PopupRequest okPopup(std::string message);

// One action in flight per page: while a save, delete, push or background job started from the
// page runs, the page ignores a second click, Enter or Space. A started action holds a Busy;
// dropping it (the flow ended, threw, or its frame went with the page) frees the page again.
class ActionGate {
public:
    class Busy {
    public:
        Busy() = default;
        Busy(Busy&&) noexcept = default;
        Busy& operator=(Busy&&) noexcept;
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        ~Busy();

    private:
        friend class ActionGate;
        explicit Busy(std::shared_ptr<bool> flag) : flag_(std::move(flag)) {}
        std::shared_ptr<bool> flag_;
    };

    ActionGate();
    // A Busy when the page is free; none (the action is to be ignored) while another runs.
    [[nodiscard]] std::optional<Busy> tryBegin();
    bool busy() const;

private:
    std::shared_ptr<bool> flag_;
};

class PageRef;

// What a screen's flow may ask of its page. The page stack implements it for the window; tests use
// a recording host that answers every wait inline. Lives and is called on the window thread only.
// A flow never keeps a PageHost& across a wait: it keeps the PageRef, which outlives the page.
class PageHost {
public:
    PageHost();
    virtual ~PageHost();
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    // Pushes a route and waits for the pushed page's result; nothing if it died unanswered.
    virtual Task<PageResult> push(RouteSettings route) = 0;
    // Opens a pop-up over this page and waits for the button pressed ("" if dismissed).
    virtual Task<std::string> popup(PopupRequest popup) = 0;
    // Closes this page, handing result to the flow that pushed it.
    virtual void close(PageResult result) = 0;
    // Builds the page again from its screen.
    virtual void rebuild() = 0;
    virtual void focusField(const std::string& fieldName) = 0;
    virtual void toast(const std::string& text) = 0;
    // Runs job as background() does; the page stack calls background(), the recording host runs it
    // on a worker thread of its own and waits for it.
    virtual Task<void> runInBackground(std::function<void()> job) = 0;
    // Whether the page is still shown on the stack (false once it was closed, popped or deleted).
    virtual bool mounted() const = 0;

    ActionGate& actions() { return actions_; }
    // A reference that outlives the page.
    PageRef ref();

    // Subscribes the page to the change announcements of the tables it shows (all when none):
    // onChanges runs on the window thread, queued, and never once the page has gone.
    void watchChanges(std::vector<std::string> tables, std::function<void(const ChangeSet&)> onChanges);

protected:
    // Ends what would outlive the page's own part: its references see no page from now on and its
    // change handlers are not called again. A page calls it first in its destructor, before it
    // resumes the flows still waiting on it; ~PageHost calls it as well.
    void detach();

private:
    friend class PageRef;
    struct Anchor;
    std::shared_ptr<Anchor> anchor_;
    ActionGate actions_;
    std::vector<ChangeSubscription> watches_;
};

// A page as a flow holds it across its waits: after the page is gone, mounted() is false, waits
// answer at once with nothing ("" for a pop-up, none for a push), the other calls do nothing, and
// a background job still runs, through background(), as the user asked for it.
class PageRef {
public:
    PageRef() = default;

    bool mounted() const;
    Task<PageResult> push(RouteSettings route) const;
    Task<std::string> popup(PopupRequest popup) const;
    void close(PageResult result) const;
    void rebuild() const;
    void focusField(const std::string& fieldName) const;
    void toast(const std::string& text) const;
    Task<void> runInBackground(std::function<void()> job) const;
    template <typename T>
    Task<T> background(std::function<T()> job) const {
        auto value = std::make_shared<std::optional<T>>();
        co_await runInBackground([value, job = std::move(job)] { value->emplace(job()); });
        co_return std::move(**value);
    }
    // A Busy of the page's gate when it is free; none while another action runs or when it is gone.
    [[nodiscard]] std::optional<ActionGate::Busy> tryBeginAction() const;
    // The page while it lives, else null; never kept across a wait.
    PageHost* get() const;

private:
    friend class PageHost;
    explicit PageRef(std::shared_ptr<PageHost::Anchor> anchor) : anchor_(std::move(anchor)) {}
    std::shared_ptr<PageHost::Anchor> anchor_;
};

}  // namespace neska

/*
 * Offers the numbered tests in a drop-down and runs the chosen one on a worker, so a slow test
 * leaves the window responsive. The page gets the test's text back as its message, and the time
 * taken goes into a label on the form. A test that needs a screen or the clipboard goes the other
 * way: the router functions below pass through onWindow, which hands the work to the window thread
 * and waits. That needs the runner given to installExampleHooks; until it is installed, such work
 * runs inline on the calling thread.
 */
#include "screens/ui_gen/tools/ui_gen_example.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "logic/business_logic/menu_tools/developer/example.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_value.h"
#include "screens/simple_form_generator/task.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/master_data/ui_gen_color_grid.h"
#include "screens/ui_gen/menu_rights.h"
#include "screens/ui_gen/ui_gen.h"

namespace neska {

UiGenExample::UiGenExample() : GenListForm(GenListForms::example) {
    isFolderSpecific = true;
    listSearch = true;
    listPreview = false;
    listAdd = true;
    listForm = true;
    listMaxWidth = 1000;
    formDelete = false;
    formSave = false;
    formMaxWidth = 1000;
}

Task<std::string> UiGenExample::genFormGetTitle(GenRequest) { co_return std::string("Examples"); }

Task<GenControls> UiGenExample::genFormGetControls(GenRequest) {
    lastError.clear();
    GenControls controls;
    controls.push_back(Field::explanations("This run the function that you select.\nThe result is shown in the DEBUG CONSOLE."));
    controls.push_back(Field::explanations("This source code is in lib/bl/tools/developer/example"));
    // The items are looked up by code, so the sequence in which Example::map() lists the tests is
    // kept separately in order and given to the control as dropdownOrder.
    Field::Items items;
    std::vector<std::string> order;
    for (const auto& [code, label] : Example::map()) {
        items.emplace(code, label);
        order.push_back(code);
    }
    // The first listed test is preselected. With no tests at all the code stays empty, since
    // front() on an empty vector is undefined.
    const std::string first = order.empty() ? std::string() : order.front();
    GenControlPtr number = Field::dropdownCodeNameControl(first, "number", std::move(items), "Choose the function");
    number->dropdownOrder = std::move(order);
    controls.push_back(std::move(number));
    controls.push_back(GenControl::buttonFunction("Run", &UiGenExample::run, {.fieldName = "run", .isSmall = true}));
    // Starts as an empty line; run() finds it by the name "elapsed" and writes the duration there.
    controls.push_back(Field::textControl("", {.fieldName = "elapsed"}));
    co_return controls;
}

std::string UiGenExample::question(int number) {
    return "Test " + std::to_string(number) + " - " + Example::label(number).value_or("null") +
           " changes data here or on the server. Run it?";
}

// The checks go from cheap to costly: a known code, developer mode, then the question, and only
// then the test itself. The controls arrive as shared handles, so the label set at the end is the
// one the page redraws.
Task<std::string> UiGenExample::run(GenControls controls, PageRef context) {
    const std::string code = Field::codeDropdownGet(controls, "number");
    const std::optional<int64_t> parsed = NumericTools::parseInt(code);
    // The range is tested before the cast to int. Without it 4294967297 would wrap to 1 and run
    // test 1 instead of being refused.
    const std::optional<std::string> label =
        parsed && *parsed >= INT32_MIN && *parsed <= INT32_MAX ? Example::label(static_cast<int>(*parsed)) : std::nullopt;
    if (!label) co_return "Invalid code " + code;
    if (!MenuRights::isDeveloperMode()) co_return std::string("The examples run only in developer mode");
    const int number = static_cast<int>(*parsed);
    if (Example::changesData(number)) {
        // The popup answers with the caption of the pressed button, so the translated text is kept
        // once and used both as the button and for the comparison. Any other answer counts as a
        // refusal.
        const std::string yes = TS::l("377^OK");
        const std::string answer = co_await context.popup(
            PopupRequest{.title = "Examples", .message = question(number), .buttons = {TS::l("4^Cancel"), yes}});
        // The page can be closed while the popup is open; context must not be used for the
        // background call after that.
        if (!context.mounted()) co_return std::string();
        if (answer != yes) co_return std::string();
    }
    // Started after the question, so the time the user takes to answer is not counted. A steady
    // clock is not moved by changes of the system time.
    const auto start = std::chrono::steady_clock::now();
    // A test may wait on the network or sleep: it never holds the window thread.
    const std::string result = co_await context.background<std::string>([number] { return Example::main(number); });
    // A page closed meanwhile gets no result, but whatever the test changed stays changed.
    if (!context.mounted()) co_return std::string();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (Field::getControl(controls, "elapsed"))
        Field::setLabel(controls, *label + " done in " + std::to_string(ms.count()) + " ms", "elapsed");
    // The page redraws the controls (the elapsed line) and shows the result as its message.
    co_return "{CMD:UPDATE_CONTROLS}{CMD:REFRESH}" + result;
}

namespace {

using WindowRunner = std::function<bool(std::function<bool()>)>;

// Holds the runner shared by installExampleHooks, which sets it, and onWindow, which reads it.
// There is no lock, so it has to be set before a test starts on a worker.
WindowRunner& windowRunner() {
    static WindowRunner runner;
    return runner;
}

// Runs work on the window thread (the screen router's thread) and waits for it; inline where there
// is no application or no runner. What work throws is thrown here.
void onWindow(const std::function<void()>& work) {
    struct State {
        std::string error;
        bool ran = false;
    };
    auto state = std::make_shared<State>();
    std::function<bool()> wrapped = [state, work] {
        try {
            work();
        } catch (const std::exception& e) {
            // An exception is carried across the threads as text, so its type is lost and the
            // caller sees a runtime_error. Empty text means success here, which is why an
            // exception without a message gets a substitute.
            state->error = e.what();
            if (state->error.empty()) state->error = "unknown error";
        }
        state->ran = true;
        return true;
    };
    // The runner may return only when it is done with the callable: the work passed in by the
    // router functions writes to their local variables by reference.
    if (windowRunner() && QCoreApplication::instance()) windowRunner()(wrapped);
    else wrapped();
    // The runner's own bool result is not read; ran is what tells work that finished or threw from
    // work that was not called at all.
    if (!state->ran) throw std::runtime_error("the window thread did not answer the screen router");
    if (!state->error.empty()) throw std::runtime_error(state->error);
}

// Awaits the task and puts its value in a slot shared with atOnce. The optional lets T be a type
// without a default constructor, and shows whether a value has arrived.
template <typename T>
Task<void> keepOf(Task<T> task, std::shared_ptr<std::optional<T>> out) {
    out->emplace(co_await std::move(task));
}

// The answer of a screen call that reads only the local store, so ends at once.
template <typename T>
T atOnce(Task<T> task) {
    // The slot is shared with the coroutine, so it remains valid for both whichever ends first.
    auto out = std::make_shared<std::optional<T>>();
    std::string error;
    spawn(keepOf(std::move(task), out), [&error](const std::string& e) { error = e.empty() ? "unknown error" : e; });
    if (!error.empty()) throw std::runtime_error(error);
    if (!*out) throw std::runtime_error("the screen did not answer at once");
    return std::move(**out);
}

// An objectId of 0 asks the form for the controls of a new element.
GenControls newFormControls(const std::string& tableName) {
    GenRequest r;
    r.objectId = 0;
    return atOnce(UiGen::genFormGetControls(tableName, std::move(r)));
}

std::vector<std::string> routerListCards(const std::string& tableName, std::int64_t parentId) {
    std::vector<std::string> ids;
    onWindow([&] {
        GenRequest r;
        r.parentId = parentId;
        for (const GenCardPtr& card : atOnce(UiGen::genListGetCards(tableName, std::move(r))))
            if (card) ids.push_back(std::to_string(card->objectId));
    });
    return ids;
}

std::string routerListTitle(const std::string& tableName) {
    std::string title;
    onWindow([&] { title = atOnce(UiGen::genListGetTitle(tableName, GenRequest{})); });
    return title;
}

// Everything is turned into plain strings while still on the window thread, so the worker receives
// copies and no handle to a live control.
std::vector<ExampleControl> routerFormControls(const std::string& tableName) {
    std::vector<ExampleControl> out;
    onWindow([&] {
        for (const GenControlPtr& c : newFormControls(tableName))
            if (c)
                out.push_back(ExampleControl{enumName(c->controlType), c->fieldName, c->label, c->value.toText(),
                                             c->initialValue.toText()});
    });
    return out;
}

// Fills in and saves a new colour grid as a user would, and answers "" on success or the reason
// for the failure.
std::string routerSaveColorGrid(const std::string& code, const std::string& name) {
    std::string error;
    onWindow([&] {
        GenControls controls = newFormControls("ColorGrid");
        // The first two controls that take a value (the layout markers of this form come first).
        std::vector<GenControlPtr> fields;
        // The fields are taken by position: the first text field receives the code, the second the
        // name. A text field added ahead of them in the form would shift both.
        for (const GenControlPtr& c : controls)
            if (c && c->controlType == GenControlType::textField) fields.push_back(c);
        if (fields.size() < 2) throw std::runtime_error("the colour-grid form has fewer than two fields");
        fields[0]->value = GenValue(code);
        fields[1]->value = GenValue(name);
        UiGenColorGrid screen;
        GenRequest r;
        r.objectId = 0;
        // This copies handles, not controls, so the two values written above are what genFormSave
        // reads.
        r.controls = controls;
        if (atOnce(screen.genFormSave(std::move(r))) == 0) error = screen.lastError.empty() ? "not saved" : screen.lastError;
    });
    return error;
}

void routerSetClipboard(const std::string& text) {
    onWindow([&] {
        // The clipboard belongs to QGuiApplication. Under a plain QCoreApplication, or with no
        // application, the cast gives null and the call does nothing.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            app->clipboard()->setText(QString::fromStdString(text));
    });
}

}  // namespace

void UiGenExample::installExampleHooks(std::function<bool(std::function<bool()>)> onWindowThread) {
    windowRunner() = std::move(onWindowThread);
    Example::installScreenRouter(ExampleScreenRouter{.listCards = &routerListCards,
                                                     .listTitle = &routerListTitle,
                                                     .formControls = &routerFormControls,
                                                     .saveColorGrid = &routerSaveColorGrid,
                                                     .setClipboard = &routerSetClipboard});
}

}  // namespace neska

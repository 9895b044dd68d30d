/*
 * Shows the text replacements of the demo folder as a list, as the form of one record and as the
 * form of the trigger character. Each opener makes the window, then stores the records, then puts
 * the page on the stack, so that the page is created when its data is already there. Any failure
 * on the way throws, and the waiting is left to the shared helpers named in the table of states.
 */
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "model/om_api/lookup_code.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "store/dao_client/text_replacement_ldao.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace text_replacement_states {

// Turns an error text into an exception headed by the step that failed, as in "pay: " and the
// error; an empty text passes.
void trsMust(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// Beside the two a new folder starts with: a short one, one whose text the card cuts, one of
// several lines. Answers the id of the long one.
std::int64_t trsStore() {
    trsMust(TextReplacementLDAO::save(0, "adr", "Our address", "Rue de la Station 12, 1000 Brussels"), "adr");
    std::int64_t longOne = 0;
    // Well over the 50 characters a card shows, where the address above has 35 and fits. The last
    // argument receives the id of the new record.
    trsMust(TextReplacementLDAO::save(0, "pay", "Payment terms",
                                      "Payment within 30 days of the invoice date, by bank transfer to the account "
                                      "shown below. Late payments bear interest.",
                                      &longOne),
            "pay");
    trsMust(TextReplacementLDAO::save(0, "sig", "Signature", "Kind regards,\nClaire Dubois\nSales"), "sig");
    return longOne;
}

// Answers a MainPage and not a plain QWidget, because the callers still need its page stack.
std::unique_ptr<MainPage> trsWindow() {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(1000, 700);
    return window;
}

std::unique_ptr<QWidget> trsOpenList() {
    auto window = trsWindow();
    trsStore();
    GenListArguments args;
    args.tableName = "TextReplacement";
    if (!window->pageStack()->replaceAll(RouteSettings{"/gen_list", args})) throw std::runtime_error("no list page");
    return window;
}

// The two texts are kept as pointers until the window is opened, so pass literals or strings that
// live as long as the returned function.
std::function<std::unique_ptr<QWidget>()> trsOpenForm(const char* tableName, const char* title, bool stored) {
    return [tableName, title, stored]() -> std::unique_ptr<QWidget> {
        auto window = trsWindow();
        const std::int64_t id = trsStore();
        GenFormArguments args;
        // The stored form opens the long replacement; the trigger character's form opens record 1
        // of its own table.
        args.objectId = stored ? id : 1;
        args.tableName = tableName;
        args.title = title;
        args.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

}  // namespace text_replacement_states

std::vector<ScreenState> textReplacementStates() {
    using namespace text_replacement_states;
    // Five cards are the three from trsStore and the two a new folder has; adding a record there
    // changes this number.
    return {
        {"text_replacements", "the text replacements of a folder by key under the header of the trigger character and "
                              "its edit button: each card the trigger and key, the description, the text cut at 50 "
                              "characters, and its edit button",
         [] { return trsOpenList(); }, [](QWidget& w) { return waitForShownCards(w, 5); }},
        {"text_replacement_form", "the form of a replacement with a long text: key, description and the text on "
                                  "several lines, Save and Delete in the title bar",
         trsOpenForm("TextReplacement", "Edit Text Replacement", true), [](QWidget& w) { return waitForShownForm(w); }},
        {"text_replacement_trigger", "the trigger character's form: the one character and the grey help text",
         trsOpenForm("TextReplacementConfig", "Configure Trigger Character", false),
         [](QWidget& w) { return waitForShownForm(w); }},
    };
}

}  // namespace neska

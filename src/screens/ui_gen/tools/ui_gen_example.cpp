#include "screens/ui_gen/tools/ui_gen_example.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "logic/business_logic/menu_tools/developer/example.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu_rights.h"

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
    Field::Items items;
    std::vector<std::string> order;
    for (const auto& [code, label] : Example::map()) {
        items.emplace(code, label);
        order.push_back(code);
    }
    const std::string first = order.empty() ? std::string() : order.front();
    GenControlPtr number = Field::dropdownCodeNameControl(first, "number", std::move(items), "Choose the function");
    number->dropdownOrder = std::move(order);
    controls.push_back(std::move(number));
    controls.push_back(GenControl::buttonFunction("Run", &UiGenExample::run, {.fieldName = "run", .isSmall = true}));
    controls.push_back(Field::textControl("", {.fieldName = "elapsed"}));
    co_return controls;
}

std::string UiGenExample::question(int number) {
    return "Test " + std::to_string(number) + " - " + Example::label(number).value_or("null") +
           " changes data here or on the server. Run it?";
}

Task<std::string> UiGenExample::run(GenControls controls, PageRef context) {
    const std::string code = Field::codeDropdownGet(controls, "number");
    const std::optional<int64_t> parsed = NumericTools::parseInt(code);
    const std::optional<std::string> label =
        parsed && *parsed >= INT32_MIN && *parsed <= INT32_MAX ? Example::label(static_cast<int>(*parsed)) : std::nullopt;
    if (!label) co_return "Invalid code " + code;
    if (!MenuRights::isDeveloperMode()) co_return std::string("The examples run only in developer mode");
    const int number = static_cast<int>(*parsed);
    if (Example::changesData(number)) {
        const std::string yes = TS::l("377^OK");
        const std::string answer = co_await context.popup(
            PopupRequest{.title = "Examples", .message = question(number), .buttons = {TS::l("4^Cancel"), yes}});
        if (!context.mounted()) co_return std::string();
        if (answer != yes) co_return std::string();
    }
    const auto start = std::chrono::steady_clock::now();
    // A test may wait on the network or sleep: it never holds the window thread.
    const std::string result = co_await context.background<std::string>([number] { return Example::main(number); });
    if (!context.mounted()) co_return std::string();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (Field::getControl(controls, "elapsed"))
        Field::setLabel(controls, *label + " done in " + std::to_string(ms.count()) + " ms", "elapsed");
    // The page redraws the controls (the elapsed line) and shows the result as its message.
    co_return "{CMD:UPDATE_CONTROLS}{CMD:REFRESH}" + result;
}

void UiGenExample::installExampleHooks() {}

}  // namespace neska

/*
 * Pictures the VAT codes of the demo folder as a list and as a form, after changing them so that
 * the Peppol category line has something to show. Both openers open the folder, call
 * storeVatCodes, then build the main page and go to their route, so the screens load the changed
 * codes. The list state blanks code 12; the form state blanks code 21 and opens the form on its
 * id.
 */
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/session_service.h"
#include "base/tools/result.h"
#include "model/om_api/lookup_code.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {
namespace lookup_code_states {

// Turns the error text of a save into an exception, an empty text meaning success; what names the
// step in front of the message. The enclosing namespace keeps it apart from functions with the
// same signature in the neighbouring state sources.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// The VAT codes of the demo folder, with the sale code "blank" left without its Peppol category
// (its line red in the list, its form suggesting one) and a purchase code, which has no such line.
std::int64_t storeVatCodes(const char* blank) {
    SessionService::setCountryCode("BE");
    Result<LookupTable> table = LookupTableLDAO::getByName("VAT");
    if (!table.ok()) throw std::runtime_error("the VAT table: " + table.error());
    LookupCodeLDAO vat("VAT");
    Result<std::optional<LookupCode>> found = vat.getByCode("M21");
    if (!found.ok()) throw std::runtime_error("the VAT codes: " + found.error());
    // Created just when it is absent, so opening a state again on the same folder does not add a
    // second M21.
    if (!found.value()) {
        LookupCode c = LookupCodeLDAO::create();
        c.lookupTableId = table->lookupTableId;
        c.code = "M21";
        // at() throws when the list has too few slots, where plain indexing would run past its
        // end.
        c.valueAlphas.at(0) = "M21";
        c.valueAlphas.at(1) = "Purchase at 21%";
        c.valueNumerics.at(0) = c.valueNumerics.at(1) = 21;
        c.valueNumerics.at(3) = 1;
        c.valueNumerics.at(4) = 1;
        must(vat.save(c), "a purchase VAT code");
    }
    found = vat.getByCode(blank);
    // Unlike M21, this code has to exist already: without it there is nothing to blank, so its
    // absence is an error.
    if (!found.ok() || !found.value()) throw std::runtime_error(std::string("no VAT code ") + blank);
    // The whole stored record is taken, changed in two fields and saved again, so its id and other
    // values stay as they were.
    LookupCode code = std::move(*found.value());
    code.valueComment = std::string();
    // Slot 3 is 2 for this sale code and 1 for the purchase code above.
    code.valueNumerics.at(3) = 2;
    must(vat.save(code), "the VAT code without category");
    return code.id;
}

std::function<std::unique_ptr<QWidget>()> openVatList() {
    return []() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        storeVatCodes("12");
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(560, 760);
        GenListArguments args;
        args.tableName = "VAT";
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

std::function<std::unique_ptr<QWidget>()> openVatForm() {
    return []() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        // The returned id is that of the blanked record, so the form opens on the very code whose
        // category has to be suggested.
        const std::int64_t id = storeVatCodes("21");
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, 980);
        GenFormArguments args;
        args.objectId = id;
        args.tableName = "VAT";
        args.title = "Modify VAT";
        args.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

}  // namespace lookup_code_states

std::vector<ScreenState> lookupCodeStates() {
    using namespace lookup_code_states;
    // openVatList and openVatForm are called here but just return closures; the folder is touched
    // when a state is opened.
    return {
        {"vat_codes_list", "the VAT codes: sale codes with their Peppol category in green or missing in red, a "
                           "purchase code without the line",
         openVatList(), [](QWidget& w) { return waitForShownCards(w, 5); }},
        {"vat_form_suggestion", "a VAT sale code's form: the Peppol category suggested by its code, in green",
         openVatForm(), waitForShownForm},
    };
}

}  // namespace neska

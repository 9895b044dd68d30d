/*
 * Describes the pages where a folder chooses its document template, the template pick lists and
 * the label pages. Two general openers, one for forms and one for lists, take the folder type, the
 * page, the window size and a function that fills the folder. The small filling functions build on
 * each other: the variants with an invoice are for pages whose preview prints one. States with a
 * preview beside the cards wait for the cards first and then for the drawing.
 */
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QTest>
#include <QWidget>

#include "app/main/main_page.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "logic/layout/invoice_templates/invoice_templates.h"
#include "logic/services/settings/settings.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_label.h"
#include "store/dao_client/doc_ldao.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/layout_designer_control.h"

namespace neska {
namespace settings_states {
// The option pages' shared helpers (states_settings.cpp).
void must(const std::string& error, const char* what);
void openAs(const std::string& dbType, const std::function<void()>& store);
}  // namespace settings_states
namespace settings_layout_states {
// A stored print layout (states_settings_layout.cpp).
std::int64_t storeLayout(const std::string& code, const std::string& name, const std::string& description,
                         const std::string& kind, const std::string& layoutText);
}  // namespace settings_layout_states

namespace doc_preview_states {
// The document preview's invoice with three rows (states_doc_preview.cpp).
void pvStore(bool sizes);
}  // namespace doc_preview_states

namespace settings_templates_states {

using settings_states::must;

// Leaves out the copy that the layout list shows, so the pick list has two stored cards. Codes
// already in the folder are kept as they are.
void twoLayouts() {
    const std::string classic = InvoiceTemplates::getTemplate();
    settings_layout_states::storeLayout("STD_INVOICE", "Invoice", "The invoice of every journal", "PDF", classic);
    settings_layout_states::storeLayout("TICKET", "Counter ticket", "The till's receipt printer", "ESC/POS",
                                        DocLDAO::defaultReceiptLayout());
}

// The preview prints the folder's latest invoice.
void layoutsAndAnInvoice() {
    twoLayouts();
    // The argument only concerns the invoice's rows; the layouts do not depend on it, and both
    // must be stored before the window opens.
    doc_preview_states::pvStore(false);
}

// A light folder whose default is a built-in it edited and saved, as the pick list's form stores
// such an edit: a code and no name.
void anEditedDefault() {
    // Layout and setting are tied together by this code alone, so both must use the same string.
    const std::string code = "custom_layout_1734600000000";
    // With an empty name the pick has only the code to show, which is the case this state is there
    // for.
    settings_layout_states::storeLayout(code, "", "", "PDF", InvoiceTemplates::getTemplate());
    // The setting is saved after the layout, so it does not name a template that has yet to be
    // stored.
    must(Settings::save("STANDARD_LAYOUT_TEMPLATE", DynValue(code)), "the default template");
}

// The same, with the invoice the preview prints.
void anEditedDefaultAndAnInvoice() {
    anEditedDefault();
    doc_preview_states::pvStore(false);
}

// The label tables as a first visit of the page leaves them.
void labelDefaults() {
    // Calls the page's own default builders without showing the page, so the form that opens later
    // finds the tables already filled.
    auto page = std::make_shared<UiGenSettingsLabel>();
    // The second part of the returned pair is the error text; the first part is not needed here.
    must(page->_getDefaultLayout().second, "the default label layout");
    must(page->_getDefaultSettings().second, "the default page settings");
}

// Returns a function that opens a form page by table name. It keeps copies of the arguments, since
// it runs after this call has ended and after the caller's strings are gone.
std::function<std::unique_ptr<QWidget>()> openForm(std::string dbType, std::string tableName, std::string title,
                                                   int width, int height, std::function<void()> store) {
    return [=]() -> std::unique_ptr<QWidget> {
        // The folder is opened and filled before the window exists, so the page loads the stored
        // data at once.
        settings_states::openAs(dbType, store);
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(width, height);
        GenFormArguments args;
        args.tableName = tableName;
        // The title is translated when the page opens rather than when the list of states is
        // built, so it follows the language in force at that moment.
        args.title = TS::l(title);
        args.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

// The counterpart of openForm for list pages. It has no title to pass and pushes the list with
// pushNamed, where the form replaces the whole stack.
std::function<std::unique_ptr<QWidget>()> openList(std::string dbType, std::string tableName, int width, int height,
                                                   std::function<void()> store) {
    return [=]() -> std::unique_ptr<QWidget> {
        settings_states::openAs(dbType, store);
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(width, height);
        GenListArguments args;
        args.tableName = tableName;
        // A refused page throws, so the caller does not wait for cards that cannot come.
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

// The cards, then the preview beside them: the page or the designer.
std::string waitForCardsAndPreview(QWidget& window, int minCards) {
    if (std::string e = waitForShownCards(window, minCards, true); !e.empty()) return e;
    // The preview gets up to 200 rounds of 25 ms, about 5 seconds on top of the time the cards
    // took. A drawn page or a designer ends the wait, and the control alone is not enough because
    // it exists before its content.
    for (int i = 0; i < 200; ++i) {
        auto* face = window.findChild<LayoutDesignerControl*>();
        if (face && (face->readOnlyPage() || face->designer())) return "";
        QTest::qWait(25);
    }
    return "the preview was not drawn";
}

}  // namespace settings_templates_states

std::vector<ScreenState> settingsTemplatesStates() {
    using namespace settings_templates_states;
    // The card counts follow from the filling: one edited layout and three built-ins make 4, two
    // stored layouts and six built-ins make 8, and the phone list has the three built-ins alone. A
    // layout added to a filling function, or a built-in added to the program, changes them. The
    // states given {} need nothing stored beyond what the opener sets up.
    return {
        {"settings-standard-layout",
         "the layout of the documents in a local-only folder: the template pick showing the first built-in "
         "template, the preview and logo buttons, the three row options switched on and the Save button",
         openForm("local-only", "SettingsStandardLayout", "3125^Layout settings", 1000, 600, {}), waitForShownForm},
        {"settings-standard-layout-own",
         "the layout of the documents in a local-only folder whose default is its own edit of a built-in "
         "template: the pick shows the stored layout's code",
         openForm("local-only", "SettingsStandardLayout", "3125^Layout settings", 1000, 600, &anEditedDefault),
         waitForShownForm},
        {"template-pick-light",
         "the templates of a local-only folder 1200 wide: its edited layout, then the three built-ins tagged "
         "Standard, and beside the first card its preview with a field for the address of each picture",
         openList("local-only", "AllInvoiceTemplatesLookup", 1200, 900, &anEditedDefaultAndAnInvoice),
         [](QWidget& w) { return waitForCardsAndPreview(w, 4); }},
        {"template-pick-1200",
         "all templates of a cloud folder 1200 wide: two stored layouts (the standard one tagged, the ticket "
         "printer with the PDF icon), the six built-ins tagged Standard, and the first card's preview beside",
         openList("logistics", "AllInvoiceTemplatesLookup", 1200, 900, &layoutsAndAnInvoice),
         [](QWidget& w) { return waitForCardsAndPreview(w, 8); }},
        {"template-pick-phone",
         "the built-in templates of a local-only folder on a phone: no preview beside, a Preview button on each card",
         openList("local-only", "InvoiceTemplatesLookup", 400, 800, {}), [](QWidget& w) { return waitForShownCards(w, 3); }},
        {"settings-label",
         "the label settings on the second visit: the default label layout and its text, the field pick, the page "
         "setting 3 x 8 and the first of its sizes",
         openForm("local-only", "SettingsLabel", "669^Settings / Labels", 1000, 1000, &labelDefaults), waitForShownForm},
        {"label-fields",
         "the fields a label may hold: the barcode fields, then the item fields, each code in bold over its name",
         openList("local-only", "SettingsLabelFields", 820, 900, {}), [](QWidget& w) { return waitForShownCards(w, 10); }},
    };
}

}  // namespace neska

/*
 * Fills a folder with print layouts and opens the layout list, the form of a stored layout or the
 * form of a built-in template. The openers return functions that do the work when called: first
 * the folder is filled, then the main window is made and sent to its page. The list and the forms
 * share one set of stored layouts, which is keyed by code, so filling the same folder again finds
 * the earlier rows.
 */
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QTest>
#include <QWidget>

#include "app/main/main_page.h"
#include "base/services/shared_pref.h"
#include "logic/layout/invoice_templates/invoice_templates.h"
#include "model/om_api/lookup_code.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/layout_designer_control.h"

namespace neska {
namespace settings_states {
// The option pages' shared helpers (states_settings.cpp).
void must(const std::string& error, const char* what);
void openAs(const std::string& dbType, const std::function<void()>& store);
}  // namespace settings_states
namespace doc_preview_states {
// The document preview's invoice with three rows (states_doc_preview.cpp).
void pvStore(bool sizes);
}  // namespace doc_preview_states

namespace settings_layout_states {

using settings_states::must;

// Returns the id of the layout with this code and creates it only if the lookup finds none. For an
// existing code the other arguments are ignored: a changed name or text does not reach a row that
// is already stored.
std::int64_t storeLayout(const std::string& code, const std::string& name, const std::string& description,
                         const std::string& kind, const std::string& layoutText) {
    SettingsLayoutStore store;
    // A failed lookup is treated like a missing code and goes on to create the layout.
    if (Result<std::optional<LookupCode>> same = store.dao().getByCode(code); same.ok() && same.value())
        return same.value()->id;
    LookupCode c = LookupCodeLDAO::create();
    // Six entries make indexes 0 to 5 valid for the writes below. Index 3 is not set here, and
    // index 5 only for a ticket printer.
    c.valueAlphas.resize(6);
    c.code = code;
    // The code is kept twice, as the record's own code and as its first text value; both must stay
    // equal.
    c.valueAlphas[0] = code;
    c.valueAlphas[1] = name;
    c.valueAlphas[2] = description;
    c.valueAlphas[4] = kind;
    if (kind == "ESC/POS") {
        c.valueAlphas[5] = "192.168.1.50";
        // Sized to five although four values follow, so index 4 exists but is not set here.
        c.valueNumerics.resize(5);
        c.valueNumerics[0] = 9100;
        c.valueNumerics[1] = 5;
        c.valueNumerics[2] = 42;
        c.valueNumerics[3] = 1;
    }
    c.valueComment = layoutText;
    // The id is returned from the same record after the save, and a failed save throws before an
    // id can be handed out.
    must(store.save(c), "a layout");
    return c.id;
}

// Three layouts of the user's beside the built-ins: a standard one, a ticket printer, a copy. The
// developer menu opens the layouts.
void threeLayouts() {
    must(SharedPref::set("isDeveloperMode", "true"), "the developer mode");
    // Both PDF layouts share this text, so they differ in code, name and description only.
    const std::string classic = InvoiceTemplates::getTemplate();
    storeLayout("STD_INVOICE", "Invoice", "The invoice of every journal", "PDF", classic);
    storeLayout("TICKET", "Counter ticket", "The till's receipt printer", "ESC/POS", DocLDAO::defaultReceiptLayout());
    storeLayout("INVOICE_2", "Invoice 2", "", "PDF", classic);
}

// Calling this opens nothing; the returned function does. The folder is filled before the window
// is made, so the list finds the three layouts when it loads.
std::function<std::unique_ptr<QWidget>()> openLayouts() {
    return []() -> std::unique_ptr<QWidget> {
        settings_states::openAs("logistics", &threeLayouts);
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, 820);
        GenListArguments args;
        args.tableName = "SettingsLayout";
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

// Opens a stored layout by its code. The id is not known beforehand, so it is looked up while the
// folder is being filled. The returned function holds its own copy of the code because it outlives
// this call.
std::function<std::unique_ptr<QWidget>()> openLayout(std::string code, int height) {
    return [code, height]() -> std::unique_ptr<QWidget> {
        std::int64_t id = 0;
        // The inner function may refer to id and code because both live until the outer one
        // returns. The id must be set before openAs returns, as the form's arguments read it
        // below.
        settings_states::openAs("local-only", [&id, &code] {
            threeLayouts();
            Result<std::optional<LookupCode>> found = SettingsLayoutStore().dao().getByCode(code);
            // A failed lookup and an unknown code end in the same error, so the form is not opened
            // with the id 0.
            if (!found.ok() || !found.value()) throw std::runtime_error("no layout " + code);
            id = found.value()->id;
        });
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, height);
        GenFormArguments args;
        args.objectId = id;
        args.tableName = "SettingsLayout";
        args.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

// Unlike a stored layout, the built-in template needs no lookup: its object id comes from
// templateId(0). The invoice is stored as well because the form's preview prints it.
std::function<std::unique_ptr<QWidget>()> openTemplate() {
    return []() -> std::unique_ptr<QWidget> {
        settings_states::openAs("local-only", [] {
            threeLayouts();
            doc_preview_states::pvStore(false);
        });
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, 1000);
        GenFormArguments args;
        args.objectId = SettingsLayoutStore::templateId(0);
        args.tableName = "SettingsLayout";
        args.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

// The form, then its preview: the page or the designer.
std::string waitForPreview(QWidget& window) {
    // An error of the form is returned at once, without spending the preview's own waiting time.
    if (std::string e = waitForShownForm(window); !e.empty()) return e;
    // Up to 200 rounds of 25 ms give the preview about 5 seconds. The control is searched again in
    // each round because it may not exist yet, and qWait keeps events running so that the drawing
    // can go on.
    for (int i = 0; i < 200; ++i) {
        auto* face = window.findChild<LayoutDesignerControl*>();
        if (face && (face->readOnlyPage() || face->designer())) return "";
        QTest::qWait(25);
    }
    return "the preview was not drawn";
}

}  // namespace settings_layout_states

std::vector<ScreenState> settingsLayoutStates() {
    using namespace settings_layout_states;
    // The list waits for nine cards: the three stored layouts and the six built-in templates. A
    // layout added to threeLayouts raises that number.
    return {
        {"settings-layouts",
         "the print layouts of a cloud folder: a standard invoice tagged Standard, a copy, a ticket printer with "
         "its receipt icon, then the six built-in templates, each tagged Standard",
         openLayouts(), [](QWidget& w) { return waitForShownCards(w, 9); }},
        {"settings-layout-pdf",
         "the form of a PDF layout: code, name, description, the kind PDF, the template pick and the Design button",
         openLayout("STD_INVOICE", 640), waitForShownForm},
        {"settings-layout-escpos",
         "the form of a ticket-printer layout: the printer's address, port, timeout, width and copies, the receipt "
         "layout text read-only under its switch, and the field pick",
         openLayout("TICKET", 1000), waitForShownForm},
        {"settings-layout-template",
         "a built-in template's form: the read-only preview, the first page of its PDF printed with the folder's "
         "latest invoice, with the PDF and Full Screen buttons",
         openTemplate(), waitForPreview},
    };
}

}  // namespace neska

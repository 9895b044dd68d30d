/*
 * Builds the pictured states of the layout designer, its JSON and text editors and the plug-in
 * screens. layoutFormsStates pairs a name and a description with an opener and a wait function.
 * Calling lfList or lfForm while the entries are made opens nothing: both return closures, and the
 * folder is opened and the window built when such a closure runs. Inside it the order matters:
 * openAs gets the storing callback, the system user is set if asked for, then the main page is
 * created and the route shown. A route that cannot be shown ends in an exception.
 */
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QWidget>

#include "app/main/main_page.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "base/tools/dyn_value.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/user.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "screens/ui_gen/layout_forms/ui_gen_layout_forms.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace settings_states {
// Both signatures have to match their definitions exactly, as a difference would show up no
// earlier than at link time.
void must(const std::string& error, const char* what);
void openAs(const std::string& dbType, const std::function<void()>& store);
}  // namespace settings_states

namespace layout_forms_states {

using settings_states::must;

// A layout of the default template, or of that text.
std::int64_t lfStore(const std::string& code, const std::string& name, const std::string& text = "") {
    SettingsLayoutStore store;
    // Storing goes by code: a layout that already exists gives back its id, and the name and text
    // of this call are then ignored.
    if (Result<std::optional<LookupCode>> same = store.dao().getByCode(code); same.ok() && same.value())
        return same.value()->id;
    LookupCode c = LookupCodeLDAO::create();
    // Slots 0, 1 and 4 are written below, so the list needs at least five entries before it is
    // indexed.
    c.valueAlphas.resize(6);
    c.code = code;
    c.valueAlphas[0] = code;
    c.valueAlphas[1] = name;
    c.valueAlphas[4] = SettingsLayoutStore::kPdf;
    c.valueComment = text.empty() ? LayoutDesignerForm::starterTemplate() : text;
    must(store.save(c), "a layout");
    // The id is read from c after the save; lfForm uses it as the form's object id.
    return c.id;
}

// The plug-in screens need the plug-in right, which the system user holds.
void lfAsSystem() {
    User system;
    system.userId = "SYSTEM";
    // Replaces the session's user for whatever is built next, which is why the openers call this
    // after opening the folder and before creating the window.
    SessionService::setUser(system);
}

// The first layout has an empty name, which leaves its code as the text to show. The list state
// waits for exactly these three cards, so a layout added here changes that number too.
void lfLayouts() {
    must(SharedPref::set("isDeveloperMode", "true"), "the developer mode");
    lfStore("custom_layout_1700000000000", "");
    lfStore("SHOP_INVOICE", "Shop invoice");
    lfStore("WORKSHOP", "Workshop order");
}

std::function<std::unique_ptr<QWidget>()> lfList(std::string tableName, bool system = false) {
    // Captured by value, because the closure runs after lfList has returned and its parameters are
    // gone.
    return [tableName, system]() -> std::unique_ptr<QWidget> {
        settings_states::openAs("logistics", &lfLayouts);
        if (system) lfAsSystem();
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, 700);
        GenListArguments args;
        args.tableName = tableName;
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

// The form on a stored layout: "SHOP_INVOICE", or "BROKEN" holding storedText when one is given.
std::function<std::unique_ptr<QWidget>()> lfForm(std::string tableName, std::string title, bool stored,
                                                 std::optional<GenArgs> args, int height, bool system = false,
                                                 std::string storedText = "") {
    return [=]() -> std::unique_ptr<QWidget> {
        std::int64_t id = 0;
        // The callback writes id and reads storedText by reference, and id is used right after the
        // call, so openAs has to run the callback before it returns.
        settings_states::openAs("local-only", [&id, stored, &storedText] {
            lfLayouts();
            // With stored true and no text, lfLayouts has just stored SHOP_INVOICE, so lfStore
            // finds it and returns its id. With a text, BROKEN is added as a fourth layout. With
            // stored false, id stays 0 and the form takes its content from args.
            if (stored)
                id = storedText.empty() ? lfStore("SHOP_INVOICE", "Shop invoice") : lfStore("BROKEN", "Broken", storedText);
        });
        if (system) lfAsSystem();
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, height);
        GenFormArguments form;
        form.objectId = id;
        form.tableName = tableName;
        form.title = title;
        form.getArgs = args;
        form.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", form})) throw std::runtime_error("no form page");
        return window;
    };
}

}  // namespace layout_forms_states

std::vector<ScreenState> layoutFormsStates() {
    using namespace layout_forms_states;
    // Adjacent literals join into one string, a JSON array of two registrations; the line breaks
    // are part of the text shown.
    const std::string memo =
        "[\n  {\"event\": \"validate\", \"tableName\": \"Item\", \"methodName\": \"checkItem\", \"isActive\": true},\n"
        "  {\"event\": \"ListForm\", \"tableName\": \"MyList\", \"className\": \"MyList\", \"isActive\": true}\n]";
    // The text of the unreadable layout starts with a line that is no JSON and lacks its closing
    // brace, so it cannot be parsed. The JSON, text and plug-in views open no stored record: their
    // content travels in GenArgs under the keys json, currentTextContent and jsonContent.
    return {
        {"layout-designer-list",
         "the developer menu's layout list: three layouts of the folder, the made one shown by its code, each a "
         "custom layout",
         lfList(GenListForms::layoutDesignerForm), [](QWidget& w) { return waitForShownCards(w, 3); }},
        {"layout-designer-form", "a stored layout in the designer, on the default invoice template",
         lfForm(GenListForms::layoutDesignerForm, "Layout Designer - SHOP_INVOICE", true, std::nullopt, 900),
         waitForShownForm},
        {"layout-designer-form-unreadable",
         "a stored layout that is no JSON in the designer: why it cannot be read, in place of the panels",
         lfForm(GenListForms::layoutDesignerForm, "Layout Designer - BROKEN", true, std::nullopt, 900, false,
                "define page = A4\n{\"type\": \"text\", \"text\": \"Hello\""),
         waitForShownForm},
        {"layout-json-editor", "the JSON editor on a layout's template, in a fixed font, with its Save",
         lfForm(GenListForms::layoutJsonEditorForm, "Layout JSON", false,
                GenArgs{{"json", DynValue(LayoutDesignerForm::starterTemplate())}}, 800),
         waitForShownForm},
        {"layout-text-content-editor", "the text of one element with the label-field pick and Cancel and Save",
         lfForm(GenListForms::textContentEditorForm, "Edit Text Content", false,
                GenArgs{{"currentTextContent", DynValue(std::string("{{T.name}}\n{{T.addrStreet}}"))}}, 700),
         waitForShownForm},
        {"plugin-screen-list", "the registered screens to pick from, with their table names",
         lfList(GenListForms::genListForms, true), [](QWidget& w) { return waitForShownCards(w, 5); }},
        {"plugin-json-view", "a plug-in's registrations shown as text, without a save",
         lfForm("JsonView", "Plugin JSON", false, GenArgs{{"jsonContent", DynValue(memo)}}, 600, true), waitForShownForm},
    };
}

}  // namespace neska

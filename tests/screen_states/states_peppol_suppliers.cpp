/*
 * Builds the screen states of the Peppol supplier list and of the action folder list. For the
 * suppliers, two local servers stand in for the network: one hands out credentials, the other
 * answers as the access point with suppliers set beforehand. Opening points the session at them
 * and shows the list, and driving presses Refresh, which brings the suppliers in. The action
 * folders need no server: their records are saved straight into the demo folder before the list
 * opens.
 */
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "logic/services/settings/settings_company.h"
#include "model/om_api/action_folder.h"
#include "screen_state.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/action_folder_ldao.h"
#include "support/access_point_server.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"

namespace neska {
namespace peppol_supplier_states {

using Json = nlohmann::ordered_json;

// Turns a returned error text into an exception and lets an empty one pass; what names the step
// that failed.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// The local access point and the maker's server that hands out its credentials to the workers,
// made once and kept for the rest of the run: a Refresh's worker may still ask them.
struct Servers {
    // Must stay declared before accessPoint, which is built from its path: members are constructed
    // in the order of their declaration.
    test::TempDir caFolder;
    test::AccessPointServer accessPoint{caFolder.str()};
    test::LocalHttpServer maker;
    Servers() {
        // The handler is set before the server starts. It captures this, so the object must stay
        // at its address while the server runs, and it asks the access point for the credentials
        // at each request, by the type in the query.
        maker.get("/zavivi", [this](const httplib::Request& req, httplib::Response& res) {
            res.set_content(accessPoint.credentialsJson(req.get_param_value("type")), "application/json");
        });
        maker.start();
        accessPoint.start();
    }
};

// The first call starts both servers, later calls return the same pair. The object is never
// deleted, so no destructor stops the servers at exit while a worker may still be calling them.
Servers& servers() {
    static Servers* kept = new Servers();
    return *kept;
}

// Returns one supplier as JSON text. The enterprise number is the VAT number without its two
// country letters, BE0123456749 giving 0123456749, so vat needs at least two characters or substr
// throws.
std::string supplierData(const std::string& id, const std::string& vat, const std::string& name,
                         const std::string& status, bool receiver, const std::string& iban) {
    // Made an array from the start, so that a supplier without an IBAN gets an empty list and not
    // null.
    Json ibans = Json::array();
    if (!iban.empty()) ibans.push_back({{"id", id + "-iban-1"}, {"value", iban}});
    // Braced pairs that begin with a string become JSON objects; the names go through Json::array
    // so that a list of one element remains a list.
    Json data{{"id", id},
              {"type", "supplier"},
              {"attributes",
               {{"enterpriseIdentification", {{"enterpriseNumber", vat.substr(2)}, {"vatNumber", vat}}},
                {"ibans", ibans},
                {"names", Json::array({{{"id", id + "-name-1"}, {"value", name}}})},
                {"city", "Gent"},
                {"country", "Belgium"},
                {"email", "invoices@" + id + ".test"},
                {"street", "Veldstraat"},
                {"streetNumber", "12"},
                {"zip", "9000"},
                {"peppolReceiver", receiver},
                {"onboardingStatus", status},
                {"createdAt", "2026-03-01T09:15:07.000Z"}}}};
    return data.dump();
}

// The demo folder in the integration environment, the access point knowing four suppliers, one
// of them offboarded; the supplier list open on them, not yet refreshed.
std::function<std::unique_ptr<QWidget>()> suppliersOpen(int width) {
    // The work runs when the state opens, with the width captured by value, so both supplier
    // states prepare the folder and the servers' data for themselves.
    return [width]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        Servers& s = servers();
        // The servers are already running here, as servers() starts them before it returns. The
        // address is set before the list opens, so its requests go to the local server.
        SessionService::setBaseUrl(s.maker.baseUrl());
        must(FolderHooks::saveSettingIsolate(SettingsCompany::keyPeppolEnvironment(), DynValue(std::string("integration"))),
             "the Peppol environment");
        // The id is given twice, as the key and inside the data, and both must match.
        s.accessPoint.setSupplierData("sup-1", supplierData("sup-1", "BE0123456749", "Atelier Peeters", "ONBOARDED", true,
                                                            "BE68539007547034"));
        s.accessPoint.setSupplierData("sup-2", supplierData("sup-2", "BE0456789123", "Boulangerie Martin", "OFFBOARDED",
                                                            false, "BE71096123456769"));
        s.accessPoint.setSupplierData("sup-3", supplierData("sup-3", "BE0478123456", "Garage Dupont", "ONBOARDED", true,
                                                            "BE62510007547061"));
        // Covers the sparse case: a foreign VAT number, a status other than the two above, and no
        // IBAN, which gives an empty list.
        s.accessPoint.setSupplierData("sup-4", supplierData("sup-4", "NL123456789B01", "Fleurs Janssens", "CREATED", false,
                                                            ""));
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(width, 760);
        GenListArguments args;
        args.tableName = GenListForms::peppolSupplier;
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

// Presses Refresh and waits for the four cards (and the preview of the first, when wide).
std::function<std::string(QWidget&)> suppliersRefresh(bool preview) {
    return [preview](QWidget& window) -> std::string {
        if (std::string e = waitForShownCards(window, 1); !e.empty()) return e;
        Button* refresh = nullptr;
        // Searches again at each poll until a visible button with this exact text exists; hidden
        // ones are passed over. The text is the English label, so the state relies on the
        // interface being in English.
        if (!QTest::qWaitFor([&] {
                for (Button* b : window.findChildren<Button*>())
                    if (b->text() == "Refresh" && b->isVisible()) refresh = b;
                return refresh != nullptr;
            }, 3000))
            return "no Refresh button";
        // A refused press is reported at once, instead of showing up later as a wait for cards
        // that runs out.
        if (!refresh->press()) return "the Refresh press was ignored";
        // Four is the number of suppliers set in suppliersOpen; a supplier added there has to be
        // counted here too.
        return waitForShownCards(window, 4, preview);
    };
}

// Creating a folder can fail, so the result is checked before its value is taken. The id, text and
// status then overwrite what create filled in, and an empty status is allowed.
ActionFolder storeFolder(const std::string& key, const std::string& text1, const std::string& status) {
    Result<ActionFolder> made = ActionFolderLDAO::create();
    if (!made.ok()) throw std::runtime_error("a new folder: " + made.error());
    ActionFolder f = made.value();
    f.actionFolderId = key;
    f.text1 = text1;
    f.status = status;
    must(ActionFolderLDAO::justSaveSync(f), "an action folder");
    return f;
}

// Folders of every status, and one without.
std::unique_ptr<QWidget> actionFoldersOpen() {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    storeFolder("F1", "Renovation Atelier Peeters", "TODO");
    storeFolder("F2", "Bakery oven replacement", "WAIT");
    storeFolder("F3", "Garage Dupont fleet", "OK");
    storeFolder("F4", "Florist shop fitting", "KO");
    // The two special cases: F5 has no status and so shows no badge, while HOLD on F6 is the
    // unknown status shown in grey.
    storeFolder("F5", "General follow-up", "");
    storeFolder("F6", "Old import", "HOLD");
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(560, 620);
    GenListArguments args;
    args.tableName = GenListForms::actionFolder;
    if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
    return window;
}

}  // namespace peppol_supplier_states

// The width and the flag belong together: at 560 the list stands alone, so the wait must not ask
// for a preview, while at 1200 it must. The count of 6 matches the folders saved in
// actionFoldersOpen.
std::vector<ScreenState> peppolSupplierStates() {
    using namespace peppol_supplier_states;
    return {
        {"peppol-suppliers", "the Peppol suppliers after Refresh from the local access point: one grey offboarded "
                             "card, receivers marked",
         suppliersOpen(560), suppliersRefresh(false)},
        {"peppol-supplier-preview", "the same list 1200 wide with the preview of its first supplier, the VAT number "
                                    "to retype and Unregister",
         suppliersOpen(1200), suppliersRefresh(true)},
        {"action-folders", "the action folders with their status badges: to do, waiting, done, aborted, an unknown "
                           "status in grey, none without",
         actionFoldersOpen, [](QWidget& w) { return waitForShownCards(w, 6); }},
    };
}

}  // namespace neska

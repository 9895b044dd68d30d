/*
 * Pictures the dashboard with figures, during a computation, as a welcome page and while a first
 * import runs. Each state hands dashboardOpen a function that prepares the folder: openFolder sets
 * the kind of database, and withFigures adds options, documents and saved statistics. The window
 * is created after that preparation and after the cache is cleared, so the page reads what was
 * just stored. The figures are written directly with saveStat, so the picture does not depend on
 * computing them from the three stored invoices.
 */
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "logic/services/settings/settings_company.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/dashboard/stat_dash_board.h"
#include "screens/ui_gen/dashboard/ui_gen_dashboard.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace dashboard_states {

// An empty string means success; anything else is thrown, with `what` naming the step that failed.
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// Invoices in 2024, 2025 and 2026, and a delivery journal so that its card is shown.
void storeDocuments() {
    // VF must be among these journals, since the invoices below refer to it by code.
    for (const auto& [code, type] : {std::pair{"VF", "CI"}, std::pair{"BL", "CD"}}) {
        Result<Journal> made = JournalLDAO::create();
        if (!made.ok()) throw std::runtime_error(made.error());
        Journal j = std::move(made).value();
        j.journalId = code;
        j.type = type;
        j.names = {code, code};
        must(JournalLDAO::justSaveSync(j), "a journal");
    }
    int n = 0;
    for (int year : {2024, 2025, 2026}) {
        Doc d;
        // Raised here and reused below, so the invoice of 2024 is DB1 with number 1 and that of
        // 2026 is DB3 with number 3.
        d.docId = "DB" + std::to_string(++n);
        d.sysUId = "uid-states-dash-" + std::to_string(n);
        d.journalId = "VF";
        d.journalType = "CI";
        d.number = n;
        d.date = DateTime::local(year, 3, 4, 10, 0);
        must(DocLDAO::justSaveSync(d), "an invoice");
    }
}

// Three years whose months reach tens of thousands: the chart is drawn in thousands.
StatDashBoard threeYears() {
    StatDashBoard s(2024, 2026);
    s.titleRows = {"2024", "2025", "2026"};
    s.titleCols = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A base amount per month for each year, scaled in the loop by a factor that rises from 0.8 in
    // January to 1.24 in December.
    const double monthly[3] = {9500, 11200, 12800};
    for (int y = 0; y < 3; ++y) {
        std::vector<double> row;
        double total = 0;
        // Each cell is the running total, not the month's own amount. For 2024, January is 9500 *
        // 0.8 = 7600, and February adds 9500 * 0.84 = 7980 to reach 15580. The twelve factors add
        // up to 12.24, so the year ends at 116280.
        for (int m = 0; m < 12; ++m) row.push_back(total += monthly[y] * (0.8 + 0.04 * m));
        s.array.push_back(row);
        // As the row is cumulative, its last cell is the whole year's turnover.
        s.listTO.push_back(row.back());
        // Index 1 is the total at the end of February: 15580 for 2024, 18368 for 2025 and 20992
        // for 2026.
        s.listYTD.push_back(row[1]);
    }
    // One card of each kind in sight: being computed, with figures, with none.
    s.computingToDeliver = true;
    s.countToInvoice = 3;
    s.amountToInvoice = 1845.5;
    s.countToSendToPeppol = 0;
    s.countRejectedByPeppol = 2;
    s.countToCheckPeppol = 1;
    s.stockLowerMin = 4;
    s.dateLastCompute = DateTime::local(2026, 12, 1, 9, 15);
    return s;
}

// Must come before any other preparation, because the settings and documents belong to the open
// folder. The type given here decides which page is shown: figures or a welcome page for
// "local-only", the Peppol welcome for "peppol", the waiting text for "logistics".
void openFolder(const std::string& dbType) {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    std::optional<CloudDbAccess> access = SessionService::apiParam().cloudDbAccess;
    if (!access) throw std::runtime_error("no folder is open");
    // Changes a copy of the session's access, which takes effect once it is set back on the next
    // line.
    access->dbType = dbType;
    SessionService::setCloudDbAccess(access);
    must(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(std::int64_t{1})), "no export");
}

std::function<std::unique_ptr<QWidget>()> dashboardOpen(int width, int height, std::function<void()> prepare) {
    return [width, height, prepare]() -> std::unique_ptr<QWidget> {
        // Runs before the window exists, as it opens the folder that the title's translation and
        // the page rely on.
        prepare();
        // Cleared between the preparation and the page, so that values cached by an earlier state
        // or during the preparation are not shown.
        CacheService::clear();
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(width, height);
        GenFormArguments args;
        args.tableName = "Dashboard";
        args.title = TS::l("416^Dashboard");
        args.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

// The statistics are saved last, after the options and documents they are shown with.
void withFigures(const StatDashBoard& s) {
    openFolder("local-only");
    must(Use::saveSync("ORDER", true), "the order option");
    must(Use::saveSync("STOCK", true), "the stock option");
    must(FolderHooks::saveSettingIsolate(SettingsCompany::keyPeppolEnvironment(), DynValue(std::string("integration"))),
         "the Peppol environment");
    storeDocuments();
    must(UiGenDashboard::saveStat(s), "the figures");
}

}  // namespace dashboard_states

std::vector<ScreenState> dashboardStates() {
    using namespace dashboard_states;
    // Wraps the shared wait in the one-argument form that a state takes; the states of this table
    // have nothing to type or click.
    const auto shown = [](QWidget& w) { return waitForShownForm(w); };
    return {
        {"dashboard", "the dashboard of three years: turnover table, chart in thousands, cards with a check, a "
                      "warning and the calculator, the Peppol test text",
         dashboardOpen(1000, 1000, [] { withFigures(threeYears()); }), shown},
        {"dashboard-peppol-receiver",
         "the same dashboard of a company registered as a Peppol receiver: the import of received documents "
         "under the Peppol text",
         dashboardOpen(1000, 1000,
                       [] {
                           withFigures(threeYears());
                           // Saved after withFigures, since that call opens the folder, yet still
                           // within the preparation and so ahead of the cache being cleared.
                           must(FolderHooks::saveSettingIsolate(SettingsCompany::keyPeppolReceiver(), DynValue(true)),
                                "the Peppol receiver");
                       }),
         shown},
        {"dashboard-599", "the same dashboard in a window 599 wide: the last two years only",
         dashboardOpen(599, 1000, [] { withFigures(threeYears()); }), shown},
        {"dashboard-computing", "a computation just started: every card on the calculator, empty cells",
         dashboardOpen(1000, 900,
                       [] {
                           StatDashBoard s(2024, 2026);
                           // Marks the empty statistics as being computed before they are saved;
                           // no titles or rows are filled in, hence the empty cells.
                           s.computing();
                           withFigures(s);
                       }),
         shown},
        {"dashboard-welcome-local", "an empty local-only folder: the welcome page, its six steps and guides",
         dashboardOpen(1000, 900, [] { openFolder("local-only"); }), shown},
        {"dashboard-welcome-dbf", "an empty DBF-bridged folder: the Peppol welcome page and its five steps",
         dashboardOpen(1000, 900, [] { openFolder("peppol"); }), shown},
        {"dashboard-waiting", "a cloud folder during its first import: the waiting text",
         dashboardOpen(1000, 500,
                       [] {
                           // The import flag is saved after the folder is opened, so that it lands
                           // in that folder's settings.
                           openFolder("logistics");
                           must(FolderHooks::saveSettingIsolate("is_initial_import_pay", DynValue(true)),
                                "the first import");
                       }),
         shown},
    };
}

}  // namespace neska

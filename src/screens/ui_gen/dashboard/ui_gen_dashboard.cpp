/*
 * Builds the dashboard screen and keeps its figures current. genFormGetControls picks one of three
 * faces: first steps for a folder without documents, a waiting text during the initial import, or
 * the figures laid out by _buildDashBoard. The add methods create controls with fixed names from
 * stat; the update methods find them again by those names and change only what differs. A timer
 * calls tick, which rereads stat and answers with a command string: nothing, update the controls,
 * or refresh all. Control callbacks hold the screen by weak pointer and answer an empty text once
 * it is gone.
 */
#include "screens/ui_gen/dashboard/ui_gen_dashboard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/date_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "logic/services/settings_service.h"
#include "logic/services/sync_service_import.h"
#include "logic/services/use.h"
#include "screens/simple_form_generator/chart_data.h"
#include "screens/simple_form_generator/chart_map.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/simple_form_generator/gen_value.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/doc/ui_gen_doc_select.h"
#include "screens/ui_gen/field/field.h"
#include "screens/simple_form_generator/menu_frame.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu/ui_menu_tools.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

constexpr ArgbColor kDashBlack = 0xFF000000;
constexpr ArgbColor kDashLightGrey = 0xFFF3F3F3;
constexpr ArgbColor kDashBlue = 0xFF1E88E5;
constexpr ArgbColor kDashRed = 0xFFE53935;
constexpr ArgbColor kDashGreen = 0xFF43A047;
constexpr ArgbColor kDashYellow = 0xFFFDD835;
constexpr ArgbColor kDashPurple = 0xFF8E24AA;
constexpr ArgbColor kDashOrange = 0xFFFB8C00;

// The three names must stay different: _updateCard compares the icon shown with the icon wanted by
// name alone, not by colour.
constexpr const char* kDashIconComputing = "calculate";
constexpr const char* kDashIconNone = "check_circle";
constexpr const char* kDashIconSome = "warning";

// Guards both the web opener and the guide addresses below. The three are function-local statics,
// so each is made on first use, whatever the order in which other static objects start.
std::mutex& dashHooksMutex() {
    static std::mutex m;
    return m;
}
UiGenDashboard::WebOpener& dashWebOpener() {
    static UiGenDashboard::WebOpener opener;
    return opener;
}
UiGenDashboard::GuideAddresses& dashGuides() {
    static UiGenDashboard::GuideAddresses addresses;
    return addresses;
}

// A setting that cannot be read is logged and answered as an empty text, so the dashboard is still
// built. The callers give the empty text a meaning: the base currency, or an undefined Peppol
// environment.
std::string dashCompanySetting(const std::string& key) {
    try {
        const DynValue v = Settings::get(key, true);
        return v.isString() ? v.asString() : StringTools::dynamicToString(v);
    } catch (const std::exception& e) {
        LogService::error("Dashboard: setting " + key + ": " + e.what());
    }
    return "";
}

// An option that cannot be read counts as off: its card or section is left out and the rest of the
// screen still appears.
bool dashUseOption(const std::string& option) {
    try {
        return Use::get(option);
    } catch (const std::exception& e) {
        LogService::error("Dashboard: option " + option + ": " + e.what());
    }
    return false;
}

// Decides whether the card of deliveries to invoice is shown. A failed query is logged and hides
// the card, just as an empty list of CD journals does.
bool dashHasDeliveryJournal() {
    Result<std::vector<Journal>> journals = JournalLDAO::getJournalsOfTypesSync({"CD"});
    if (!journals.ok()) {
        LogService::error("Dashboard: journals: " + journals.error());
        return false;
    }
    return !journals.value().empty();
}

// Empty for a null control as well as for a value that is not a text, so callers can compare
// without checking first.
std::string dashTextOf(const GenControlPtr& c) {
    return c && c->value.is<std::string>() ? c->value.get<std::string>() : std::string();
}

// Sets value and previousValue together, so that a figure written by the program leaves no
// difference between them as an edit would.
void dashSetText(const GenControlPtr& c, const std::string& text) {
    c->value = text;
    c->previousValue = text;
}

// Which card shows which figures.
struct DashCard {
    const char* name;
    std::int64_t id;
};
// These names tie several places together: the control name given to _addTextCard, the branches of
// _updateCard and the way back from a tapped id in cardTapped. A card missing here is never
// refreshed by updateCards and cannot be opened.
constexpr DashCard kDashCards[] = {
    {"toDeliver", UiGenDashboard::kCardToDeliver},
    {"toInvoice", UiGenDashboard::kCardToInvoice},
    {"toSendToPeppol", UiGenDashboard::kCardToSendToPeppol},
    {"toCheckPeppol", UiGenDashboard::kCardToCheckPeppol},
    {"rejectedByPeppol", UiGenDashboard::kCardRejectedByPeppol},
    {"stockLowerMin", UiGenDashboard::kCardStockLowerMin},
    {"futureStockLowerZero", UiGenDashboard::kCardFutureStockLowerZero},
    {"futureStockLowerMin", UiGenDashboard::kCardFutureStockLowerMin},
};

// The chart's rows: in thousands once the largest value reaches 10,000.
std::vector<std::vector<double>> dashScaledRows(const std::vector<std::vector<double>>& rows) {
    // Starts at 0, so only positive values decide on the scale: rows whose largest value is 9,999
    // stay as they are, while a largest value of 12,500 divides every row by 1000 and is drawn as
    // 12.5.
    double largest = 0;
    for (const auto& row : rows)
        for (double v : row) largest = std::max(largest, v);
    if (largest < 10000) return rows;
    std::vector<std::vector<double>> out = rows;
    for (auto& row : out)
        for (double& v : row) v /= 1000;
    return out;
}

// Decides whether a chart is worth drawing. A record of only zero rows read through
// StatDashBoard::fromJson still passes, because its first row then holds 0.01.
bool dashAnyValue(const std::vector<std::vector<double>>& rows) {
    for (const auto& row : rows)
        for (double v : row)
            if (v != 0) return true;
    return false;
}

// The rows the chart currently draws, already scaled, for updateChart to compare with. No chart,
// another kind of value or another kind of chart data gives no rows.
std::vector<std::vector<double>> dashChartRowsOf(const GenControlPtr& chart) {
    if (!chart || !chart->value.is<ChartMapPtr>()) return {};
    const ChartMapPtr map = chart->value.get<ChartMapPtr>();
    if (!map) return {};
    if (const auto* line = dynamic_cast<const LineChartData*>(map->data.get())) return line->yValues;
    return {};
}

// The task launcher of the import of received Peppol documents, on top of the dashboard.
Task<std::string> dashOpenImportPeppol(GenControls, PageRef page) {
    // Without a route for the menu item nothing is opened. Otherwise the task resumes when the
    // pushed page's wait ends, and what that wait answers is ignored.
    if (std::optional<RouteSettings> route = menuItemRoute(UiMenuTools::importPeppol()))
        (void)co_await page.push(std::move(*route));
    co_return std::string();
}

struct DashPeppolText {
    std::string text;
    ArgbColor color;
};

// The comparison is exact: any text other than "integration" or "production", even with a capital
// letter, gives the message for an invalid environment. The empty text is tested first, as it has
// its own message.
DashPeppolText dashPeppolTextOf(const std::string& environment) {
    if (environment.empty())
        return {TS::l("2934^Peppol environment not defined.\nPlease go to Settings / Company data."), kDashRed};
    if (environment == "integration")
        return {TS::l("2935^Peppol is in test.\nYou can switch to production in Settings / Company data."), kDashOrange};
    if (environment == "production")
        return {TS::l("2936^Peppol is in production.\nYou can switch to test in Settings / Company data."), kDashGreen};
    return {TS::l("2937^Peppol environment invalid.\nPlease go to Settings / Company data."), kDashRed};
}

// A handler's answer, already known, as the callbacks hand it back.
Task<std::string> dashAnswer(std::string text) { co_return text; }

// The screen is taken as a shared pointer by value, so the coroutine keeps it alive while
// cardTapped is suspended on an open list. The caller passes weak.lock(), which is null when the
// screen is already gone.
Task<std::optional<std::string>> dashCardTap(std::shared_ptr<UiGenDashboard> screen, PageRef page, std::int64_t id) {
    if (!screen) co_return std::string();
    co_return co_await screen->cardTapped(page, id);
}

// Both texts stay untranslated here and go through TS::l when the step is added, which lets the
// tables of steps be constexpr.
struct DashStep {
    const char* text;
    const char* path;
};

}  // namespace

UiGenDashboard::UiGenDashboard() : GenListForm(GenListForms::dashboard) {
    listSearch = false;
    listPreview = false;
    listAdd = false;
    listForm = false;
    formDelete = false;
    formSave = false;
    listMaxWidth = 1000;
    formMaxWidth = 500;
    waitMessage = TS::l(
        "415^Import in progress.\nYou can start to work by clicking on the top left menu button.\nPlease wait to get "
        "the dashboard ");
    // The clock is a replaceable function; updateTurnoverValues asks it for the month when it
    // decides whether the last year gets a percentage.
    today = [] { return DateTime::now(); };
}

// Works only while a shared pointer owns the screen: shared_from_this throws otherwise, so the
// constructor must not call this or any method that builds callbacks.
std::shared_ptr<UiGenDashboard> UiGenDashboard::self() {
    return std::static_pointer_cast<UiGenDashboard>(shared_from_this());
}

// Searches the top level of controls and returns the first match. The icon and text inside a card
// are not found this way; _updateCard reaches them through the card's columns.
GenControlPtr UiGenDashboard::find(const std::string& name) const {
    for (const GenControlPtr& c : controls)
        if (c && c->fieldName == name) return c;
    return nullptr;
}

Task<std::string> UiGenDashboard::genFormGetTitle(GenRequest) { co_return TS::l("416^Dashboard"); }

// Starts over at each fetch: built is reset first, since _buildDashBoard returns at once while it
// is set. The empty folder is tested before the import, so the welcome face wins when both apply.
Task<GenControls> UiGenDashboard::genFormGetControls(GenRequest) {
    built = false;
    lastError.clear();
    controls.clear();
    if (SessionService::isDbLocalOnly() || SessionService::isDbDbf()) {
        Result<int64_t> count = DocListLDAO::getCountFilter({});
        // A failed count is logged and does not bring up the welcome face; only a known count of 0
        // does.
        if (!count.ok()) LogService::error("Dashboard: documents: " + count.error());
        if (count.ok() && count.value() == 0) {
            controls = welcomeControls(SessionService::isDbDbf());
            co_return GenControls(controls);
        }
    }
    if (SyncServiceImport::isInitialImportRunning()) {
        controls = waitingControls();
        co_return GenControls(controls);
    }
    _buildDashBoard(controls);
    co_return GenControls(controls);
}

// ---- The faces without figures.

GenControls UiGenDashboard::welcomeControls(bool dbf) {
    static constexpr DashStep kLocalSteps[] = {
        {"3154^Create your company data", "733^Settings / Company data"},
        {"3155^Choose a layout for your invoices", "3156^Settings / Layout for the documents"},
        {"3165^Define the settings for your emails", "2955^Settings / Send invoice by email"},
        {"3157^Create at least one customer", "973^Customers"},
        {"3158^Optionally, you could create some items", "369^Items"},
        {"3159^Create your first invoice", "3160^Invoices and credit notes"},
    };
    static constexpr DashStep kDbfSteps[] = {
        {"3175^Complete your company & Peppol data", "984^Company settings"},
        {"3155^Choose a layout for your invoices", "3156^Settings / Layout for the documents"},
        {"3165^Define the settings for your emails", "2955^Settings / Send invoice by email"},
        {"3176^Import your first invoice from Zuzuridur", "979^Import new documents from Zuzuridur"},
        {"3177^Send your first invoice to Peppol", "980^Send new documents to Peppol"},
    };
    GenControls list;
    std::string title = TS::l("3152^Welcome to Neska");
    if (dbf) title += " Peppol";
    list.push_back(Field::textTitle(title, {.fieldName = "welcome"}));
    std::string steps =
        TS::l(dbf ? "3174^Before you can send your first invoice to Peppol, you need to do the following steps:"
                  : "3153^Before you can make your first invoice, you need to do the following steps:") +
        "\n\n";
    int number = 0;
    const auto addStep = [&](const DashStep& s) {
        // The number is raised before use, so the first step reads "1. " with its menu path on an
        // indented line under it.
        steps += std::to_string(++number) + ". " + TS::l(s.text) + "\n    -> " + TS::l(s.path) + "\n\n";
    };
    if (dbf)
        for (const DashStep& s : kDbfSteps) addStep(s);
    else
        for (const DashStep& s : kLocalSteps) addStep(s);
    steps += TS::l("3161^All these steps are available through the menu that you can open with the icon at the top left.") +
             "\n\n" + TS::l("3162^You can find more information in the documentation:") + "\n";
    list.push_back(Field::textControl(steps, {.fieldName = "steps"}));
    for (const char* link : {"docFrench", "docDutch"}) {
        const std::string name = link;
        GenControlPtr c = Field::textControl(
            TS::l(name == "docFrench" ? "3163^French users guide" : "3164^Dutch users guide"),
            {.fieldName = name, .textStyle = TextStyle{.color = kDashBlue, .underline = true}});
        // A weak pointer, because the screen holds this control and the control holds the
        // callback: a shared pointer here would close a circle and the screen would never be
        // freed.
        std::weak_ptr<UiGenDashboard> weak = self();
        c->validate = [weak, name](GenControls, PageRef page) {
            std::shared_ptr<UiGenDashboard> screen = weak.lock();
            return dashAnswer(screen ? screen->guideTapped(page, name) : std::string());
        };
        list.push_back(c);
    }
    return list;
}

// Any link other than docFrench is taken as the Dutch guide. The address is a reference into the
// local copy of the addresses, so it stays valid even if setGuideAddresses runs meanwhile.
std::string UiGenDashboard::guideTapped(PageRef page, const std::string& link) {
    const GuideAddresses addresses = guideAddresses();
    const bool dbf = SessionService::isDbDbf();
    const std::string& address = link == "docFrench" ? (dbf ? addresses.dbfFrench : addresses.localFrench)
                                                     : (dbf ? addresses.dbfDutch : addresses.localDutch);
    if (address.empty()) {
        page.toast(TS::l(kGuideNotSet));
        return "";
    }
    WebOpener opener;
    {
        // Only the copy is made under the lock. The opener itself runs after it is released, so an
        // opener that calls setWebOpener or guideAddresses does not block on the mutex this thread
        // would still hold.
        std::lock_guard<std::mutex> lock(dashHooksMutex());
        opener = dashWebOpener();
    }
    // A missing opener and an opener that answers false end in the same notice.
    if (!opener || !opener(address)) page.toast(TS::l(kGuideNotOpened));
    return "";
}

void UiGenDashboard::setWebOpener(WebOpener opener) {
    std::lock_guard<std::mutex> lock(dashHooksMutex());
    dashWebOpener() = std::move(opener);
}

void UiGenDashboard::setGuideAddresses(GuideAddresses addresses) {
    std::lock_guard<std::mutex> lock(dashHooksMutex());
    dashGuides() = std::move(addresses);
}

// Returns a copy made under the lock, so callers read it without the mutex.
UiGenDashboard::GuideAddresses UiGenDashboard::guideAddresses() {
    std::lock_guard<std::mutex> lock(dashHooksMutex());
    return dashGuides();
}

// The names "timerInitialImport" and "wait" are the ones tickInitialImport looks up to animate the
// text and to end the waiting.
GenControls UiGenDashboard::waitingControls() {
    GenControls list;
    std::weak_ptr<UiGenDashboard> weak = self();
    list.push_back(GenControl::timer("timerInitialImport", 1000, "TICK_initialImport",
                                     [weak](GenControls, PageRef) {
                                         std::shared_ptr<UiGenDashboard> screen = weak.lock();
                                         return dashAnswer(screen ? screen->tickInitialImport() : std::string());
                                     }));
    list.push_back(Field::textTitle(waitMessage + "...", {.fieldName = "wait"}));
    // The text starts with three dots, so the first tick goes on with four.
    dotCounter = 4;
    return list;
}

// While the import runs, it only changes the number of dots: 4, 5, 6, then 1 to 6 again and again.
// At the first tick after the import it puts the waiting controls out of use and builds the
// dashboard in the same list.
std::string UiGenDashboard::tickInitialImport() {
    GenControlPtr wait = find("wait");
    if (SyncServiceImport::isInitialImportRunning()) {
        if (wait) wait->label = waitMessage + std::string(static_cast<std::size_t>(dotCounter), '.');
        if (++dotCounter > 6) dotCounter = 1;
        return "{CMD:UPDATE_CONTROLS}";
    }
    if (wait) wait->isVisible = false;
    // The waiting controls stay in the list, hidden or with their value at 0, because
    // _buildDashBoard appends to controls and does not clear it.
    if (GenControlPtr timer = find("timerInitialImport")) {
        timer->value = GenValue(std::int64_t{0});
        timer->previousValue = timer->value;
    }
    // Read before the build, which sets built itself; read afterwards it would be true in every
    // case and the added controls would never be fetched.
    const bool wasBuilt = built;
    _buildDashBoard(controls);
    // The page keeps its own copy of the list: the controls just added reach it by a fetch, which
    // builds the same dashboard from the stored record.
    return wasBuilt ? "{CMD:UPDATE_CONTROLS}" : "{CMD:REFRESH_ALL}";
}

// ---- The dashboard.

void UiGenDashboard::_buildDashBoard(GenControls& list) {
    if (built) return;
    std::string code = dashCompanySetting(SettingsCompany::keyCurrency());
    // A company without a currency setting, or with one that could not be read, shows its figures
    // in the base currency.
    if (code.empty()) code = CurrencyLDAO::baseCurrency();
    currencySymbol = CurrencyLDAO::symbol(code);
    peppolEnvironment = dashCompanySetting(SettingsCompany::keyPeppolEnvironment());

    const auto [yearFrom, yearTo] = computeYearFromTo();
    stat.yearFrom = yearFrom;
    stat.yearTo = yearTo;
    stat = getStat(yearFrom, yearTo);

    addTurnover(list);
    addChart(list);
    addOpenDocs(list);
    addInventory(list);

    // Timer and button callbacks hold the screen weakly for the same reason as the guide links:
    // the screen holds these controls.
    std::weak_ptr<UiGenDashboard> weak = self();
    list.push_back(GenControl::timer("timer", 1000, "TICK", [weak](GenControls, PageRef) {
        std::shared_ptr<UiGenDashboard> screen = weak.lock();
        return dashAnswer(screen ? screen->tick() : std::string());
    }));
    list.push_back(GenControl::buttonFunction(
        TS::l("417^Refresh"),
        [weak](GenControls, PageRef) {
            std::shared_ptr<UiGenDashboard> screen = weak.lock();
            return dashAnswer(screen ? screen->refresh() : std::string());
        },
        {.fieldName = "btnRefresh", .icon = GenIcon{"refresh", kDashBlue}}));
    // Set before the first _computeAll, once the whole layout is in the list.
    built = true;
    // The updates look the controls up in `controls`: a list being built elsewhere is it.
    if (&list == &controls) {
        updateTurnoverValues();
        updateCards();
        updatePeppolExplanation();
    }
    _computeAll(false);
}

// Lays out a header row with the years and two rows of amounts. The amount cells are created empty
// under the names "to.<year>" and "ytd.<year>", which updateTurnoverValues uses to fill them.
void UiGenDashboard::addTurnover(GenControls& list) {
    list.push_back(Field::separator(
        "turnover", TS::lArgs("418^Turnover (last compute {0})", {DynValue(DateTools::shortDateTime(stat.dateLastCompute))})));
    if (stat.yearFrom == 0) {
        list.push_back(Field::textTitle(TS::l("419^No data to display"), {.fieldName = "noData"}));
        return;
    }
    const bool narrow = isNarrowScreen();
    std::int64_t first = stat.yearFrom;
    // A narrow screen has room for two years only: for 2021 to 2024 the table starts at 2023. The
    // years left out have no cells, and updateTurnoverValues passes over them.
    if (narrow && stat.yearTo - stat.yearFrom + 1 > 2) first = stat.yearTo - 1;
    const std::int64_t years = stat.yearTo - first + 1;
    // The label column takes 35 percent and the years share the other 65. The division is between
    // integers, so the row never exceeds 100: three years get 21 each, which makes 98 in all.
    const double width = static_cast<double>(65 / years);
    const TextStyle style{.color = kDashBlack, .fontSize = narrow ? 12.0 : 14.0};

    // Shared by header, label and amount cells. The closure works on list, style and
    // narrow-dependent sizes by reference, so it must not outlive this method.
    const auto cell = [&](const std::string& name, const std::string& text, double widthPc, GenTextAlign align,
                          bool grey, int maxLength) {
        GenControlPtr c = GenControl::textField(name, "", {.initialValue = GenValue(text),
                                                           .isReadOnly = true,
                                                           .maxLength = maxLength,
                                                           .textStyle = style,
                                                           .widthPercentage = widthPc});
        c->textAlign = align;
        if (grey) c->backColor = kDashLightGrey;
        list.push_back(c);
    };
    Field::beginStick(list);
    Field::beginRow(list);
    cell("currency", currencySymbol, 35, GenTextAlign::left, true, 0);
    for (std::int64_t y = first; y <= stat.yearTo; ++y)
        cell("year" + std::to_string(y), std::to_string(y), width, GenTextAlign::center, true, 0);
    Field::finishRow(list, {.resizeWidthPc = false});
    for (const char* row : {"to", "ytd"}) {
        const std::string name = row;
        Field::beginRow(list);
        cell(name + ".label", TS::l(name == "to" ? "420^Turnover" : "421^YTD"), 35, GenTextAlign::left, true, 0);
        for (std::int64_t y = first; y <= stat.yearTo; ++y)
            cell(name + "." + std::to_string(y), "", width, GenTextAlign::right, false, 12);
        Field::finishRow(list, {.resizeWidthPc = false});
    }
    Field::finishStick(list);
}

// Leaves the chart out when every value is 0. updateChart notices when values come in later and
// asks for a full refresh, which runs this method again.
void UiGenDashboard::addChart(GenControls& list) {
    if (!dashAnyValue(stat.array)) return;
    static const std::vector<ArgbColor> kColors = {kDashBlue, kDashRed, kDashGreen, kDashYellow, kDashPurple, kDashOrange};
    auto data = std::make_shared<LineChartData>();
    data->xLabels = stat.titleCols;
    // The same scaling as in updateChart; if only one of them scaled, the rows would differ at
    // every comparison and the page would be refreshed at each tick.
    data->yValues = dashScaledRows(stat.array);
    data->titles = stat.titleRows;
    data->colors.clear();
    // One colour per year, taken again from the start after the sixth: the seventh year is blue
    // like the first.
    for (std::size_t i = 0; i < stat.array.size(); ++i) data->colors.push_back(kColors[i % kColors.size()]);
    data->useStraightLines = true;
    data->showHorizontalLines = true;
    data->showVerticalLines = true;
    data->xLabelInterval = 1;
    data->useDashedGridLines = false;
    data->yAxisDivisions = 6;
    data->fillArea = true;
    data->showLegend = true;
    data->legendPosition = "bottom";
    data->showValuesInLegend = true;
    data->height = 300;
    data->width = 600;
    data->alignment = "center";
    list.push_back(GenControl::chart("lineChart", chartValueOf(data), TS::l("422^Turnover evolution")));
}

// The cards for deliveries and invoicing depend on an option and a journal, the three Peppol cards
// do not. A card left out needs no care elsewhere, because _updateCard does nothing for a name it
// cannot find.
void UiGenDashboard::addOpenDocs(GenControls& list) {
    if (stat.yearFrom == 0) return;
    list.push_back(Field::separator("sepOpenDocs", TS::l(SessionService::isDbDbf() ? "2932^Open invoices and credit notes"
                                                                                  : "2933^Open documents")));
    Field::beginStick(list);
    if (dashUseOption("ORDER")) _addTextCard(list, "toDeliver", kCardToDeliver);
    if (dashHasDeliveryJournal()) _addTextCard(list, "toInvoice", kCardToInvoice);
    _addTextCard(list, "toSendToPeppol", kCardToSendToPeppol);
    _addTextCard(list, "rejectedByPeppol", kCardRejectedByPeppol);
    _addTextCard(list, "toCheckPeppol", kCardToCheckPeppol);
    Field::finishStick(list);
    const DashPeppolText peppol = dashPeppolTextOf(peppolEnvironment);
    list.push_back(Field::textControl(
        peppol.text, {.fieldName = "peppolExplanation", .textStyle = TextStyle{.color = peppol.color, .fontWeight = 700}}));
    // The documents that the access point holds for the company are fetched from here too.
    if (SessionService::isDbDbf() || UiMenuTools::isPeppolReceiver())
        list.push_back(GenControl::buttonFunction(UiMenuTools::importPeppolTitle(), dashOpenImportPeppol,
                                                  {.fieldName = kDashImportPeppolButton, .isSmall = true}));
}

// Appears only for a folder with documents and with the STOCK option on; otherwise the three stock
// cards do not exist and cannot be tapped.
void UiGenDashboard::addInventory(GenControls& list) {
    if (stat.yearFrom == 0 || !dashUseOption("STOCK")) return;
    list.push_back(Field::separator("stock", TS::l("424^Inventory")));
    list.push_back(Field::textTitle(TS::l("425^Actual stock")));
    Field::beginStick(list);
    _addTextCard(list, "stockLowerMin", kCardStockLowerMin);
    Field::finishStick(list);
    list.push_back(Field::textTitle(TS::l("426^Future stock (actual stock & open orders)"), {.fieldName = "future"}));
    Field::beginStick(list);
    _addTextCard(list, "futureStockLowerZero", kCardFutureStockLowerZero);
    _addTextCard(list, "futureStockLowerMin", kCardFutureStockLowerMin);
    Field::finishStick(list);
}

// Creates the card in its computing state with an empty text; _updateCard writes the real icon and
// text. The names must keep the form name, name.icon and name.text, since the update finds the
// card by the first and its contents by the other two.
void UiGenDashboard::_addTextCard(GenControls& list, const std::string& name, std::int64_t id) {
    GenControlPtr icon = GenControl::iconControl(GenIcon{kDashIconComputing, kDashBlue}, name + ".icon");
    GenControlPtr text = Field::textControl("", {.fieldName = name + ".text"});
    GenCardPtr card = GenCard::make(
        {GenCardColumn::fixedWidth({icon}, 30), GenCardColumn::variableWidth({text}, 100)}, id);
    std::weak_ptr<UiGenDashboard> weak = self();
    // The weak pointer is locked at the tap, and the shared pointer goes into dashCardTap, which
    // holds it for as long as the opened list is awaited.
    card->select = [weak](PageRef page, std::int64_t objectId) { return dashCardTap(weak.lock(), page, objectId); };
    list.push_back(GenControl::genCardControl(card, name));
}

Task<std::string> UiGenDashboard::cardTapped(PageRef page, std::int64_t id) {
    std::string name;
    // An id that is not in the table leaves the name empty, and then nothing is opened.
    for (const DashCard& c : kDashCards)
        if (c.id == id) name = c.name;
    // A card that left the screen (a full refresh, another face) opens nothing.
    const auto shown = [&] { return page.mounted() && !name.empty() && find(name) != nullptr; };
    if (!shown()) co_return std::string();
    // Ids above 9 open the supplier orders and ids 1 to 5 the document selection; any id between
    // them opens nothing.
    if (id > 9) {
        (void)co_await GenListForm::openList(page, GenListForms::processOrderToSupplier);
    } else if (id >= 1 && id <= 5) {
        // The card's list is the registered selection set to its action.
        constexpr DocSelectAction kActions[] = {DocSelectAction::deliver, DocSelectAction::invoice,
                                                DocSelectAction::peppol, DocSelectAction::peppolCheck,
                                                DocSelectAction::peppolRejected};
        // The selection is prepared before its list is opened, so that it already has the action
        // when it is shown. If the registered form is of another type, the preparation is skipped
        // and the list opens all the same.
        if (auto select = std::dynamic_pointer_cast<UiGenDocSelect>(GenListForm::getRegistered(GenListForms::docSelect)))
            select->prepareFromDashboard(kActions[id - 1]);
        (void)co_await GenListForm::openList(page, GenListForms::docSelect);
    }
    co_return std::string();
}

// ---- The figures.

std::string UiGenDashboard::_thousandSeparator(const std::string& digits) {
    std::string sign;
    std::string body = digits;
    if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
        sign = body.substr(0, 1);
        body = body.substr(1);
    }
    std::string out;
    const std::size_t n = body.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A point goes before each digit that has a multiple of three digits from itself to the
        // end: in "1234567" these are the 2 and the 5, giving "1.234.567". The test on i keeps a
        // point from coming first.
        if (i > 0 && (n - i) % 3 == 0) out += '.';
        out += body[i];
    }
    return sign + out;
}

// Shortens by size, whatever the sign: 99999 gives "99.999", 150000 gives "150K" and 250000000
// gives "250M". The larger limit must be tested first, or millions would be shown in thousands.
std::string UiGenDashboard::_amount(double amount) {
    const double size = std::fabs(amount);
    // Written as a negation so that a NaN, for which every comparison is false, also gives an
    // empty text.
    if (!(size >= 0.01)) return "";
    if (size >= 100000000) return _thousandSeparator(NumericTools::formatFixed(amount / 1000000, 0)) + "M";
    if (size >= 100000) return _thousandSeparator(NumericTools::formatFixed(amount / 1000, 0)) + "K";
    return _thousandSeparator(NumericTools::formatFixed(amount, 0));
}

// Divides by the absolute previous value, so that the sign shows the direction even after a loss:
// from -100 to -50 gives "+50 %". A previous value of 0 has no percentage and gives an empty text.
std::string UiGenDashboard::percentChange(double value, double previous) {
    if (previous == 0) return "";
    const double p = (value - previous) / std::fabs(previous) * 100;
    return (p > 0 ? "+" : "") + NumericTools::formatFixed(p, 0) + " %";
}

// Writes the amounts and their change against the year before into the table, and tells whether
// any cell changed. Index 0 of both lists is yearFrom, so years 2022 to 2024 need three entries
// each.
bool UiGenDashboard::updateTurnoverValues() {
    if (stat.yearFrom == 0 || stat.yearTo == 0) return false;
    const std::size_t years = static_cast<std::size_t>(stat.yearTo - stat.yearFrom + 1);
    if (stat.listTO.size() < years) {
        // A record with too few yearly totals is taken as not computed yet: both lists become
        // zeros, which _amount shows as empty cells. It also makes the indexes below valid.
        stat.listTO.assign(years, 0.0);
        stat.listYTD.assign(years, 0.0);
    }
    if (stat.listYTD.size() < years) stat.listYTD.resize(years, 0.0);
    const bool december = today().month() == 12;
    bool changed = false;
    for (std::size_t i = 0; i < years; ++i) {
        const std::string year = std::to_string(stat.yearFrom + static_cast<std::int64_t>(i));
        GenControlPtr to = find("to." + year);
        GenControlPtr ytd = find("ytd." + year);
        if (!to || !ytd) continue;
        const double valueTo = stat.listTO[i];
        const double valueYtd = stat.listYTD[i];
        const std::string textTo = _amount(valueTo);
        const std::string textYtd = _amount(valueYtd);
        // Compares the texts shown, not the numbers: a total going from 1234.1 to 1234.4 still
        // reads "1.234" and causes no update.
        if (dashTextOf(to) == textTo && dashTextOf(ytd) == textYtd) continue;
        const bool last = i + 1 == years;
        // The first year has nothing to compare with. The last year gets a percentage on its full
        // turnover only in December, since earlier it would set part of a year against a whole
        // one; the year-to-date row below has no such limit.
        to->label = i == 0 || (last && !december) ? std::string() : percentChange(valueTo, stat.listTO[i - 1]);
        dashSetText(to, textTo);
        ytd->label = i == 0 ? std::string() : percentChange(valueYtd, stat.listYTD[i - 1]);
        dashSetText(ytd, textYtd);
        changed = true;
    }
    return changed;
}

// Works out flag, count and text from the card's name, then writes only what differs into the
// card. Returns false when the card is not on the screen, which is normal for options that are
// off.
bool UiGenDashboard::_updateCard(const std::string& name) {
    GenControlPtr card = find(name);
    if (!card || !card->genCard) return false;
    bool computing = false;
    std::int64_t count = 0;
    std::string text;
    const auto noDecimals = [](double v) { return DynValue(NumericTools::formatFixed(v, 0)); };
    if (name == "toDeliver") {
        computing = stat.computingToDeliver;
        count = stat.countToDeliver;
        text = TS::lArgs("427^{0} orders to deliver ({1} {2})",
                         {DynValue(count), noDecimals(stat.amountToDeliver), DynValue(currencySymbol)});
    } else if (name == "toInvoice") {
        computing = stat.computingToInvoice;
        count = stat.countToInvoice;
        text = TS::lArgs("428^{0} deliveries to invoice ({1} {2})",
                         {DynValue(count), noDecimals(stat.amountToInvoice), DynValue(currencySymbol)});
    } else if (name == "toSendToPeppol") {
        // The three Peppol counts have no flag of their own; they share the one of the figures to
        // invoice.
        computing = stat.computingToInvoice;
        count = stat.countToSendToPeppol;
        text = TS::lArgs("429^{0} documents not sent to Peppol", {DynValue(count)});
    } else if (name == "toCheckPeppol") {
        computing = stat.computingToInvoice;
        count = stat.countToCheckPeppol;
        text = TS::lArgs("2939^{0} documents with Peppol status to check", {DynValue(count)});
    } else if (name == "rejectedByPeppol") {
        computing = stat.computingToInvoice;
        count = stat.countRejectedByPeppol;
        text = TS::lArgs("2938^{0} documents not accepted by Peppol", {DynValue(count)});
    } else if (name == "stockLowerMin") {
        computing = stat.computingStock;
        count = stat.stockLowerMin;
        text = TS::lArgs("430^{0} products below minimum stock", {DynValue(count)});
    } else if (name == "futureStockLowerZero") {
        computing = stat.computingStock;
        count = stat.futureStockLowerZero;
        text = TS::lArgs("431^{0} products below zero stock", {DynValue(count)});
    } else if (name == "futureStockLowerMin") {
        computing = stat.computingStock;
        count = stat.futureStockLowerMin;
        text = TS::lArgs("430^{0} products below minimum stock", {DynValue(count)});
    } else {
        return false;
    }
    // Computing goes before the count, so a card does not show green or orange while its figure
    // may still change.
    const GenIcon icon = computing    ? GenIcon{kDashIconComputing, kDashBlue}
                         : count == 0 ? GenIcon{kDashIconNone, kDashGreen}
                                      : GenIcon{kDashIconSome, kDashOrange};
    bool changed = false;
    for (GenCardColumn& column : card->genCard->columns) {
        for (GenControlPtr& c : column.controls) {
            if (c->fieldName == name + ".icon") {
                const bool same = c->value.is<GenIcon>() && c->value.get<GenIcon>().name == icon.name;
                if (!same) {
                    // The icon is kept in value, with previousValue set alike, while the text of
                    // the card is kept in label.
                    c->value = icon;
                    c->previousValue = icon;
                    changed = true;
                }
            } else if (c->fieldName == name + ".text" && c->label != text) {
                c->label = text;
                changed = true;
            }
        }
    }
    return changed;
}

bool UiGenDashboard::updateCards() {
    bool changed = false;
    // The call stands before the ||, so every card is updated; the other way round, the first
    // change would stop the updates of the cards after it.
    for (const DashCard& c : kDashCards) changed = _updateCard(c.name) || changed;
    return changed;
}

// Compares with the label shown and sets text and colour together, so that the colour always
// belongs to the message.
bool UiGenDashboard::updatePeppolExplanation() {
    GenControlPtr c = find("peppolExplanation");
    if (!c) return false;
    const DashPeppolText peppol = dashPeppolTextOf(peppolEnvironment);
    if (c->label == peppol.text) return false;
    c->label = peppol.text;
    c->textStyle = TextStyle{.color = peppol.color, .fontWeight = 700};
    return true;
}

// Answers whether the page has to be fetched again, which is a stronger demand than the changed
// flags of the other update methods.
bool UiGenDashboard::updateChart() {
    GenControlPtr chart = find("lineChart");
    // A chart that does not exist cannot be updated in place: once there is a value to draw, the
    // full refresh lets addChart create it.
    if (!chart) return dashAnyValue(stat.array);
    // During a turnover computation the old curve stays, so that the chart is not redrawn for each
    // partial result.
    if (stat.computingTO) return false;
    const std::vector<std::vector<double>> rows = dashScaledRows(stat.array);
    if (rows == dashChartRowsOf(chart)) return false;
    // Both maps take the new rows, so that the next tick compares with them.
    if (chart->value.is<ChartMapPtr>() && chart->value.get<ChartMapPtr>()) {
        if (const auto* line = dynamic_cast<const LineChartData*>(chart->value.get<ChartMapPtr>()->data.get())) {
            // Copies the chart data and replaces only the rows, so colours, titles and sizes stay,
            // and a holder of the old map keeps its data unchanged.
            auto next = std::make_shared<LineChartData>(*line);
            next->yValues = rows;
            const ChartMapPtr map = chartValueOf(next);
            chart->value = map;
            chart->initialValue = map;
        }
    }
    return true;
}

// One turn of the timer: go on with the computation, read the record again, then bring the
// controls up to date. The years of the current stat are passed on, so they stay the ones the
// table was built for.
std::string UiGenDashboard::tick() {
    _computeAll(false);
    // With the database closed the figures on the screen stay as they are, and the page is asked
    // for nothing.
    if (!SqliteService::isOpen()) return "";
    stat = getStat(stat.yearFrom, stat.yearTo);
    bool changed = updatePeppolExplanation();
    // Each update is called before the ||, so that one change does not keep the later ones from
    // running.
    changed = updateTurnoverValues() || changed;
    changed = updateCards() || changed;
    // Comes last because its answer covers the others: a full refresh also brings the cells and
    // cards just changed.
    if (updateChart()) return "{CMD:REFRESH_ALL}";
    return changed ? "{CMD:UPDATE_CONTROLS}" : "";
}

// The setting is saved before the computation is started. A save that fails is only logged, and
// the computation is asked for all the same, with true where the timer and the build pass false.
std::string UiGenDashboard::refresh() {
    if (std::string e = SettingsService::saveSettingIsolateSync("no_cache_doc_updated", DynValue(true)); !e.empty())
        LogService::error("Dashboard: no_cache_doc_updated: " + e);
    _computeAll(true);
    return "{CMD:REFRESH_ALL}";
}

}  // namespace neska

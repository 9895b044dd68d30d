#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/tools/date_time.h"
#include "logic/business_logic/base_bl.h"
#include "logic/services/isolate_tools.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/dashboard/stat_dash_board.h"

namespace neska {

// The first form of a back-office session: turnover per year, open orders and deliveries, Peppol
// counts and stock warnings. A background worker computes the figures into the setting
// "no_cache_dashboard"; the screen reads that setting back once a second.
class UiGenDashboard : public GenListForm {
public:
    UiGenDashboard();

    // ---- The screen.
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // The figures shown.
    StatDashBoard stat{0, 0};

    // The list the page shows; the ticks update its controls in place.
    GenControls controls;
    // The dashboard's controls are in `controls`.
    bool built = false;
    std::string currencySymbol;
    std::string waitMessage;
    // Dots after the wait message at the next tick of the waiting face.
    int dotCounter = 0;
    // The company's Peppol environment, read when the dashboard is built: a tick reads no other
    // setting than the stored record.
    std::string peppolEnvironment;
    // Today, for the percent labels; the local clock unless a test freezes it.
    std::function<DateTime()> today;

    // The handlers of the waiting face's timer, of the dashboard's timer and of the refresh button:
    // command texts.
    std::string tickInitialImport();
    std::string tick();
    std::string refresh();
    // A card's tap: opens the list where the user acts on it while the card is still shown.
    Task<std::string> cardTapped(PageRef page, std::int64_t id);
    // A guide link of a welcome page ("docFrench", "docDutch").
    std::string guideTapped(PageRef page, const std::string& link);

    // The amount as a cell shows it: "" below a cent, thousands as K from 100,000 and millions as
    // M from 100,000,000, groups of three separated by "." and the sign in front.
    static std::string _amount(double amount);
    // "-1234567" as "-1.234.567".
    static std::string _thousandSeparator(const std::string& digits);
    // "+25 %", "-20 %", or "" without a previous value; against the previous value's size, so a
    // previous loss still reads as the right direction.
    static std::string percentChange(double value, double previous);

    // Opens a web address with the system's default program; true when it could. The window
    // installs it at start-up; without one nothing opens.
    using WebOpener = std::function<bool(const std::string& address)>;
    static void setWebOpener(WebOpener opener);
    // The addresses of the four user guides, deployment settings; an empty one is "not set".
    struct GuideAddresses {
        std::string localFrench;
        std::string localDutch;
        std::string dbfFrench;
        std::string dbfDutch;
    };
    static void setGuideAddresses(GuideAddresses addresses);
    static GuideAddresses guideAddresses();
    static constexpr const char* kGuideNotSet = "3325^The address of this guide is not set.";
    static constexpr const char* kGuideNotOpened = "3328^The guide could not be opened.";

    // Cards: name, id.
    static constexpr std::int64_t kCardToDeliver = 1;
    static constexpr std::int64_t kCardToInvoice = 2;
    static constexpr std::int64_t kCardToSendToPeppol = 3;
    static constexpr std::int64_t kCardToCheckPeppol = 4;
    static constexpr std::int64_t kCardRejectedByPeppol = 5;
    static constexpr std::int64_t kCardStockLowerMin = 10;
    static constexpr std::int64_t kCardFutureStockLowerZero = 20;
    static constexpr std::int64_t kCardFutureStockLowerMin = 21;
    // The button of the Peppol block that opens the import of received documents.
    static constexpr const char* kDashImportPeppolButton = "importPeppol";

    // The parts of the screen.
    std::shared_ptr<UiGenDashboard> self();
    GenControls welcomeControls(bool dbf);
    GenControls waitingControls();
    void _buildDashBoard(GenControls& list);
    void addTurnover(GenControls& list);
    void addChart(GenControls& list);
    void addOpenDocs(GenControls& list);
    void addInventory(GenControls& list);
    void _addTextCard(GenControls& list, const std::string& name, std::int64_t id);
    bool updateTurnoverValues();
    bool updateCards();
    bool _updateCard(const std::string& name);
    bool updatePeppolExplanation();
    bool updateChart();
    GenControlPtr find(const std::string& name) const;

    // ---- The statistics.
    static constexpr const char* kSettingDashboard = "no_cache_dashboard";

    // The stored record when one reads (its own years win), else a new one with these years. A
    // stored text that does not read is logged once per distinct text.
    static StatDashBoard getStat(int64_t yearFrom, int64_t yearTo);
    // "" or the error of the write.
    [[nodiscard]] static std::string saveStat(const StatDashBoard& record);
    // The years of the folder's documents: (0, 0) for none; at most three years, ending with the
    // year of the newest document.
    static std::pair<int64_t, int64_t> computeYearFromTo();
    // Starts a computation when documents changed (or force) and this program's worker is not
    // running; never waits for it. Replaces `stat`.
    void _computeAll(bool force = false);

    // Whether this program's statistics worker is running. Only this flag, held by the running
    // worker and dropped at its end whatever happens, keeps a second one from starting: the
    // computing flags of a stored record may be left by a worker that failed, died or ran in an
    // earlier run of the program.
    static bool isComputing();

    // The worker: restores the environment of the map, takes the record under "stat" (and the
    // order-to-supplier task under "orderToSupplier", when registered), runs the steps in order
    // and always ends with the flags cleared, dateLastCompute set and the record saved.
    static void _computeIsolate(const IsolateArgs& args);
    // Whether customer deliveries make the turnover; else invoices and credit notes do.
    static bool turnoverOnDeliveries();
    // The steps, each saving the record when it changed it; a failed read throws. `today` is
    // the year-to-date cut-off (its month and day, for every year).
    static void _computeTitles(StatDashBoard& record);
    static void _computeTurnover(StatDashBoard& record, const DateTime& today);
    static void _computeOrders(StatDashBoard& record);
    static void _computeDeliveries(StatDashBoard& record);
    static void _computeToSendToPeppol(StatDashBoard& record);
    // Runs the order-to-supplier task in place when given, then counts the ordering records.
    static void _computeStock(StatDashBoard& record, const std::optional<BaseBL>& orderToSupplier = std::nullopt);

    // Called first in the worker with its map, before anything else; none by default.
    static void setWorkerStartHookForTest(std::function<void(IsolateArgs&)> hook);
};

}  // namespace neska

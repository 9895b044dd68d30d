/*
 * Checks the dashboard form without a window: a UiGenDashboard is opened over a test folder, and
 * its controls, labels and answers are read straight from the object. A typical test saves figures
 * with store(), builds the controls with open(), then changes the stored figures and calls tick()
 * to see which command comes back. An empty answer means that nothing changed,
 * {CMD:UPDATE_CONTROLS} goes with controls altered in place, and {CMD:REFRESH_ALL} tells the page
 * to fetch the list again. Clock, screen size, web opener and guide addresses are replaced by test
 * values, and TearDown resets those that are shared between tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/background_worker.h"
#include "base/services/cache_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "logic/services/settings/settings_company.h"
#include "logic/services/use.h"
#include "screens/simple_form_generator/chart_data.h"
#include "screens/simple_form_generator/chart_map.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/dashboard/stat_dash_board.h"
#include "screens/ui_gen/dashboard/ui_gen_dashboard.h"
#include "screens/ui_gen/dashboard/ui_gen_stock_view_zoom.h"
#include "screens/ui_gen/doc/doc_screen_fixture.h"
#include "screens/ui_gen/doc/ui_gen_doc_select.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"

namespace neska {
namespace {

using doc_screen_fixture::DocScreenTest;
using doc_screen_fixture::DocShape;

// Three years of figures as the worker leaves them: 2023 to 2025.
StatDashBoard threeYears() {
    StatDashBoard s(2023, 2025);
    s.titleRows = {"2023", "2024", "2025"};
    s.titleCols = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Month m holds base * m, so a value tells its own place: March 2023 is 3000 and December 2025
    // is 36000, the largest.
    for (double base : {1000.0, 2000.0, 3000.0}) {
        std::vector<double> row;
        for (int m = 1; m <= 12; ++m) row.push_back(base * m);
        s.array.push_back(row);
    }
    // These totals are not sums of the rows above: the months of 2023 add up to 78000, while its
    // turnover here is 12000. A test can therefore change the totals and the chart rows
    // separately.
    s.listTO = {12000, 24000, 36000};
    s.listYTD = {3000, 6000, 9000};
    s.dateLastCompute = DateTime::local(2025, 6, 1, 10, 30);
    return s;
}

// Adds to the document fixture a dashboard with orders and stock switched on and a fixed clock.
// The dashboard is made anew for each test, so controls and figures held in the object do not
// carry over.
class DashboardScreenTest : public DocScreenTest {
protected:
    void SetUp() override {
        DocScreenTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be
        // checked here before anything is saved.
        if (HasFatalFailure()) return;
        ASSERT_EQ(Use::saveSync("ORDER", true), "");
        ASSERT_EQ(Use::saveSync("STOCK", true), "");
        dash = std::make_shared<UiGenDashboard>();
        // The clock stands in the last year of threeYears() and before its end, which decides
        // whether that year's change is shown. A test may replace it and open again.
        dash->today = [] { return DateTime::local(2025, 3, 15, 12, 0); };
    }
    void TearDown() override {
        // These three are static or global and outlive the dashboard. The opener in the guide test
        // captures local variables by reference, so it must not stay installed after that test.
        setScreenMetricsSource({});
        UiGenDashboard::setWebOpener(nullptr);
        UiGenDashboard::setGuideAddresses({});
        dash.reset();
        DocScreenTest::TearDown();
    }
    static void store(const StatDashBoard& s) { ASSERT_EQ(UiGenDashboard::saveStat(s), ""); }
    // A folder with documents in 2023 and 2025, so that its range is 2023 to 2025.
    static void someDocuments() {
        storeDoc({.number = 1, .date = DateTime::local(2023, 2, 1, 10, 0)});
        storeDoc({.number = 2, .date = DateTime::local(2025, 3, 1, 10, 0)});
    }
    // Besides returning the controls, this leaves them in dash->controls, which the helpers below
    // read. Call it again after changing a setting, the clock or the screen size, since those are
    // taken in when the form is built.
    GenControls open() { return test::answerOf(dash->genFormGetControls(GenRequest{})); }
    std::string text(const std::string& name) const {
        GenControlPtr c = Field::getControl(dash->controls, name);
        return c && c->value.is<std::string>() ? c->value.get<std::string>() : std::string("<none>");
    }
    std::string label(const std::string& name) const {
        GenControlPtr c = Field::getControl(dash->controls, name);
        return c ? c->label : std::string("<none>");
    }
    bool has(const std::string& name) const { return Field::getControl(dash->controls, name) != nullptr; }
    // The parts of a card are not in the form's own list but in the columns of its GenCard, named
    // by card and suffix, such as "toInvoice.icon". Null comes back if the card, its GenCard or
    // the part is missing.
    GenControlPtr cardPart(const std::string& card, const std::string& part) const {
        GenControlPtr c = Field::getControl(dash->controls, card);
        if (!c || !c->genCard) return nullptr;
        for (const GenCardColumn& column : c->genCard->columns)
            for (const GenControlPtr& inside : column.controls)
                if (inside->fieldName == card + part) return inside;
        return nullptr;
    }
    // One row per year and one value per month, as drawn and so after any scaling. The rows are
    // copied, so a result taken before a tick keeps its old numbers. No chart, or one that is not
    // a line chart, gives an empty list.
    std::vector<std::vector<double>> chartRows() const {
        GenControlPtr c = Field::getControl(dash->controls, "lineChart");
        if (!c || !c->value.is<ChartMapPtr>()) return {};
        const auto* line = dynamic_cast<const LineChartData*>(c->value.get<ChartMapPtr>()->data.get());
        return line ? line->yValues : std::vector<std::vector<double>>{};
    }

    std::shared_ptr<UiGenDashboard> dash;
};

// ---- The three faces.

TEST_F(DashboardScreenTest, AnEmptyLocalFolderWelcomesWithItsSixStepsAndTheDashboardFollowsTheFirstInvoice) {
    GenControls controls = open();
    EXPECT_EQ(label("welcome"), "Welcome to Neska");
    const std::string steps = label("steps");
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    EXPECT_EQ(steps.rfind("Before you can make your first invoice, you need to do the following steps:\n\n1. Create your "
                          "company data\n    -> Settings / Company data\n\n2. ",
                          0),
              0u)
        << steps;
    EXPECT_NE(steps.find("6. Create your first invoice\n    -> Invoices and credit notes\n\nAll these steps"),
              std::string::npos);
    // 52 is the length of the expected sentence with its line break, so this compares the very end
    // of the text.
    EXPECT_EQ(steps.substr(steps.size() - 52), "You can find more information in the documentation:\n");
    EXPECT_EQ(label("docFrench"), "French users guide");
    EXPECT_EQ(label("docDutch"), "Dutch users guide");
    ASSERT_TRUE(Field::getControl(controls, "docFrench")->textStyle);
    EXPECT_TRUE(Field::getControl(controls, "docFrench")->textStyle->underline);
    // The welcome has no timer that could notice the first invoice, so the dashboard below appears
    // through a new fetch.
    for (const GenControlPtr& c : controls) EXPECT_NE(c->controlType, GenControlType::timer) << c->fieldName;

    storeDoc({.number = 1});
    open();
    EXPECT_TRUE(has("timer"));
    EXPECT_TRUE(has("btnRefresh"));
    EXPECT_FALSE(has("welcome"));
}

TEST_F(DashboardScreenTest, AnEmptyDbfFolderWelcomesToPeppolWithItsFiveSteps) {
    // The folder is as empty as in the test before; its kind alone selects the other welcome and
    // its steps.
    setFolderKind("peppol");
    open();
    EXPECT_EQ(label("welcome"), "Welcome to Neska Peppol");
    const std::string steps = label("steps");
    EXPECT_EQ(steps.rfind("Before you can send your first invoice to Peppol, you need to do the following steps:\n\n1. "
                          "Complete your company & Peppol data\n    -> Company settings\n\n",
                          0),
              0u)
        << steps;
    EXPECT_NE(steps.find("5. Send your first invoice to Peppol\n    -> Send new documents to Peppol\n\n"),
              std::string::npos);
    EXPECT_EQ(steps.find("6. "), std::string::npos);
}

TEST_F(DashboardScreenTest, DuringTheFirstImportTheDotsRunFourToSixThenTheDashboardIsBuiltInPlace) {
    setFolderKind("cloud");
    setSetting("is_initial_import_pay", DynValue(true));
    open();
    GenControlPtr wait = Field::getControl(dash->controls, "wait");
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->label, dash->waitMessage + "...");
    std::vector<std::size_t> dots;
    // The label starts with three dots. A tick adds one up to six and then starts again at one,
    // hence 4, 5, 6, 1, 2, 3. The tick changes the control in place, so the pointer taken before
    // the loop sees every new label.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(dash->tickInitialImport(), "{CMD:UPDATE_CONTROLS}");
        dots.push_back(wait->label.size() - dash->waitMessage.size());
    }
    EXPECT_EQ(dots, (std::vector<std::size_t>{4, 5, 6, 1, 2, 3}));

    setSetting("is_initial_import_pay", DynValue(false));
    const std::size_t before = dash->controls.size();
    // The page holds its own list: it fetches the one that now holds the dashboard.
    EXPECT_EQ(dash->tickInitialImport(), "{CMD:REFRESH_ALL}");
    // The waiting message is hidden and not removed: the same control is still found by its name,
    // while the dashboard's controls make the list longer.
    EXPECT_FALSE(wait->isVisible);
    EXPECT_EQ(Field::getControl(dash->controls, "timerInitialImport")->value, GenValue(std::int64_t{0}));
    EXPECT_EQ(Field::getControl(dash->controls, "wait"), wait);
    EXPECT_GT(dash->controls.size(), before);
    EXPECT_TRUE(has("timer"));
    EXPECT_TRUE(has("btnRefresh"));
    EXPECT_TRUE(dash->built);
}

// ---- Amounts and changes.

TEST(DashboardAmountTest, AmountsAreGroupedByThreeWithTheSignInFront) {
    // Amounts are rounded to whole numbers, and one that rounds to zero shows nothing. The unit is
    // chosen before rounding: 99999999 is still counted in thousands, and its 99999.999 then
    // becomes "100.000K". Likewise -1234567890123 is -1234567.89 million and shows as
    // "-1.234.568M".
    const std::vector<std::pair<double, std::string>> cases = {
        {0, ""},           {0.004, ""},        {-0.004, ""},        {0.6, "1"},          {950, "950"},
        {1234, "1.234"},   {-123, "-123"},     {-1234, "-1.234"},   {99999, "99.999"},   {123456, "123K"},
        {-123456, "-123K"}, {99999999, "100.000K"}, {250000000, "250M"}, {-250000000, "-250M"},
        {1e12, "1.000.000M"}, {-1234567890123.0, "-1.234.568M"},
    };
    for (const auto& [amount, shown] : cases) EXPECT_EQ(UiGenDashboard::_amount(amount), shown) << amount;
}

TEST(DashboardAmountTest, AChangeIsAgainstThePreviousValuesSize) {
    struct Case {
        double value, previous;
        std::string shown;
    };
    // The difference is divided by the previous value without its sign, so the sign of the result
    // tells the direction even below zero: from -100 to -50 is 50 / 100, "+50 %", and from -100 to
    // 100 is 200 / 100, "+200 %". A previous value of 0 gives no text, and 0.5 rounds up to "+1
    // %".
    const std::vector<Case> cases = {
        {1250, 1000, "+25 %"}, {800, 1000, "-20 %"}, {1000, 1000, "0 %"},  {500, 0, ""},
        {100, -100, "+200 %"}, {-200, -100, "-100 %"}, {-50, -100, "+50 %"}, {1005, 1000, "+1 %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiGenDashboard::percentChange(c.value, c.previous), c.shown) << c.value << " " << c.previous;
}

TEST_F(DashboardScreenTest, TheTurnoverCellsShowTheirYearsAndTheirChanges) {
    someDocuments();
    StatDashBoard s = threeYears();
    // Two equal years give the "0 %" case, and 1250 against 1000 gives +25 %. In the year to date,
    // 0 before 400 tests the missing base, and 500 against 400 is again +25 %.
    s.listTO = {1000, 1000, 1250};
    s.listYTD = {0, 400, 500};
    store(s);
    open();
    EXPECT_EQ(text("currency"), "€");
    EXPECT_EQ(text("year2023"), "2023");
    EXPECT_EQ(text("to.label"), "Turnover");
    EXPECT_EQ(text("ytd.label"), "YTD");
    EXPECT_EQ(text("to.2023"), "1.000");
    EXPECT_EQ(text("to.2025"), "1.250");
    EXPECT_EQ(Field::getControl(dash->controls, "to.2024")->widthPercentage, 21);
    // March: the first year and the last year carry no change; 2024 against 2023 does.
    EXPECT_EQ(label("to.2023"), "");
    EXPECT_EQ(label("to.2024"), "0 %");
    EXPECT_EQ(label("to.2025"), "");
    // The year to date: against the previous year's whatever the month; none against 0.
    EXPECT_EQ(label("ytd.2023"), "");
    EXPECT_EQ(label("ytd.2024"), "");
    EXPECT_EQ(label("ytd.2025"), "+25 %");
    EXPECT_EQ(text("ytd.2023"), "");

    // In December the last year's change is shown.
    dash->today = [] { return DateTime::local(2025, 12, 2, 9, 0); };
    open();
    EXPECT_EQ(label("to.2025"), "+25 %");
}

TEST_F(DashboardScreenTest, ANarrowScreenShowsTheLastTwoYearsAndTheChartStillDrawsThree) {
    someDocuments();
    store(threeYears());
    // The screen size is read when the form is built, so it has to be set before open().
    setScreenMetricsSource([] { return ScreenMetrics{599, 900}; });
    open();
    EXPECT_FALSE(has("year2023"));
    EXPECT_FALSE(has("to.2023"));
    EXPECT_TRUE(has("to.2024"));
    EXPECT_TRUE(has("ytd.2025"));
    // Two year columns get 32 percent each, where three get 21.
    EXPECT_EQ(Field::getControl(dash->controls, "to.2025")->widthPercentage, 32);
    EXPECT_EQ(Field::getControl(dash->controls, "to.2025")->textStyle->fontSize, 12);
    // The narrow layout drops cells, not figures: the chart takes its rows from the stored
    // statistics and keeps 2023.
    EXPECT_EQ(chartRows().size(), 3u);

    setScreenMetricsSource([] { return ScreenMetrics{1280, 900}; });
    open();
    EXPECT_TRUE(has("to.2023"));
    EXPECT_EQ(Field::getControl(dash->controls, "to.2025")->textStyle->fontSize, 14);
}

// ---- The chart.

TEST_F(DashboardScreenTest, TheChartIsInThousandsFromTenThousandAndAnUnchangedTickRefreshesNothing) {
    someDocuments();
    StatDashBoard s = threeYears();
    // A single year whose largest month stays just under 10000, so the values are drawn as they
    // are.
    s.array = {{100, 200, 9999.5, 9999.5, 9999.5, 9999.5, 9999.5, 9999.5, 9999.5, 9999.5, 9999.5, 9999.5}};
    store(s);
    open();
    ASSERT_EQ(chartRows().size(), 1u);
    EXPECT_EQ(chartRows()[0][2], 9999.5);

    s = threeYears();
    store(s);
    open();
    ASSERT_EQ(chartRows().size(), 3u);
    // The largest value decides the scale for the whole chart: 36000 is past the limit, so
    // December 2025 becomes 36 and January 2023 becomes 1, although its 1000 alone would not have
    // been scaled.
    EXPECT_EQ(chartRows()[2][11], 36);
    EXPECT_EQ(chartRows()[0][0], 1);
    EXPECT_EQ(dash->tick(), "");

    // While the turnover is being computed the chart stays; new figures then refresh the page.
    s.array[0][0] = 1500;
    s.computingTO = true;
    store(s);
    // Only the full refresh is ruled out here, because the tick may still answer a redraw for
    // other controls that show the computing state.
    EXPECT_NE(dash->tick(), "{CMD:REFRESH_ALL}");
    EXPECT_EQ(chartRows()[0][0], 1);
    s.computingTO = false;
    store(s);
    EXPECT_EQ(dash->tick(), "{CMD:REFRESH_ALL}");
    // 1500 in thousands. The next tick finds the same figures and answers nothing, so one change
    // leads to one refresh.
    EXPECT_EQ(chartRows()[0][0], 1.5);
    EXPECT_EQ(dash->tick(), "");
}

TEST_F(DashboardScreenTest, WithoutFiguresThereIsNoChartUntilTheFirstValueAsksForAFullFetch) {
    someDocuments();
    StatDashBoard s = threeYears();
    // With no rows the chart control is left out altogether, not drawn empty. When the first rows
    // come in, a redraw of the existing controls could not show it, so the tick asks for the whole
    // list.
    s.array.clear();
    store(s);
    open();
    EXPECT_FALSE(has("lineChart"));
    EXPECT_EQ(dash->tick(), "");
    store(threeYears());
    EXPECT_EQ(dash->tick(), "{CMD:REFRESH_ALL}");
}

// ---- The cards.

TEST_F(DashboardScreenTest, CardsShowACheckAWarningOrTheCalculatorAndTheirTexts) {
    someDocuments();
    StatDashBoard s = threeYears();
    // One card for each state: a count of 0 gives the check, a count above 0 the warning, and a
    // running stock computation gives the stock cards the calculator whatever their counts are.
    s.countToDeliver = 0;
    s.countToInvoice = 3;
    s.amountToInvoice = 1234.56;
    s.countToSendToPeppol = 2;
    s.computingStock = true;
    store(s);
    open();
    const auto iconOf = [&](const std::string& card) {
        GenControlPtr c = cardPart(card, ".icon");
        // A missing card yields a marker icon, so the comparison fails with a readable name
        // instead of a null access.
        return c && c->value.is<GenIcon>() ? c->value.get<GenIcon>() : GenIcon{"<none>", std::nullopt};
    };
    EXPECT_EQ(iconOf("toDeliver"), (GenIcon{"check_circle", 0xFF43A047}));
    EXPECT_EQ(iconOf("toInvoice"), (GenIcon{"warning", 0xFFFB8C00}));
    EXPECT_EQ(iconOf("stockLowerMin").name, "calculate");
    EXPECT_EQ(iconOf("futureStockLowerMin").name, "calculate");
    // The amount is rounded to whole euros, 1234.56 to 1235, and has no grouping dot, unlike the
    // turnover cells.
    EXPECT_EQ(cardPart("toInvoice", ".text")->label, "3 deliveries to invoice (1235 €)");
    EXPECT_EQ(cardPart("toDeliver", ".text")->label, "0 orders to deliver (0 €)");
    EXPECT_EQ(cardPart("toSendToPeppol", ".text")->label, "2 documents not sent to Peppol");
    EXPECT_EQ(Field::getControl(dash->controls, "rejectedByPeppol")->genCard->objectId, 5);

    // The stock computed: the tick replaces the icons and answers a redraw; then nothing.
    s.computingStock = false;
    s.futureStockLowerZero = 4;
    store(s);
    // The cards are already on the page and only their contents change, so a redraw is enough and
    // no new fetch is asked for.
    EXPECT_EQ(dash->tick(), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(iconOf("stockLowerMin").name, "check_circle");
    EXPECT_EQ(iconOf("futureStockLowerZero").name, "warning");
    EXPECT_EQ(cardPart("futureStockLowerZero", ".text")->label, "4 products below zero stock");
    EXPECT_EQ(dash->tick(), "");
}

TEST_F(DashboardScreenTest, WithoutOrdersOrADeliveryJournalTheirCardsAreNotThere) {
    someDocuments();
    store(threeYears());
    // The switches are saved after SetUp turned them on and before open(), which reads them.
    // Without ORDER the delivery card goes but the invoicing card stays; without STOCK the "stock"
    // control goes together with its card.
    ASSERT_EQ(Use::saveSync("ORDER", false), "");
    ASSERT_EQ(Use::saveSync("STOCK", false), "");
    open();
    EXPECT_FALSE(has("toDeliver"));
    EXPECT_TRUE(has("toInvoice"));
    EXPECT_TRUE(has("toCheckPeppol"));
    EXPECT_FALSE(has("stock"));
    EXPECT_FALSE(has("stockLowerMin"));
}

TEST_F(DashboardScreenTest, ATapOpensTheListOfItsCardOnlyWhileTheCardIsShown) {
    someDocuments();
    store(threeYears());
    open();
    test::RecordingPageHost page;
    // Calls the card's select with its own objectId. The recording page host keeps the pushed
    // routes instead of opening them, so their order can be compared afterwards.
    const auto tap = [&](const std::string& card) {
        GenControlPtr c = Field::getControl(dash->controls, card);
        return test::answerOf(c->genCard->select(page.ref(), c->genCard->objectId));
    };
    for (const std::string& card : {"toDeliver", "toInvoice", "rejectedByPeppol"}) tap(card);
    tap("futureStockLowerMin");
    std::vector<std::string> opened;
    for (const RouteSettings& r : page.pushes) {
        EXPECT_EQ(r.name, "/gen_list");
        opened.push_back(std::get<GenListArguments>(r.arguments).tableName);
    }
    // The document cards share one list and differ in the action they set on it, which the next
    // test checks; the stock card leads to a list of its own.
    EXPECT_EQ(opened, (std::vector<std::string>{"DocSelect", "DocSelect", "DocSelect", "process.OrderToSupplier"}));

    // The form was fetched again without the card being tapped: nothing opens.
    GenControlPtr old = Field::getControl(dash->controls, "toInvoice");
    // The pointer keeps the tapped card alive after the list is emptied. Its select no longer
    // finds the card among the dashboard's controls and pushes nothing, so the count stays at the
    // four earlier taps.
    dash->controls.clear();
    test::answerOf(old->genCard->select(page.ref(), old->genCard->objectId));
    EXPECT_EQ(page.pushes.size(), 4u);
}

TEST_F(DashboardScreenTest, ATapSetsTheRegisteredSelectionToItsCardsAction) {
    someDocuments();
    store(threeYears());
    auto select = std::make_shared<UiGenDocSelect>();
    // Starts with the opposite of what a tap should leave, so that the reset of the filter can be
    // seen. The form must be registered before the taps, which change this very instance.
    select->filter.showSelectedOnly = true;
    GenListForm::registerForm(select, true);
    open();
    test::RecordingPageHost page;
    struct Case {
        std::string card;
        DocSelectAction action;
    };
    for (const Case& c : std::vector<Case>{{"rejectedByPeppol", DocSelectAction::peppolRejected},
                                           {"toInvoice", DocSelectAction::invoice},
                                           {"toCheckPeppol", DocSelectAction::peppolCheck}}) {
        // Put back for each card, so that every tap has to set it itself.
        select->selectAll = false;
        GenControlPtr card = Field::getControl(dash->controls, c.card);
        ASSERT_TRUE(card) << c.card;
        test::answerOf(card->genCard->select(page.ref(), card->genCard->objectId));
        EXPECT_EQ(select->selectAction, c.action) << c.card;
        EXPECT_TRUE(select->selectAll);
        EXPECT_FALSE(select->filter.showSelectedOnly);
    }
    // Registered forms are kept in static state, which would otherwise reach into the next test.
    GenListForm::clearRegisteredFolderSpecific();
}

// ---- Peppol, the refresh button, the guides.

TEST_F(DashboardScreenTest, ThePeppolExplanationFollowsTheCompanysEnvironment) {
    someDocuments();
    store(threeYears());
    struct Case {
        std::string environment, start;
        ArgbColor color;
    };
    // The stored value has to match exactly: "prod" is not taken for production but reported as
    // invalid, and an empty value has a text of its own. Both of these are red, test is orange and
    // production is green.
    const std::vector<Case> cases = {
        {"", "Peppol environment not defined.\nPlease go to Settings / Company data.", 0xFFE53935},
        {"integration", "Peppol is in test.\nYou can switch to production in Settings / Company data.", 0xFFFB8C00},
        {"production", "Peppol is in production.\nYou can switch to test in Settings / Company data.", 0xFF43A047},
        {"prod", "Peppol environment invalid.\nPlease go to Settings / Company data.", 0xFFE53935},
    };
    for (const Case& c : cases) {
        setSetting(SettingsCompany::keyPeppolEnvironment(), DynValue(c.environment), true);
        open();
        GenControlPtr text = Field::getControl(dash->controls, "peppolExplanation");
        ASSERT_TRUE(text && text->textStyle) << c.environment;
        EXPECT_EQ(text->label, c.start) << c.environment;
        EXPECT_EQ(text->textStyle->color, c.color) << c.environment;
        EXPECT_EQ(text->textStyle->fontWeight, 700);
    }

    // The environment is read when the dashboard is built: a tick reads the stored figures alone.
    setSetting(SettingsCompany::keyPeppolEnvironment(), DynValue(std::string("integration")), true);
    open();
    setSetting(SettingsCompany::keyPeppolEnvironment(), DynValue(std::string("production")), true);
    EXPECT_EQ(dash->tick(), "");
    EXPECT_EQ(label("peppolExplanation").rfind("Peppol is in test.", 0), 0u);
    open();
    EXPECT_EQ(label("peppolExplanation").rfind("Peppol is in production.", 0), 0u);
}

// A company that receives documents over Peppol finds their import in the Peppol block: the
// button opens the task's launcher.
TEST_F(DashboardScreenTest, APeppolReceiverOpensTheImportOfReceivedDocumentsFromThePeppolBlock) {
    someDocuments();
    store(threeYears());
    open();
    // The receiver setting has not been switched on yet, so the button is absent, not merely
    // disabled.
    EXPECT_FALSE(has(UiGenDashboard::kDashImportPeppolButton));
    setSetting(SettingsCompany::keyPeppolReceiver(), DynValue(true), true);
    open();
    GenControlPtr button = Field::getControl(dash->controls, UiGenDashboard::kDashImportPeppolButton);
    ASSERT_TRUE(button && button->validate);
    test::RecordingPageHost page;
    // A button does its work in validate, which gets the form's controls and the page. The empty
    // answer carries no command; the effect is the one pushed route.
    EXPECT_EQ(test::answerOf(button->validate(dash->controls, page.ref())), "");
    ASSERT_EQ(page.pushes.size(), 1u);
    EXPECT_EQ(page.pushes[0].name, "/gen_form");
    const auto& form = std::get<GenFormArguments>(page.pushes[0].arguments);
    EXPECT_EQ(form.tableName, "BaseBL");
    EXPECT_EQ(form.parentTableName, "process.ImportPeppol");
}

TEST_F(DashboardScreenTest, RefreshMarksTheDocumentsChangedAndFetchesEverything) {
    someDocuments();
    store(threeYears());
    open();
    // Lets work started by open() finish first, so that it cannot touch the setting or the stored
    // figures after the next line.
    BackgroundWorker::waitAll();
    // With the mark cleared, the computation expected below can come only from the one that
    // refresh() sets.
    setSetting("no_cache_doc_updated", DynValue(false));
    EXPECT_EQ(dash->refresh(), "{CMD:REFRESH_ALL}");
    // Forced although nothing changed: the computation that started took the change back.
    EXPECT_TRUE(dash->stat.anyComputing());
    BackgroundWorker::waitAll();
    EXPECT_EQ(settingOf("no_cache_doc_updated", DynValue(true)), DynValue(false));
    const StatDashBoard done = UiGenDashboard::getStat(0, 0);
    EXPECT_FALSE(done.anyComputing());
    EXPECT_TRUE(done.dateLastCompute.has_value());
    // The years come from the documents of 2023 and 2025, not from the zeros passed to getStat.
    EXPECT_EQ(done.yearFrom, 2023);
    EXPECT_EQ(done.yearTo, 2025);
}

TEST_F(DashboardScreenTest, AGuideOpensThroughTheWindowsOpenerOrSaysItsAddressIsNotSet) {
    // No documents are stored, so this is the welcome, where the two guide links are.
    open();
    test::RecordingPageHost page;
    std::vector<std::string> opened;
    // Captured by reference, so setting it to false later makes the installed opener report a
    // failure.
    bool answer = true;
    UiGenDashboard::setWebOpener([&](const std::string& address) {
        opened.push_back(address);
        return answer;
    });
    const auto click = [&](const std::string& link) {
        return test::answerOf(Field::getControl(dash->controls, link)->validate(dash->controls, page.ref()));
    };
    // Without an address the opener is not called at all, and the user gets a message instead.
    EXPECT_EQ(click("docFrench"), "");
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(page.toasts.size(), 1u);
    EXPECT_EQ(page.toasts[0], "The address of this guide is not set.");

    // The first address belongs to the French guide and the second to the Dutch one, as the clicks
    // below show.
    UiGenDashboard::setGuideAddresses({"https://guides.invalid/fr", "https://guides.invalid/nl", "", ""});
    click("docDutch");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://guides.invalid/nl"}));
    answer = false;
    click("docFrench");
    EXPECT_EQ(page.toasts.back(), "The guide could not be opened.");
    UiGenDashboard::setWebOpener(nullptr);
    click("docFrench");
    // One message for the missing address, one for the opener that failed and one for having no
    // opener; the Dutch guide opened and added none.
    EXPECT_EQ(page.toasts.size(), 3u);
}

// ---- The stock view zoom.

TEST_F(DashboardScreenTest, TheStockViewZoomIsReachedByItsNameAndHoldsOneExplanation) {
    // Emptied first, so that the forms found below come from the registration on the next line.
    GenListForm::clearRegisteredAll();
    RegisterGenListForm::folder();
    std::shared_ptr<GenListForm> form = GenListForm::getRegistered("StockViewZoom");
    ASSERT_TRUE(std::dynamic_pointer_cast<UiGenStockViewZoom>(form));
    EXPECT_EQ(test::answerOf(form->genFormGetTitle(GenRequest{})), "Back orders by size");
    GenControls controls = test::answerOf(form->genFormGetControls(GenRequest{}));
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0]->fieldName, "explanations");
    EXPECT_EQ(controls[0]->label, "Stock view zoom - TODO");
    EXPECT_EQ(controls[0]->textStyle->fontSize, 12);
    // Neither a save nor a delete handler is set, so the form has only its text to show.
    EXPECT_FALSE(form->formSave);
    EXPECT_FALSE(form->formDelete);
    EXPECT_TRUE(std::dynamic_pointer_cast<UiGenDashboard>(GenListForm::getRegistered("Dashboard")));
    GenListForm::clearRegisteredAll();
}

}  // namespace
}  // namespace neska

// What the settings pages cost on a folder with journals, warehouses, VAT codes and accounts:
// each page built (target under 30 ms), a show-and-hide or count change validated (under 16 ms)
// and a page saved in its transaction (under 50 ms). Run by hand:
//   build-<name>/bench/settings_pages_bench

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_setting.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_analytics.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_groups.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_options.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_prices_items.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_pay.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_toggle.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

// Fills one folder with journals, lookup codes, settings and counts, then times the settings pages
// built on it: opening, validating a changed field, and saving. storeCode puts one code with a
// made-up name into a lookup table for prepare, which the first benchmark to run completes for all
// the others. Pages come from Make functions, called only once the folder is ready. buildPage asks
// for the controls in every pass, while savePage asks once and saves the same controls again and
// again. The validate benchmarks write a new value into one control and call that control's own
// validate function with the whole list.
void storeCode(const char* table, const std::string& code) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    c.valueAlphas[0] = code;
    c.valueAlphas[1] = "Name of " + code;
    bench::check(LookupCodeLDAO(table).save(c), "a lookup code");
}

void prepare() {
    // Runs once, however many benchmarks call prepare and however often the library repeats each
    // of them. All of them share the one folder, so a value stored here is the starting point of
    // every page.
    static const bool done = [] {
        bench::openFolder("settingspages");
        bench::check(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(std::int64_t{1})),
                     "no export");
        // Switched on here because BM_ValidateStockInDays takes "on" as its starting state and
        // turns it off in its first pass.
        bench::check(Use::saveSync("STOCKINDAY", true), "the stock in days");
        for (int i = 0; i < 12; ++i) {
            Result<Journal> made = JournalLDAO::create();
            if (!made.ok()) bench::check(made.error(), "a journal");
            Journal j = std::move(made).value();
            j.journalId = "J" + std::to_string(i);
            // Odd numbers get CD and even ones CI, so J0 to J11 are six journals of each type.
            j.type = i % 2 ? "CD" : "CI";
            j.names = {"Journal " + std::to_string(i)};
            bench::check(JournalLDAO::justSaveSync(j), "a journal");
        }
        for (int i = 0; i < 10; ++i) storeCode("STOCK", "W" + std::to_string(i));
        for (const char* code : {"M21", "21", "EM21", "E", "XM", "X"}) storeCode("VAT", code);
        for (const char* code : {"604000", "700000"}) storeCode("ACCOUNT", code);
        // The heaviest price, item and analytics pages: three company languages, nine tariffs,
        // nine item languages and nine row plans inheriting from third parties and items.
        for (const auto& [key, code] : {std::pair{"COMPANY_LANG1", "F"}, std::pair{"COMPANY_LANG2", "N"},
                                        std::pair{"COMPANY_LANG3", "D"}})
            bench::check(FolderHooks::saveSettingIsolate(key, DynValue(std::string(code))), "a company language");
        for (const char* code : {"EUR", "USD", "GBP"}) storeCode("CURRENCY", code);
        for (const char* option : {"TARIF", "ANA_LINE", "ANA_CUST", "ANA_ART"})
            bench::check(Use::saveSync(option, true), "an option");
        // The counts of 9 for tariffs and item languages are also where validatePageCount starts
        // from. Change them together, or its first pass no longer begins at the stored count.
        for (const auto& [key, count] : {std::pair{"ART_TARIF", 9}, std::pair{"ART_LANG", 9},
                                         std::pair{"LINE_ANA", 9}, std::pair{"CUST_ANA", 3},
                                         std::pair{"ART_ANA", 3}})
            bench::check(Count::saveSync(key, count), "a count");
        // Nine reminder levels in three languages, two taxes.
        for (const char* code : {"F", "N", "E"}) bench::check(LookupCodeLDAO("LANGUAGE").createIfNotExist(code, code), "a language");
        // Nine is the high end used by BM_ValidatePaymentLevels, so its first pass, down to 1, is
        // a real change.
        bench::check(FolderHooks::saveSettingIsolate("REMINDER_LEVEL_COUNT", DynValue(std::int64_t{9})), "the levels");
        // The two tax types stored below belong to this count. BM_ValidateTaxCount starts from
        // these two taxes and then moves between 0 and 5.
        bench::check(Count::saveSync("TAX", 2), "the taxes");
        bench::check(FolderHooks::saveSettingIsolate("TAX_TYP1", DynValue(std::string("RECUPEL"))), "tax 1");
        bench::check(FolderHooks::saveSettingIsolate("TAX_TYP2", DynValue(std::string("BEBAT"))), "tax 2");
        // Comes after the last write, so that the pages read what was stored and not something
        // cached while the folder was being filled.
        CacheService::clear();
        return true;
    }();
    (void)done;
}

using Make = std::function<std::shared_ptr<GenListForm>()>;

void buildPage(benchmark::State& state, const Make& make, const std::string& argument) {
    prepare();
    // Made after prepare, so that a page which reads settings in its constructor finds the folder
    // open. The same object answers every pass, so whatever a page keeps between two calls counts
    // in its favour from the second pass on.
    std::shared_ptr<GenListForm> page = make();
    GenRequest r;
    // The argument travels in the field for the parent table: "COLOR" tells the toggle page what
    // to show, and pages without an argument get an empty string.
    r.parentTableName = argument;
    std::size_t size = 0;
    for (auto _ : state) {
        GenControls controls = bench::answerOf(page->genFormGetControls(r));
        // Taken in every pass, but only the last value is reported. It lets a slower page be told
        // from a larger one.
        size = controls.size();
        benchmark::DoNotOptimize(controls.data());
    }
    state.counters["controls"] = static_cast<double>(size);
}

void savePage(benchmark::State& state, const Make& make, const std::string& argument = "") {
    prepare();
    std::shared_ptr<GenListForm> page = make();
    GenRequest r;
    // Set before the controls are asked for, as the same request is used for opening and for
    // saving and both must name the same page.
    r.parentTableName = argument;
    // Opening the page is left out of the time. The controls go back as they came, so every pass
    // repeats the same save and the stored values are not moved on from pass to pass.
    r.controls = bench::answerOf(page->genFormGetControls(r));
    for (auto _ : state) {
        const std::int64_t answer = bench::answerOf(page->genFormSave(r));
        // A save answers 1 when it succeeded. For any other answer the benchmark is marked as
        // failed with the error the page kept.
        if (answer != 1) state.SkipWithError(page->lastError.c_str());
    }
}

// Each of these functions returns a way to make a page and not the page itself. The benchmark
// evaluates toggle() before prepare has run, but the constructor is reached only when buildPage or
// savePage calls make().
Make toggle() { return [] { return std::make_shared<UiGenSettingsToggle>(); }; }
Make inventory() { return [] { return std::make_shared<UiGenSettingsOptionsInventory>(); }; }
Make orders() { return [] { return std::make_shared<UiGenSettingsOptionsOrder>(); }; }
Make accounting() { return [] { return std::make_shared<UiGenSettingsOptionsAccounting>(); }; }
Make projects() { return [] { return std::make_shared<UiGenSettingsOptionsProject>(); }; }
Make tariffs() { return [] { return std::make_shared<UiGenSettingsPricesTariff>(); }; }
Make discounted() { return [] { return std::make_shared<UiGenSettingsPricesDiscounted>(); }; }
Make barcodes() { return [] { return std::make_shared<UiGenSettingsItemsBarcode>(); }; }
Make itemFields() { return [] { return std::make_shared<UiGenSettingsItemsFields>(); }; }
Make itemLanguages() { return [] { return std::make_shared<UiGenSettingsItemsLanguages>(); }; }
Make analytics() { return [] { return std::make_shared<UiGenSettingsAnalytics>(); }; }
Make payments() { return [] { return std::make_shared<UiGenSettingsOptionsPayment>(); }; }
Make pos() { return [] { return std::make_shared<UiGenSettingsOptionsPos>(); }; }
Make taxes() { return [] { return std::make_shared<UiGenSettingsOptionsTax>(); }; }
// The only page here that comes from a function of another class and not from its own constructor.
// Its result is turned into the shared pointer that Make promises.
Make ubl() { return [] { return std::shared_ptr<GenListForm>(UiGenSettingsSwitchPages::ubl()); }; }

void BM_BuildToggle(benchmark::State& s) { buildPage(s, toggle(), "COLOR"); }
void BM_BuildSwitchUbl(benchmark::State& s) { buildPage(s, ubl(), ""); }
void BM_BuildInventory(benchmark::State& s) { buildPage(s, inventory(), ""); }
void BM_BuildOrders(benchmark::State& s) { buildPage(s, orders(), ""); }
void BM_BuildAccounting(benchmark::State& s) { buildPage(s, accounting(), ""); }
void BM_BuildProjects(benchmark::State& s) { buildPage(s, projects(), ""); }
void BM_BuildPayments(benchmark::State& s) { buildPage(s, payments(), ""); }
void BM_BuildPos(benchmark::State& s) { buildPage(s, pos(), ""); }
void BM_BuildTaxes(benchmark::State& s) { buildPage(s, taxes(), ""); }

// The page's own count field moved between its ends (payments: 1 and 9 levels of three languages).
void changeCount(benchmark::State& state, const Make& make, const std::string& field, int low, int high) {
    prepare();
    std::shared_ptr<GenListForm> page = make();
    // Asked for once. The validate calls below get this same list by name and add or remove
    // controls in it, so each pass starts from what the one before left.
    GenControls controls = bench::answerOf(page->genFormGetControls(GenRequest{}));
    GenControlPtr count = Field::getControl(controls, field);
    // Checked before the loop because both the control and its function are used there without
    // another test. A renamed field ends the benchmark with a message and not with a null pointer.
    if (!count || !count->validate) {
        state.SkipWithError("no count field");
        return;
    }
    int shown = high;
    for (auto _ : state) {
        // shown starts at the high end, so the first pass goes to the low one: for the payments 1,
        // 9, 1, 9 and so on. Every pass is a change, and the time reported is the mean of growing
        // and shrinking.
        shown = shown == high ? low : high;
        // The field holds its count as text, so 9 is written as "9".
        count->value = std::to_string(shown);
        benchmark::DoNotOptimize(bench::answerOf(count->validate(controls, PageRef())));
    }
    // The size after the last pass. An odd number of passes ends at the low count and an even
    // number at the high one, so this figure can differ between runs.
    state.counters["controls"] = static_cast<double>(controls.size());
}

void BM_ValidatePaymentLevels(benchmark::State& s) { changeCount(s, payments(), "!REMINDER_LEVEL_COUNT", 1, 9); }
// The folder holds two taxes, so the first pass goes from 2 to 0 and the later ones between 5 and
// 0.
void BM_ValidateTaxCount(benchmark::State& s) { changeCount(s, taxes(), "!COUNT_TAX", 0, 5); }

void BM_ValidateLoyaltyOnDiscount(benchmark::State& state) {
    prepare();
    UiGenSettingsOptionsPos page;
    GenControls controls = bench::answerOf(page.genFormGetControls(GenRequest{}));
    GenControlPtr onDiscount = Field::getControl(controls, "@POS_FIDELITY_ACCEPT_DISCOUNT");
    // Flipped before it is used, so the first pass validates the switch turned off.
    bool on = true;
    for (auto _ : state) {
        on = !on;
        onDiscount->value = on;
        // Calls the validator that the page attached to this control, with the full list, as the
        // controls it shows or hides are found there.
        benchmark::DoNotOptimize(bench::answerOf(onDiscount->validate(controls, PageRef())));
    }
}

void BM_BuildTariffs(benchmark::State& s) { buildPage(s, tariffs(), ""); }
void BM_BuildDiscounted(benchmark::State& s) { buildPage(s, discounted(), ""); }
void BM_BuildBarcodes(benchmark::State& s) { buildPage(s, barcodes(), ""); }
void BM_BuildItemFields(benchmark::State& s) { buildPage(s, itemFields(), ""); }
void BM_BuildItemLanguages(benchmark::State& s) { buildPage(s, itemLanguages(), ""); }
// Opened for another key each time, so that the plans are read from the store at every build.
void BM_BuildAnalyticsRows(benchmark::State& state) {
    prepare();
    // One page object for all passes. It is the change of key, not a new page, that makes it read
    // its plans again.
    UiGenSettingsAnalytics page;
    std::size_t size = 0;
    bool rows = false;
    for (auto _ : state) {
        // Starts with ANA_LINE and alternates from there, so the time reported is the mean of both
        // pages.
        rows = !rows;
        GenRequest r;
        r.parentTableName = rows ? "ANA_LINE" : "ANA_CUST";
        GenControls controls = bench::answerOf(page.genFormGetControls(r));
        // Only the ANA_LINE page is counted. The two keys open different pages, and the last pass
        // could be either of them.
        if (rows) size = controls.size();
        benchmark::DoNotOptimize(controls.data());
    }
    state.counters["controls"] = static_cast<double>(size);
}

// A page's own count field moved between its lowest and highest count.
void validatePageCount(benchmark::State& state, const Make& make, const std::string& countField, int low) {
    prepare();
    std::shared_ptr<GenListForm> page = make();
    GenControls controls = bench::answerOf(page->genFormGetControls(GenRequest{}));
    GenControlPtr count = Field::getControl(controls, countField);
    // Leaves before the loop, which calls count->validate in every pass without a further test.
    if (!count || !count->validate) return state.SkipWithError("no count field");
    // The high end is fixed at 9 for every caller, and only the low end is passed in. It is also
    // the count prepare stored for tariffs and item languages, so the list just opened agrees with
    // it.
    int value = 9;
    for (auto _ : state) {
        // With low = 0 the values run 0, 9, 0, 9. Setting the same count twice in a row would
        // measure a validation with nothing to change.
        value = value == 9 ? low : 9;
        count->value = std::to_string(value);
        benchmark::DoNotOptimize(bench::answerOf(count->validate(controls, PageRef())));
    }
}
void BM_ValidateTariffCount(benchmark::State& s) { validatePageCount(s, tariffs(), "!COUNT_ART_TARIF", 0); }
// The low end is 1 here and 0 for the tariffs, so one language always stays on the page while the
// tariffs go away altogether.
void BM_ValidateLanguageCount(benchmark::State& s) { validatePageCount(s, itemLanguages(), "!COUNT_ART_LANG", 1); }
void BM_ValidateBarcodeType(benchmark::State& state) {
    prepare();
    UiGenSettingsItemsBarcode page;
    GenControls controls = bench::answerOf(page.genFormGetControls(GenRequest{}));
    GenControlPtr type = Field::getControl(controls, "!BARCODE_TYPE");
    if (!type || !type->validate) return state.SkipWithError("no type field");
    bool ean = false;
    for (auto _ : state) {
        ean = !ean;
        // Set by field name through the list, where the other benchmarks write to the control they
        // hold. The first pass chooses "2", the next one "1".
        Field::setControlValue(controls, std::string(ean ? "2" : "1"), "!BARCODE_TYPE");
        benchmark::DoNotOptimize(bench::answerOf(type->validate(controls, PageRef())));
    }
}

void BM_ValidateStockInDays(benchmark::State& state) {
    prepare();
    UiGenSettingsOptionsInventory page;
    GenControls controls = bench::answerOf(page.genFormGetControls(GenRequest{}));
    GenControlPtr toggle = Field::getControl(controls, "@USE_STOCKINDAY");
    // Matches the option as prepare stored it, so the first pass really turns it off.
    bool on = true;
    for (auto _ : state) {
        on = !on;
        toggle->value = on;
        benchmark::DoNotOptimize(bench::answerOf(toggle->validate(controls, PageRef())));
    }
}

// Nine groups of four settings, the count moved between 1 and 9.
void BM_ValidateGroupCount(benchmark::State& state) {
    prepare();
    // Needs no settings page: the list, its count field and its groups are put together here, so
    // the time is that of the group validator alone.
    UiGenSettingsGroups::Spec spec;
    // The name is derived from the same key as the count control made below. With two different
    // keys the validator would look for a field that is not in the list.
    spec.countField = FieldSetting::fieldNameCount("ART_TARIF");
    spec.min = 0;
    spec.max = 9;
    // Repeats the bounds 0 and 9 as text, so it has to change along with min and max.
    spec.message = "649^The number of tariffs must be between 0 and 9";
    // Makes the controls of group number i. It captures nothing, so the copies of spec that are
    // passed on do not depend on any variable of this function.
    spec.group = [](int i) {
        const std::string prefix = std::to_string(i) + "#";
        // For i = 3 the group is the separator "3#sep" titled "Group 3", followed by the settings
        // TAX_DET3, TAX_INCL_IN_VATINCJNL3, TAX_TYP3 and TAX_ARTID3 with the prefix "3#". That
        // makes five controls a group, or 45 for nine groups.
        GenControls group{Field::separator(prefix + "sep", "Group " + std::to_string(i))};
        for (const char* key : {"TAX_DET", "TAX_INCL_IN_VATINCJNL", "TAX_TYP", "TAX_ARTID"})
            group.push_back(FieldSetting::settingControl(key + std::to_string(i), {.prefixKey = prefix}));
        return group;
    };
    // Must stay the first control, since the loop reaches it as controls[0]. The groups are
    // appended behind it.
    GenControls controls{FieldSetting::countControl("ART_TARIF", "Count")};
    // Assigned after the control is made, so it takes the place of any validator the control came
    // with.
    controls[0]->validate = UiGenSettingsGroups::validator(spec);
    // The list starts with as many groups as the variable count says below. If the two differed,
    // the first pass would not measure the step from nine groups to one.
    UiGenSettingsGroups::appendGroups(controls, spec, 9);
    int count = 9;
    for (auto _ : state) {
        count = count == 9 ? 1 : 9;
        controls[0]->value = std::to_string(count);
        // The validator gets the list that also holds the control it belongs to. It reads the new
        // count there and fits the groups to it.
        benchmark::DoNotOptimize(bench::answerOf(controls[0]->validate(controls, PageRef())));
    }
    // Counts the list as the last pass left it, with nine groups or with one.
    state.counters["controls"] = static_cast<double>(controls.size());
}

void BM_SaveInventory(benchmark::State& s) { savePage(s, inventory()); }
void BM_SaveOrders(benchmark::State& s) { savePage(s, orders()); }
void BM_SaveAccounting(benchmark::State& s) { savePage(s, accounting()); }
void BM_SaveTariffs(benchmark::State& s) { savePage(s, tariffs()); }
void BM_SaveItemLanguages(benchmark::State& s) { savePage(s, itemLanguages()); }
// The row page is the heavier choice here, as prepare stored nine plans for the lines and three
// for the customers.
void BM_SaveAnalyticsRows(benchmark::State& s) { savePage(s, analytics(), "ANA_LINE"); }
void BM_SavePayments(benchmark::State& s) { savePage(s, payments()); }
void BM_SavePos(benchmark::State& s) { savePage(s, pos()); }
void BM_SaveTaxes(benchmark::State& s) { savePage(s, taxes()); }
void BM_SaveToggle(benchmark::State& s) { savePage(s, toggle(), "COLOR"); }
void BM_SaveSwitchUbl(benchmark::State& s) { savePage(s, ubl()); }
void BM_SaveProjects(benchmark::State& s) { savePage(s, projects()); }
void BM_SaveDiscounted(benchmark::State& s) { savePage(s, discounted()); }
void BM_SaveBarcodes(benchmark::State& s) { savePage(s, barcodes()); }
void BM_SaveItemFields(benchmark::State& s) { savePage(s, itemFields()); }

}  // namespace

// Benchmarks run in the order in which they are registered. Building and validating come first and
// the saves last, so the earlier ones work on the folder as prepare left it.
BENCHMARK(BM_BuildToggle)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildSwitchUbl)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildInventory)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildOrders)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildAccounting)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildProjects)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildTariffs)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildDiscounted)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildBarcodes)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildItemFields)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildItemLanguages)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildAnalyticsRows)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ValidateTariffCount)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ValidateLanguageCount)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ValidateBarcodeType)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildPayments)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildPos)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BuildTaxes)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ValidatePaymentLevels)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ValidateTaxCount)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ValidateLoyaltyOnDiscount)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ValidateStockInDays)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ValidateGroupCount)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
// From here on the benchmarks write to the shared folder. A benchmark that depends on the values
// stored by prepare belongs above this line.
BENCHMARK(BM_SaveInventory)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SaveOrders)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SaveAccounting)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SaveTariffs)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SaveItemLanguages)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SaveAnalyticsRows)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SavePayments)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SavePos)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SaveTaxes)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SaveToggle)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SaveSwitchUbl)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SaveProjects)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SaveDiscounted)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SaveBarcodes)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SaveItemFields)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

// The folder is not opened here but by the first benchmark that runs, so a call that only lists
// the benchmarks does not fill it.
int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }

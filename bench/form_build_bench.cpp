// What a screen pays to describe a large form: 200 controls made through the builders, as a
// screen class hands them to the form page. Run by hand:
//   build-<name>/bench/form_build_bench
//
// The mix is that of a long record form: framed groups and rows, captions, text fields,
// drop-downs with their entries, dates, switches, a card control per group (with its ids), and
// the page buttons at the end. Every control, card and column that takes an id gets a new one.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "simple_form_generator/gen_card.h"
#include "simple_form_generator/gen_control.h"
#include "support/bench_folder.h"
#include "tools/date_time.h"

using namespace neska;

namespace {

// The timed loop builds the whole form and drops it again each round, from nine equal groups and
// one closing part. buildForm owns the list: it reserves the space, has addGroup append once per
// group, then appends the closing part itself, so the order of the pushes is the order of the
// controls. The unit map and the date are made once by the benchmark and passed down by reference,
// which keeps their making out of the measured time.
constexpr int kGroups = 9;
// Must equal what buildForm pushes: 9 groups of 20 make 180, and the closing part adds 20. A
// control added to or taken from either place has to be matched here.
constexpr int kControls = 200;

// Gives the Print button a callback of the needed shape; the bench never presses the button.
Task<std::string> answerNothingBench(GenControls, PageRef) { co_return std::string(); }

// One framed group of 20 controls.
void addGroup(GenControls& out, int g, const std::map<std::string, std::string>& units, const DateTime& date) {
    // The group number ends each field name, so the names stay unique across the form: code0 to
    // code8, unit0 to unit8.
    const std::string n = std::to_string(g);
    out.push_back(GenControl::stick());
    out.push_back(GenControl::startRow());
    out.push_back(GenControl::text("Group " + n, {.textStyle = TextStyle{.fontWeight = 700}}));
    out.push_back(GenControl::textField("code" + n, "Code", {.initialValue = "IT" + n, .isNotEmpty = true,
                                                             .maxLength = 20, .widthPercentage = 30}));
    out.push_back(GenControl::textField("name" + n, "Name", {.initialValue = "Chair " + n, .widthPercentage = 70}));
    // A second row opens inside the first, so two endRow calls follow below.
    out.push_back(GenControl::startRow());
    out.push_back(GenControl::row());
    out.push_back(GenControl::dropdown("unit" + n, "Unit", {.dropdownItems = units, .initialValue = "PCS",
                                                            .widthPercentage = 50}));
    out.push_back(GenControl::dateTimePicker("date" + n, date, "Date", 50));
    out.push_back(GenControl::row());
    out.push_back(GenControl::endRow());
    out.push_back(GenControl::switchBox("active" + n, true, "Active", {.widthPercentage = 50}));
    out.push_back(GenControl::checkBox("stock" + n, false, "In stock", {.widthPercentage = 50}));
    out.push_back(GenControl::endRow());
    out.push_back(GenControl::stick());
    out.push_back(GenControl::separator("Details"));
    auto card = GenCard::make({GenCardColumn::fixedWidth({GenControl::text("Price")}, 70),
                               GenCardColumn::variableWidth({GenControl::text("12.50")}, 100)},
                              g);
    out.push_back(GenControl::genCardControl(std::move(card)));
    out.push_back(GenControl::buttonFunction("Print", answerNothingBench, {.widthPercentage = 50}));
    out.push_back(GenControl::buttonChildTable("Stock", "Stock", {.parentId = g}));
    out.push_back(GenControl::horizontalSpace());
}

// The closing 20 are 3 up to the Totals caption, 5 amounts, 2 layout controls, 4 buttons, 2 more
// layout controls and 4 history captions.
GenControls buildForm(const std::map<std::string, std::string>& units, const DateTime& date) {
    GenControls out;
    out.reserve(kControls);
    for (int g = 0; g < kGroups; ++g) addGroup(out, g, units, date);
    out.push_back(GenControl::stick());
    out.push_back(GenControl::textField("remark", "Remark", {.isMultiline = true, .maxLines = 5}));
    out.push_back(GenControl::text("Totals"));
    // Each word serves as both field name and label; five fields of 20 percent add up to 100.
    for (const char* field : {"total", "vat", "discount", "paid", "due"})
        out.push_back(GenControl::textField(field, field, {.initialValue = "0.00", .isNumeric = true,
                                                           .isReadOnly = true, .widthPercentage = 20}));
    out.push_back(GenControl::stick());
    out.push_back(GenControl::row());
    out.push_back(GenControl::buttonEdit({.widthPercentage = 25}));
    out.push_back(GenControl::buttonSave({.widthPercentage = 25}));
    out.push_back(GenControl::buttonCancel({.widthPercentage = 25}));
    out.push_back(GenControl::buttonDelete({.widthPercentage = 25}));
    out.push_back(GenControl::row());
    out.push_back(GenControl::separator("History"));
    for (const char* when : {"Created", "Changed", "Exported", "Printed"})
        out.push_back(GenControl::text(when, {.fieldName = std::string("history") + when}));
    return out;
}

void BM_BuildForm(benchmark::State& state) {
    const std::map<std::string, std::string> units = {
        {"PCS", "Pieces"}, {"KG", "Kilogram"}, {"L", "Litre"}, {"M", "Metre"}, {"BOX", "Box"}};
    const DateTime date = DateTime::local(2026, 3, 1, 10, 30);
    // One untimed build checks the size first; after SkipWithError the loop below runs no rounds.
    if (buildForm(units, date).size() != kControls) state.SkipWithError("the form is not 200 controls");
    for (auto _ : state) {
        // The form is destroyed at the end of each round, so the time covers freeing the 200
        // controls as well as making them.
        GenControls form = buildForm(units, date);
        benchmark::DoNotOptimize(form.data());
    }
    state.counters["controls"] = kControls;
}

}  // namespace

BENCHMARK(BM_BuildForm)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<2>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }

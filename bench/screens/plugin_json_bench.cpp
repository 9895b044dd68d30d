// What controls, sheets and control updates cost on their way to a plug-in and back, through the
// JSON text (targets: 100 controls to JSON, back and re-attached under 2 ms, 500 under 10 ms; a
// 1,000-row sheet of mixed types both ways under 20 ms; an update of 200 controls under 3 ms).
// Run by hand:
//   build-<name>/bench/plugin_json_bench

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tools/date_time.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"
#include "screens/simple_form_generator/plugin_json/gen_control_from_json.h"
#include "screens/simple_form_generator/plugin_json/gen_control_to_json.h"
#include "screens/simple_form_generator/plugin_json/re_add_functions.h"
#include "screens/simple_form_generator/plugin_json/update_controls_map.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

// Times the conversion of form controls and sheets to PluginJson and back, and the applying of an
// update command to a form. formOf makes the input of the control benchmarks, and its functions
// come from validateField, an empty coroutine that is there to be lost in the JSON and put back by
// reAddFunctions. Input that can be used again is built before the timed loop; the update
// benchmark needs a new form in each pass and builds it with the clock stopped. A conversion that
// fails is reported through SkipWithError with its own error text.
Task<std::string> validateField(GenControls, PageRef) { co_return ""; }

// A form's mix: text fields with values, drop-downs, switches, date fields, buttons and rows.
GenControls formOf(int n) {
    GenControls out;
    // Each pass adds exactly one control, so i is also the size reached. For n = 100 that is 16
    // full rounds of six and four more: 17 each of the first four kinds, 16 buttons and 16 rows.
    for (int i = 0; out.size() < static_cast<size_t>(n); ++i) {
        std::string name = "field" + std::to_string(i);
        switch (i % 6) {
            case 0: {
                auto c = GenControl::textField(name, "Label " + std::to_string(i), {.isNotEmpty = true});
                c->value = GenValue("value " + std::to_string(i));
                // A function has no JSON form, so this field comes back without it until
                // reAddFunctions has run.
                c->validate = validateField;
                out.push_back(c);
                break;
            }
            case 1:
                out.push_back(GenControl::dropdown(
                    name, "Choice", {.dropdownItems = std::map<std::string, std::string>{{"A", "Alpha"}, {"B", "Beta"}},
                                     .initialValue = GenValue("A")}));
                break;
            // i is 2, 8, 14, 20 here, so the switches alternate between off and on.
            case 2: out.push_back(GenControl::switchBox(name, i % 4 == 0, "Active")); break;
            // The day stays within 1 to 28, which exists in every month, however large i gets.
            case 3: out.push_back(GenControl::dateTimePicker(name, DateTime::local(2025, 1, 1 + i % 28, 10), "Date")); break;
            case 4: out.push_back(GenControl::buttonFunction("Run", validateField, {.fieldName = name, .icon = GenIcon{"edit", 0xFF000000}})); break;
            default: out.push_back(GenControl::row()); break;
        }
    }
    return out;
}

void BM_ControlsRoundTrip(benchmark::State& state) {
    GenControls given = formOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // dump() writes the whole tree as one string, so the cost of the text itself is part of
        // the measure.
        std::string text = controlsToJson(given).dump();
        auto back = controlsFromJsonString(text);
        if (!back.ok()) state.SkipWithError(back.error().c_str());
        // The original controls are the source of the functions, which is why given must outlive
        // the loop unchanged.
        GenControls attached = reAddFunctions(back.value(), given);
        benchmark::DoNotOptimize(attached);
    }
}
BENCHMARK(BM_ControlsRoundTrip)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// The same without the JSON text: the objects as a plug-in runner hands them over.
void BM_ControlsRoundTripObjects(benchmark::State& state) {
    // Same form and same sizes as in BM_ControlsRoundTrip, so the difference between the two times
    // is the writing and parsing of the text.
    GenControls given = formOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto back = controlsFromJson(controlsToJson(given));
        if (!back.ok()) state.SkipWithError(back.error().c_str());
        GenControls attached = reAddFunctions(back.value(), given);
        benchmark::DoNotOptimize(attached);
    }
}
BENCHMARK(BM_ControlsRoundTripObjects)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_SheetRoundTrip(benchmark::State& state) {
    std::vector<SheetRow> rows;
    // Row 10, for example, holds "Item 10", 10, 12.5, true, 11 March 2025 at 9 o'clock and the
    // field "q10"; row 11 ends in an empty cell. One row in ten carries a control, 100 in all.
    for (int i = 0; i < 1000; ++i)
        rows.push_back({"Item " + std::to_string(i), i, i * 1.25, i % 2 == 0, DateTime::local(2025, 3, 1 + i % 28, 9),
                        i % 10 == 0 ? sheetCellOf(GenControl::textField("q" + std::to_string(i), "Qty")) : SheetCell()});
    // Titles, types and the cells of each row are matched by position, so a new column has to be
    // added at the same place in all three.
    auto made = NeskaSheet::create({.titles = {"Name", "Count", "Price", "Done", "When", "Field"},
                                    .types = {SheetColumnType::String, SheetColumnType::Int, SheetColumnType::Double,
                                              SheetColumnType::Bool, SheetColumnType::DateTime, SheetColumnType::Control},
                                    .data = std::move(rows),
                                    .headerLayout = HeaderLayout{}});
    // Without a sheet there is nothing to time, so the function returns before the loop starts.
    if (!made.ok()) {
        state.SkipWithError(made.error().c_str());
        return;
    }
    NeskaSheet sheet = std::move(made).value();
    for (auto _ : state) {
        std::string text = neskaSheetToJson(&sheet).dump();
        auto back = neskaSheetFromJson(PluginJson::parse(text));
        if (!back.ok()) state.SkipWithError(back.error().c_str());
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_SheetRoundTrip)->Unit(benchmark::kMillisecond);

void BM_UpdateControls(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // formOf gives the same names for the same n, so this list fits the forms built in the loop
    // below.
    PluginJson list = controlsToJson(formOf(n));
    for (auto& c : list) c["label"] = "Changed";
    // The answer has the shape of a message followed by a command that holds the JSON array. It is
    // built once, so its dump is not timed.
    const std::string answer = "Checked {CMD:UPDATE_CONTROLS_MAP:" + list.dump() + "}";
    for (auto _ : state) {
        // A form updated in an earlier pass would already carry the changed labels. Each pass
        // therefore starts from a new one, and only updateControls is on the clock.
        state.PauseTiming();
        GenControls form = formOf(n);
        state.ResumeTiming();
        auto r = updateControls(answer, form);
        if (!r.ok()) state.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(form);
    }
}
BENCHMARK(BM_UpdateControls)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }

// What a page pays to lay out a long form on every rebuild: the plan of 1,000 controls (and the
// comparison of its structure key with the previous plan's). Run by hand, RelWithDebInfo:
//   taskset -c 2 build-<name>/bench/layout_plan_bench
//
// The mix is that of a long record form: framed groups with rows, captions, text fields,
// drop-downs, dates, switches, a pop-up group, a run of draggable cards per group, buttons.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "base/tools/date_time.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/layout_plan.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

// Times the 25 controls that addGroup appends, this must give kControls: 40 * 25 = 1,000. A
// control added to or taken from addGroup changes the product, and BM_LayoutPlan then reports an
// error instead of a time.
constexpr int kGroups = 40;
constexpr int kControls = 1000;

// Gives the print button a function of the right signature. The benchmarks only lay the form out
// and never press the button, so the empty answer is not used.
Task<std::string> answerNothingBench(GenControls, PageRef) { co_return std::string(); }

// One group of 25 controls.
void addGroup(GenControls& out, int g, const std::map<std::string, std::string>& units, const DateTime& date) {
    // The group number ends each field name, which keeps the names apart over the whole form:
    // "code0" to "code39".
    const std::string n = std::to_string(g);
    out.push_back(GenControl::stick());
    out.push_back(GenControl::startRow());
    out.push_back(GenControl::text("Group " + n, {.fieldName = "title" + n}));
    out.push_back(GenControl::textField("code" + n, "Code", {.initialValue = "IT" + n, .widthPercentage = 30}));
    out.push_back(GenControl::textField("name" + n, "Name", {.initialValue = "Chair " + n, .widthPercentage = 70}));
    out.push_back(GenControl::startRow());
    out.push_back(GenControl::row());
    out.push_back(GenControl::dropdown("unit" + n, "Unit", {.dropdownItems = units, .widthPercentage = 50}));
    out.push_back(GenControl::dateTimePicker("date" + n, date, "Date", 50));
    out.push_back(GenControl::row());
    out.push_back(GenControl::endRow());
    out.push_back(GenControl::switchBox("active" + n, true, "Active", {.widthPercentage = 50}));
    out.push_back(GenControl::checkBox("stock" + n, false, "In stock", {.widthPercentage = 50}));
    out.push_back(GenControl::endRow());
    out.push_back(GenControl::stick());
    out.push_back(GenControl::popupFormBegin("more" + n, "More"));
    out.push_back(GenControl::textField("note" + n, "Note"));
    out.push_back(GenControl::popupFormEnd());
    out.push_back(GenControl::separator("Details", "details" + n));
    // The card ids are g * 10 + c, so group 3 gets 30, 31 and 32. With c below 10 no two groups
    // share an id. The three cards count towards the 25 controls of the group.
    for (int c = 0; c < 3; ++c) {
        auto card = GenCard::make({GenCardColumn::variableWidth({GenControl::text("12.50")}, 100)}, g * 10 + c,
                                  {.isDraggable = true});
        out.push_back(GenControl::genCardControl(std::move(card), "card" + n + "_" + std::to_string(c)));
    }
    out.push_back(GenControl::buttonFunction("Print", answerNothingBench,
                                             {.fieldName = "print" + n, .isSmall = true,
                                              .shortcut = ShortCut{"p", true}}));
    out.push_back(GenControl::horizontalSpace());
    out.push_back(GenControl::textField("remark" + n, "Remark", {.isMultiline = true}));
}

GenControls buildForm() {
    const std::map<std::string, std::string> units = {{"PCS", "Pieces"}, {"KG", "Kilogram"}, {"L", "Litre"}};
    const DateTime date = DateTime::local(2026, 3, 1, 10, 30);
    GenControls out;
    // The final size is known, so the vector does not move its controls while the groups are
    // appended.
    out.reserve(kControls);
    for (int g = 0; g < kGroups; ++g) addGroup(out, g, units, date);
    return out;
}

LayoutOptions formOptions() {
    LayoutOptions o;
    o.arguments.tableName = "item";
    o.arguments.objectId = 7;
    // This is the name field of the group with number 3, so the field to focus exists in the form
    // that buildForm makes.
    o.focusFieldName = "name3";
    o.maxWidth = 1000;
    o.screen = {1600, 900};
    o.embedded = true;
    return o;
}

void BM_LayoutPlan(benchmark::State& state) {
    const GenControls form = buildForm();
    // An error set before the loop makes the loop below run no iteration, so a form of another
    // size never yields a time.
    if (form.size() != kControls) state.SkipWithError("the form is not 1,000 controls");
    const LayoutOptions options = formOptions();
    for (auto _ : state) {
        // The plan is made and destroyed inside the loop, so the time holds its allocation and
        // release as well as the layout.
        LayoutPlan plan = layoutControls(form, {}, options);
        benchmark::DoNotOptimize(plan.entries.data());
    }
    state.counters["controls"] = kControls;
}

void BM_LayoutPlanAndCompare(benchmark::State& state) {
    const GenControls form = buildForm();
    const LayoutOptions options = formOptions();
    // Made once, outside the timed loop, from the same form and options as the plans it is
    // compared with.
    const LayoutPlan previous = layoutControls(form, {}, options);
    for (auto _ : state) {
        // The layout is timed here too. The cost of the comparison alone is the difference from
        // BM_LayoutPlan.
        LayoutPlan plan = layoutControls(form, {}, options);
        const bool same = plan.sameStructure(previous);
        benchmark::DoNotOptimize(same);
    }
    state.counters["controls"] = kControls;
}

}  // namespace

BENCHMARK(BM_LayoutPlan)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_LayoutPlanAndCompare)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<2>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }

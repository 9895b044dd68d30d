// The form page from its arguments to its built widgets: a push of "/gen_form" on a shown page
// stack, the screen's 200 controls fetched through the controller, laid out and polished. Run by
// hand, offscreen, in a RelWithDebInfo build:
//   BUILD_DIR=build BUILD_TARGETS=form_page_bench scripts/build
//   QT_QPA_PLATFORM=offscreen taskset -c 7 build/bench/form_page_bench --benchmark_repetitions=3 \
//       --benchmark_report_aggregates_only=true
//
// The controls are the mix of form_build_bench (a long record form); the screen makes them anew
// for every fetch, as a screen class does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/main/app_routes.h"
#include "base/tools/date_time.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "support/bench_folder.h"
#include "support/long_form.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

using namespace neska;

namespace {

class FormPageBenchScreen : public GenListForm {
public:
    FormPageBenchScreen() : GenListForm("BenchForm") {}
    std::map<std::string, std::string> units = {
        {"PCS", "Pieces"}, {"KG", "Kilogram"}, {"L", "Litre"}, {"M", "Metre"}, {"BOX", "Box"}};
    DateTime date = DateTime::local(2026, 3, 1, 10, 30);

    Task<GenControls> genFormGetControls(GenRequest) override { co_return bench::longForm(units, date); }
};

void formPageBenchServe() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_FormPageOf200Controls(benchmark::State& state) {
    GenListForm::registerForm(std::make_shared<FormPageBenchScreen>());
    PageStack pages([](const RouteSettings& s) { return generateRoute(s, "/login"); }, nullptr);
    pages.resize(1280, 800);
    pages.show();
    if (!pages.pushNamed("/")) state.SkipWithError("no root route");
    formPageBenchServe();
    GenFormArguments args;
    args.objectId = 1;
    args.title = "Item";
    args.tableName = "BenchForm";
    args.hasTitleBar = true;
    std::size_t widgets = 0;
    for (auto _ : state) {
        if (!pages.pushNamed("/gen_form", args)) {
            state.SkipWithError("the form page was not pushed");
            break;
        }
        auto* page = qobject_cast<GenFormPage*>(pages.currentWidget());
        // Laid out and polished: what the first paint of the page needs.
        QCoreApplication::processEvents();
        widgets = page ? page->layoutWidget()->renderers().size() : 0;
        if (widgets == 0) {
            state.SkipWithError("the form page shows no controls");
            break;
        }
        state.PauseTiming();
        QPointer<QWidget> shown = page;
        pages.pop();
        while (shown) formPageBenchServe();
        state.ResumeTiming();
    }
    state.counters["renderers"] = double(widgets);
    GenListForm::clearRegisteredAll();
}

}  // namespace

BENCHMARK(BM_FormPageOf200Controls)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);

int main(int argc, char** argv) {
    // A Qt window program without a display aborts: offscreen unless told otherwise.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}

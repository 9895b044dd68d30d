// The layout designer window, run by hand (Release): build-<name>/bench/layout_designer_bench
// - a keystroke in a property of a 300-element layout: the write, the merged history entry, the
//   canvas and the properties panel updated in place (target under 16 ms);
// - the designer opened on the largest built-in layout and laid out (target under 100 ms);
// - the hierarchy of 300 nodes made again (target under 10 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "logic/layout/invoice_templates/invoice_template.h"
#include "logic/layout/invoice_templates/invoice_templates.h"
#include "support/bench_folder.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_designer_widget.h"

namespace neska {
namespace {

using Json = nlohmann::ordered_json;

std::string largestBuiltIn() {
    std::string largest;
    for (const auto& t : InvoiceTemplates::templates())
        if (t->templateText().size() > largest.size()) largest = std::string(t->templateText());
    return largest;
}

// 300 top-level elements: texts, rows of two texts, spaces.
std::string layoutOf300() {
    Json list = Json::array();
    for (int i = 0; i < 300; ++i) {
        if (i % 3 == 0)
            list.push_back({{"type", "text"}, {"text", "Line " + std::to_string(i)}, {"height", 12}, {"textStyle", {{"size", 9}}}});
        else if (i % 3 == 1)
            list.push_back(Json::parse(R"({"type":"row","children":[{"type":"text","text":"left","width":250,"height":10},
                {"type":"text","text":"right","width":250,"height":10}]})"));
        else
            list.push_back({{"type", "emptySpace"}, {"height", 2}});
    }
    return list.dump();
}

std::unique_ptr<QWidget> hostOf(const std::string& text) {
    auto host = std::make_unique<QWidget>();
    host->resize(1000, 900);
    auto* d = new LayoutDesignerWidget(text, {}, [](const std::string&) {}, host.get());
    d->resize(982, 900);
    host->show();
    QApplication::processEvents();
    return host;
}

void BM_LayoutDesignerKeystroke300(benchmark::State& state) {
    auto host = hostOf(layoutOf300());
    auto* d = host->findChild<LayoutDesignerWidget*>();
    d->selectPath("root[150]", true);
    QApplication::processEvents();
    auto* content = qobject_cast<QPlainTextEdit*>(d->propertyInput("Text Content"));
    if (!content) {
        state.SkipWithError("no Text Content");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        content->insertPlainText(QString::number(n++ % 10));  // one keystroke: the change and its refresh
        QApplication::processEvents();
    }
    state.counters["entries"] = static_cast<double>(d->state().history.size());
}

void BM_LayoutDesignerOpenLargestBuiltIn(benchmark::State& state) {
    const std::string text = largestBuiltIn();
    for (auto _ : state) {
        auto host = hostOf(text);
        benchmark::DoNotOptimize(host.get());
    }
}

void BM_LayoutHierarchy300(benchmark::State& state) {
    auto host = hostOf(layoutOf300());
    auto* d = host->findChild<LayoutDesignerWidget*>();
    for (auto _ : state) d->rebuildHierarchy();
    state.counters["nodes"] = static_cast<double>(d->hierarchy()->topLevelItemCount());
}

}  // namespace
}  // namespace neska

BENCHMARK(neska::BM_LayoutDesignerKeystroke300)->Unit(benchmark::kMillisecond)->Apply(neska::bench::minSeconds<1>);
BENCHMARK(neska::BM_LayoutDesignerOpenLargestBuiltIn)->Unit(benchmark::kMillisecond)->Apply(neska::bench::minSeconds<1>);
BENCHMARK(neska::BM_LayoutHierarchy300)->Unit(benchmark::kMillisecond)->Apply(neska::bench::minSeconds<1>);

int main(int argc, char** argv) {
    // A Qt program without a display aborts: offscreen unless told otherwise.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return neska::bench::runBenchmarks(argc, argv);
}

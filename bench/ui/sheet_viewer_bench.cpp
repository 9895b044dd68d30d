// The sheet viewer on a form over a big report (100,000 rows of 10 cells), offscreen: the first
// painted frame of the laid-out control (target 100 ms), one scroll step of the grid repainted at
// once (target 8 ms) and one step of a column drag repainted at once (target 8 ms). Run by hand:
//   build-<name>/bench/sheet_viewer_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QPixmap>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "screens/simple_form_generator/gen_control.h"
#include "support/bench_folder.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "ui/simple_form_generator/gen/ui/control_widget/sheet_viewer.h"

using namespace neska;

namespace {

int sheetRows() { return bench::sized(100000, 500); }

// Ten columns of strings and numbers; made once, its widths measured once (the viewer finds
// them computed and does not measure again, as on a redraw of the same report).
std::shared_ptr<NeskaSheet> bigSheet() {
    static std::shared_ptr<NeskaSheet> sheet = [] {
        auto made = NeskaSheet::create(
            {.titles = {"Code", "Name", "Family", "Colour", "Qty", "Stock", "Price", "Amount", "Rate", "Note"},
             .types = {SheetColumnType::String, SheetColumnType::String, SheetColumnType::String,
                       SheetColumnType::String, SheetColumnType::Int, SheetColumnType::Int, SheetColumnType::Double,
                       SheetColumnType::Double, SheetColumnType::Double, SheetColumnType::String},
             .formats = {"", "", "", "", "#,###", "#,###", "0.00", "#,##0.00", "0.000", ""}});
        bench::check(made.ok() ? "" : made.error(), "the sheet");
        auto s = std::make_shared<NeskaSheet>(std::move(made).value());
        static const char* const kColours[] = {"blue", "red", "green", "white", "black"};
        const int n = sheetRows();
        for (int i = 0; i < n; ++i) {
            bench::check(s->addData({bench::code("IT", i), "Shirt " + std::string(kColours[i % 5]) + " " + std::to_string(i),
                                     bench::code("FA", i / 2000, 3), std::string(kColours[i % 5]), i % 97, i * 3,
                                     i / 4.0, i * 12.5, (i % 1000) / 7.0, i % 11 == 0 ? "checked" : ""}),
                         "a row of the sheet");
        }
        s->computeColumnsPixelWidths();
        return s;
    }();
    return sheet;
}

LayoutOptions viewerOptions() {
    LayoutOptions o;
    o.screen = {1280, 800};
    o.maxWidth = 1000;
    o.embedded = true;
    o.arguments.tableName = "SheetViewerBench";
    return o;
}

// The viewer control laid out on a shown form.
std::unique_ptr<FormLayoutWidget> viewerForm() {
    auto form = std::make_unique<FormLayoutWidget>(FormLayoutContext{}, viewerOptions());
    form->setControls({GenControl::neskaSheetViewer(bigSheet(), "Sales", "sheet")});
    form->resize(1000, 800);
    form->show();
    form->layout()->activate();
    return form;
}

NeskaSheetViewerWidget* viewerOf(FormLayoutWidget& form) {
    return qobject_cast<NeskaSheetViewerWidget*>(form.renderer("sheet"));
}

// Lets the shown form's pending events (its own first paint among them) run, outside the timing.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// From nothing to the first frame: the form built, the control laid out, the form painted once.
void BM_SheetViewerFirstPaint(benchmark::State& state) {
    installControlRenderers();
    bigSheet();
    for (auto _ : state) {
        auto form = viewerForm();
        const QPixmap frame = form->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        NeskaSheetViewerWidget* viewer = viewerOf(*form);
        if (viewer == nullptr || frame.isNull() || viewer->dataSource()->rowCount() != sheetRows())
            state.SkipWithError("the viewer was not drawn over the whole sheet");
        settle();
        form.reset();
        settle();
        state.ResumeTiming();
    }
    state.counters["rows"] = sheetRows();
}

// One page down the grid and the rows repainted at once; back to the top at the end.
void BM_SheetViewerScrollStep(benchmark::State& state) {
    installControlRenderers();
    auto form = viewerForm();
    settle();
    NeskaSheetViewerWidget* viewer = viewerOf(*form);
    if (viewer == nullptr) {
        state.SkipWithError("no viewer");
        return;
    }
    QScrollBar* bar = viewer->grid()->verticalScrollBar();
    if (bar->maximum() <= 0) {
        state.SkipWithError("the grid does not scroll");
        return;
    }
    const int step = std::max(1, bar->pageStep());
    for (auto _ : state) {
        const int next = bar->value() + step;
        bar->setValue(next > bar->maximum() ? 0 : next);
        viewer->grid()->viewport()->repaint();
    }
    state.counters["page"] = step;
}

// One step of a drag on the first column's edge: the section a few pixels wider or narrower, the
// header and the rows repainted at once.
void BM_SheetViewerColumnDragStep(benchmark::State& state) {
    installControlRenderers();
    auto form = viewerForm();
    settle();
    NeskaSheetViewerWidget* viewer = viewerOf(*form);
    if (viewer == nullptr) {
        state.SkipWithError("no viewer");
        return;
    }
    viewer->grid()->verticalScrollBar()->setValue(viewer->grid()->verticalScrollBar()->maximum() / 2);
    QHeaderView* header = viewer->grid()->horizontalHeader();
    const int start = header->sectionSize(0);
    int64_t i = 0;
    for (auto _ : state) {
        // Out 40 pixels and back, 4 at a time, as a hand drags to and fro.
        const int64_t phase = i++ % 20;
        const int offset = static_cast<int>(phase < 10 ? phase * 4 : (20 - phase) * 4);
        header->resizeSection(0, start + 4 + offset);
        header->viewport()->repaint();
        viewer->grid()->viewport()->repaint();
    }
    if (header->sectionSize(0) == start) state.SkipWithError("the column was not resized");
}

}  // namespace

BENCHMARK(BM_SheetViewerFirstPaint)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<20>);
BENCHMARK(BM_SheetViewerScrollStep)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SheetViewerColumnDragStep)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) {
    // A Qt window program without a display aborts: offscreen unless told otherwise.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}

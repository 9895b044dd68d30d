// Drawing a grid of document rows into a PDF: a 1,000-row grid must draw in well under a second.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdlib>
#include <memory>
#include <string>

#include "logic/invoice/pdf/pdf_page.h"
#include "logic/invoice/pdf/styles/image_style.h"
#include "support/bench_folder.h"

namespace {

using json = nlohmann::ordered_json;

// Draws the same JSON grid into an in-memory PDF again and again, once with autoHeights off and
// once with it on. The benchmark makes sure a Qt application exists, builds the grid once outside
// the timing, then gives each round a new surface, so that every drawing starts on an empty first
// page. The surface chains a byte array, a buffer, a PDF writer and a painter, each working on the
// one before it. Members are destroyed in reverse order of declaration, so that order must stay:
// the painter goes first and the bytes last.
class BufferSurface : public neska::PdfSurface {
public:
    BufferSurface() : buffer_(&bytes_) {
        buffer_.open(QIODevice::WriteOnly);
        writer_ = std::make_unique<QPdfWriter>(&buffer_);
        // At 72 dots per inch one painter unit is one point, the unit of the margins and content
        // sizes here. Resolution and layout are set before the painter starts, so they already
        // hold for the first page.
        writer_->setResolution(72);
        writer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(40, 40, 40, 40),
                                           QPageLayout::Point));
        painter_ = std::make_unique<QPainter>(writer_.get());
    }
    QPainter& painter() override { return *painter_; }
    bool isBand() const override { return false; }
    int pageIndex() const override { return page_; }
    void newPage() override {
        writer_->newPage();
        ++page_;
    }
    // A4 is 595 by 842 points; less 40 on each side that leaves 515 by 762. Change these together
    // with the margins.
    double contentWidth() const override { return 515; }
    double contentHeight() const override { return 762; }
    neska::PdfImageCache& images() override { return images_; }
    void finish() { painter_->end(); }

private:
    QByteArray bytes_;
    QBuffer buffer_;
    int page_ = 0;
    neska::PdfImageCache images_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
};

json documentGrid(int rows, bool autoHeights) {
    const json style = {{"size", 8}, {"color", "000000"}};
    const json right = {{"size", 8}, {"color", "000000"}, {"textAlign", "right"}};
    // json::array fixes the type, since a braced list with a single element can be read in another
    // way, and the loop below needs an array to append to.
    json list = json::array({{{"columns",
                               {{{"type", "text"}, {"text", "Item"}, {"textStyle", style}},
                                {{"type", "text"}, {"text", "Description"}, {"textStyle", style}},
                                {{"type", "text"}, {"text", "Quantity"}, {"textStyle", right}},
                                {{"type", "text"}, {"text", "Amount"}, {"textStyle", right}}}}}});
    for (int i = 0; i < rows; ++i)
        list.push_back({{"data", "R"},
                        {"borders", {{"bottom", {{"color", "cccccc"}}}}},
                        {"columns",
                         {{{"type", "text"}, {"text", "ITEM-" + std::to_string(i)}, {"textStyle", style}},
                          {{"type", "text"}, {"text", "A description of the item that wraps now and then"}, {"textStyle", style}},
                          {{"type", "text"}, {"text", std::to_string(i % 7 + 1)}, {"textStyle", right}},
                          {{"type", "text"}, {"text", std::to_string(i * 3) + ",50"}, {"textStyle", right}}}}});
    // The widths add up to 515, the full content width of the surface.
    return {{"type", "datagrid"}, {"columnWidths", {80, 275, 60, 100}}, {"autoHeights", autoHeights}, {"rows", list}};
}

// Painting text needs a QGuiApplication, and BENCHMARK_MAIN leaves no place to make one. Later
// calls find the instance and return.
void ensureGui() {
    if (QCoreApplication::instance()) return;
    // The platform is chosen while the application is constructed, so this must come first.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt keeps references to argc and argv for the life of the application, hence the statics.
    static int argc = 1;
    static char name[] = "data_grid_bench";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

void BM_DataGridThousandRows(benchmark::State& state) {
    ensureGui();
    const json grid = documentGrid(neska::bench::sized(1000, 20), state.range(0) != 0);
    for (auto _ : state) {
        BufferSurface surface;
        benchmark::DoNotOptimize(neska::drawDataGrid(surface, grid, {0, 1, 0, 0}, 30));
        // Ending the painter completes the document, so that work is timed too.
        surface.finish();
    }
}
BENCHMARK(BM_DataGridThousandRows)->Arg(0)->Arg(1)->Apply(neska::bench::iterations<5>)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

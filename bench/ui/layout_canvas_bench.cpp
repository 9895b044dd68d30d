// The layout designer's canvas and history: geometry of a page, its painting at 628 pixels, a
// recorded change and an undo, on the largest built-in layout and on 300 elements with a measured
// grid of 50 rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "logic/layout/invoice_templates/classic_code_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/classic_description_amount.h"
#include "logic/layout/invoice_templates/classic_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/invoice_with_address_background_image.h"
#include "logic/layout/invoice_templates/invoice_with_address_on_blue_background.h"
#include "logic/layout/invoice_templates/template_receipt.h"
#include "logic/layout/layout_template.h"
#include "screens/simple_form_generator/layout_designer/layout_canvas.h"
#include "screens/simple_form_generator/layout_designer/layout_designer_state.h"
#include "support/bench_folder.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_painter.h"

namespace neska {
namespace {

// Size is the length of the template text, not the number of elements, and on a tie the earlier
// template stays. The text is copied into a string of its own because the templates are destroyed
// on return.
std::string largestBuiltIn() {
    std::vector<std::unique_ptr<InvoiceTemplate>> all;
    all.push_back(std::make_unique<TemplateClassicCodeDescriptionQtyPriceAmount>());
    all.push_back(std::make_unique<TemplateClassicDescriptionAmount>());
    all.push_back(std::make_unique<TemplateClassicDescriptionQtyPriceAmount>());
    all.push_back(std::make_unique<TemplateInvoiceWithAddressBackgroundImage>());
    all.push_back(std::make_unique<TemplateInvoiceWithAddressOnBlueBackground>());
    all.push_back(std::make_unique<TemplateReceipt>());
    std::string largest;
    for (const auto& t : all) {
        if (t->templateText().size() > largest.size()) largest = std::string(t->templateText());
    }
    return largest;
}

// 300 elements: rows of texts, columns, spaces, and one grid of 50 rows whose heights are measured.
std::string largeLayout() {
    // The grid is element 0 and the loop index is the position of the others: 100 rows, 99 texts
    // and 100 spaces, which makes 300 in all. Benchmarks below rely on these positions.
    Json list = Json::array();
    Json grid = Json::parse(R"({"type":"datagrid","autoHeights":true,"columnWidths":[200,100,100,110],
        "borders":{"top":{"color":"#000000"},"bottom":{"color":"#000000"}},"rows":[]})");
    for (int r = 0; r < 50; ++r) {
        Json row = Json::parse(R"({"data":"R","borders":{"bottom":{"color":"#cecece","width":1}},"columns":[]})");
        // A braced list of pairs that each start with a string becomes a JSON object, so this
        // appends one cell. The cells carry no height, which leaves the row height to be measured
        // from the wrapped text.
        row["columns"].push_back({{"type", "text"}, {"text", "Item " + std::to_string(r) + " with a description long enough to wrap"},
                                  {"padding", {{"top", 2}, {"left", 2}}}});
        // Three figures fill the remaining columns: row 7 gets 70.00, 71.00 and 72.00.
        for (int c = 0; c < 3; ++c) row["columns"].push_back({{"type", "text"}, {"text", std::to_string(r * 10 + c) + ".00"}});
        grid["rows"].push_back(row);
    }
    // This stores a copy, so the grid has to have all its rows by now.
    list.push_back(grid);
    for (int i = 1; i < 300; ++i) {
        switch (i % 3) {
            case 0:
                list.push_back({{"type", "text"}, {"text", "Line " + std::to_string(i)}, {"height", 12}, {"textStyle", {{"size", 9}}}});
                break;
            case 1:
                list.push_back(Json::parse(R"({"type":"row","children":[{"type":"text","text":"left","width":250,"height":10},
                    {"type":"text","text":"right","width":250,"height":10,"textStyle":{"textAlign":"right"}}]})"));
                break;
            default:
                list.push_back({{"type", "emptySpace"}, {"height", 2}});
        }
    }
    return list.dump();
}

// A local static is built at the first call, which comes from a running benchmark and so after
// main has made the QApplication. At namespace scope it would be built before it.
const QtCanvasTextMeasurer& measurer() {
    static const QtCanvasTextMeasurer m;
    return m;
}

void BM_LayoutCanvasGeometryLargestBuiltIn(benchmark::State& state) {
    // Parsed before the loop, so the time is that of the page geometry alone.
    const std::vector<Json> elements = InvoiceCanvasBuilder::parseInvoiceTemplate(largestBuiltIn());
    for (auto _ : state) benchmark::DoNotOptimize(LayoutCanvasGeometry::buildPage(elements, 628, 885, measurer()));
}

void BM_LayoutCanvasGeometry300WithGrid(benchmark::State& state) {
    const std::vector<Json> elements = InvoiceCanvasBuilder::parseInvoiceTemplate(largeLayout());
    for (auto _ : state) benchmark::DoNotOptimize(LayoutCanvasGeometry::buildPage(elements, 628, 885, measurer()));
}

void BM_LayoutCanvasPaint300WithGrid(benchmark::State& state) {
    const std::vector<Json> elements = InvoiceCanvasBuilder::parseInvoiceTemplate(largeLayout());
    // The geometry is built once here, which leaves only the painting in the timed loop.
    const CanvasPage page = LayoutCanvasGeometry::buildPage(elements, 628, 885, measurer());
    QImage image(628, 885, QImage::Format_ARGB32_Premultiplied);
    const CanvasRect outline{19, 45, 200, 20};
    for (auto _ : state) {
        // The painter is made and ended in each pass, and its start and end are part of the time.
        // It has to be gone before the next pass, as an image takes one active painter at a time.
        QPainter painter(&image);
        paintLayoutCanvas(painter, page, outline, {});
    }
}

void BM_LayoutDesignerRecordedChange(benchmark::State& state) {
    LayoutDesignerState designer;
    designer.setUp(largeLayout());
    std::string host;
    // Set after setUp, so it can only be called for the changes that follow. It copies the text
    // out, which puts the cost of handing over the template into the measured change.
    designer.onTemplateChanged = [&](const std::string& t) { host = t; };
    int n = 0;
    for (auto _ : state) {
        // The counter gives element 1 a new text in every pass, so no change repeats the value
        // before it.
        designer.updateState([&] { designer.invoiceData->items[1].map()->set("text", Json(std::to_string(++n))); });
    }
    benchmark::DoNotOptimize(host);
}

void BM_LayoutDesignerUndo(benchmark::State& state) {
    LayoutDesignerState designer;
    designer.setUp(largeLayout());
    // One change made before the loop gives the undo something to take back.
    designer.updateState([&] { designer.invoiceData->items[1].map()->set("text", Json("changed")); });
    // The path fits the grid at 0, its row 10 and the first cell there, so the undo runs with an
    // element selected.
    designer.selectedElement = designer.findElementByPath("root[0][10][0]");
    for (auto _ : state) {
        designer.undo();
        state.PauseTiming();
        // The redo puts the change back outside the measured time, so every pass undoes the same
        // step. Pausing and resuming the timer has a small cost of its own, which matters if the
        // undo gets very short.
        designer.redo();
        state.ResumeTiming();
    }
}

}  // namespace
}  // namespace neska

// The registrations stand outside the namespace, so the names are qualified; members of the
// unnamed namespace can be reached through neska.
BENCHMARK(neska::BM_LayoutCanvasGeometryLargestBuiltIn)->Unit(benchmark::kMillisecond)->Apply(neska::bench::minSeconds<1>);
BENCHMARK(neska::BM_LayoutCanvasGeometry300WithGrid)->Unit(benchmark::kMillisecond)->Apply(neska::bench::minSeconds<1>);
BENCHMARK(neska::BM_LayoutCanvasPaint300WithGrid)->Unit(benchmark::kMillisecond)->Apply(neska::bench::minSeconds<1>);
BENCHMARK(neska::BM_LayoutDesignerRecordedChange)->Unit(benchmark::kMillisecond)->Apply(neska::bench::minSeconds<1>);
BENCHMARK(neska::BM_LayoutDesignerUndo)->Unit(benchmark::kMillisecond)->Apply(neska::bench::minSeconds<1>);

int main(int argc, char** argv) {
    // A Qt program without a display aborts: offscreen unless told otherwise.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Made before the benchmarks run, since painting text needs it, and kept until main returns.
    // It also takes the options meant for Qt out of argc and argv, so the benchmark runner gets
    // only the rest.
    QApplication app(argc, argv);
    return neska::bench::runBenchmarks(argc, argv);
}

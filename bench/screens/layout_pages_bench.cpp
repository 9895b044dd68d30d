// What the print layout pages cost. Run by hand (Release):
//   build-<name>/bench/layout_pages_bench
// - the layouts list's first page (20 cards) over 100 stored layouts, with the built-in templates
//   after them (target under 20 ms);
// - the read-only face of the layout designer for a built-in template: its text parsed once and
//   its page laid out 768 wide, the work of a change of the text (target under 300 ms);
// - the list of all templates without search or count: 500 stored layouts, then the built-ins
//   (target under 20 ms);
// - Try on the label page with the default sheet: 27 sample labels of an item filled and written
//   as a PDF, the work of its background job (target under 1 s).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "logic/layout/invoice_templates/invoice_templates.h"
#include "logic/layout/pdf_labels.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_label.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_templates_lookup.h"
#include "model/om_api/item.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/dao_sqlite/journal_sdao.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_painter.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_widget.h"

using namespace neska;

namespace {

// Times four jobs around print layouts: a page of the layout list, the parsing and layout of a
// template, the full template list, and a sheet of sample labels. prepare() stores the layouts, a
// journal and a document with eight rows on its first call, and later calls do nothing. Each
// benchmark reaches it directly or through prepareFiveHundred(), so one that is run alone still
// finds its data. The two that work with Qt's page and text classes call ensureGui() as well. The
// folder only grows during the run, so the order of registration decides how many layouts a
// benchmark sees.
void prepare() {
    static const bool done = [] {
        bench::openFolder("layoutpages");
        SettingsLayoutStore store;
        const int layouts = bench::sized(100, 5);
        const std::string text = InvoiceTemplates::getTemplate();
        for (int i = 0; i < layouts; ++i) {
            LookupCode c = LookupCodeLDAO::create();
            // Slots up to index 4 are written below, so the list must be long enough before the
            // first of them is set.
            c.valueAlphas.resize(6);
            // Starting at 1000 gives all codes the same length, LAYOUT_1000 to LAYOUT_1099, so
            // that their order as text is also their order as numbers.
            c.code = "LAYOUT_" + std::to_string(1000 + i);
            c.valueAlphas[0] = c.code;
            c.valueAlphas[1] = "Layout " + std::to_string(i);
            c.valueAlphas[2] = "The layout of journal " + std::to_string(i);
            // One layout in ten is of the other kind: i = 0, 10, ... 90, ten out of 100.
            c.valueAlphas[4] = i % 10 == 0 ? "ESC/POS" : "PDF";
            // Each layout holds a whole template text, so the list has to deal with records of
            // realistic size.
            c.valueComment = text;
            bench::check(store.save(c), "a layout");
        }
        Journal j;
        j.journalId = "VF";
        j.type = "CI";
        j.names = {"Invoice"};
        j.sysUId = "uid-bench-layout-VF";
        bench::check(JournalSDAO().justSaveSync(j), "a journal");
        Doc d;
        d.journalId = "VF";
        d.journalType = "CI";
        d.number = 12;
        d.sysUId = "uid-bench-layout-doc";
        d.thirdPartyName = "Garage Dupont";
        // The document is saved before its rows, because they take its id as doc_id.
        bench::check(DocLDAO::justSaveSync(d), "a document");
        for (int r = 1; r <= 8; ++r) {
            DocRow row;
            row.doc_id = d.id;
            row.journalId = "VF";
            row.number = 12;
            row.rowOrder = r;
            row.itemId = "ITEM" + std::to_string(r);
            row.name = "Item " + std::to_string(r);
            row.qty = r;
            row.unitPrice = 10.5;
            // Built from journal, number and row order, as in VF-12-R1, which keeps it and the
            // sysUId made from it unique among the eight rows.
            row.docRowId = "VF-12-R" + std::to_string(r);
            row.sysUId = "uid-bench-layout-" + row.docRowId;
            bench::check(DocRowSDAO().justSaveSync(row), "a row");
        }
        return true;
    }();
    (void)done;
}

// Makes the one application object that Qt allows in a process, unless there is one already.
void ensureGui() {
    if (QCoreApplication::instance()) return;
    // Has to be set before the application is constructed, since Qt picks its platform plugin
    // then. A value already in the environment is kept, so the run can still be sent to a real
    // display.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QGuiApplication keeps a reference to argc and uses argv as long as it lives, so these are
    // static and not locals of this call.
    static int argc = 1;
    static char name[] = "layout_pages_bench";
    static char* argv[] = {name, nullptr};
    // Never deleted: it serves the later benchmarks and lives until the process ends.
    new QGuiApplication(argc, argv);
}

void BM_LayoutsFirstPage(benchmark::State& state) {
    prepare();
    auto screen = std::make_shared<UiGenSettingsLayout>();
    GenRequest r;
    r.offset = 0;
    r.count = 20;
    const GenCards first = bench::answerOf(screen->genListGetCards(r));
    // The built-in templates come on top of the 20 cards asked for. The check is left out in a
    // smoke run, where only five layouts are stored and the page cannot be full.
    if (first.size() != 20 + InvoiceTemplates::templates().size() && !bench::smoke())
        state.SkipWithError("the first page is not 20 layouts and the built-ins");
    for (auto _ : state) {
        GenCards cards = bench::answerOf(screen->genListGetCards(r));
        benchmark::DoNotOptimize(cards.data());
    }
    state.counters["cards"] = static_cast<double>(first.size());
}

void BM_LayoutReadOnlyFace(benchmark::State& state) {
    prepare();
    // Comes before the measurer is used, because Qt's font classes need a QGuiApplication.
    ensureGui();
    const std::string text = InvoiceTemplates::getTemplate();
    QtCanvasTextMeasurer measurer;
    for (auto _ : state) {
        // The text is fetched once outside the loop, but parsed and laid out anew each time, as a
        // change of the text would require. The page is 768 wide and 768 * 1.41 = 1082.88 high.
        const std::vector<Json> elements = readOnlyPageElements(text, "");
        const CanvasPage page = LayoutCanvasGeometry::buildPage(elements, 768, 768 * 1.41, measurer);
        if (elements.empty()) {
            state.SkipWithError("the template gives no element");
            // SkipWithError does not leave a running loop by itself, hence the break.
            break;
        }
        benchmark::DoNotOptimize(page);
    }
}

// The folder's layouts made up to 500 (after the first page's 100).
void prepareFiveHundred() {
    // The base layouts must be there first, since the number to add is worked out from what the
    // folder already holds.
    prepare();
    static const bool done = [] {
        SettingsLayoutStore store;
        const int wanted = bench::sized(500, 10);
        const std::string text = InvoiceTemplates::getTemplate();
        Result<std::vector<LookupCode>> stored = store.list();
        if (!stored.ok()) bench::check(stored.error(), "the layouts");
        std::int64_t held = stored.ok() ? static_cast<std::int64_t>(stored.value().size()) : 0;
        // Adds only the difference: with 100 layouts held and 500 wanted, i runs from 0 to 399 and
        // the codes from PICK_1000 to PICK_1399. The prefix keeps them apart from the LAYOUT_
        // codes. If enough are stored already, nothing is added.
        for (int i = 0; held < wanted; ++i, ++held) {
            LookupCode c = LookupCodeLDAO::create();
            c.valueAlphas.resize(6);
            c.code = "PICK_" + std::to_string(1000 + i);
            c.valueAlphas[0] = c.code;
            c.valueAlphas[1] = "Pick " + std::to_string(i);
            c.valueAlphas[4] = "PDF";
            c.valueComment = text;
            bench::check(store.save(c), "a layout");
        }
        return true;
    }();
    (void)done;
}

void BM_AllTemplatesList(benchmark::State& state) {
    prepareFiveHundred();
    auto screen = std::make_shared<UiGenAllInvoiceTemplatesLookup>();
    // Left at its defaults, with no search, offset or count, so the whole list is asked for; the
    // check below expects all 500 layouts and the built-ins.
    GenRequest r;
    const GenCards whole = bench::answerOf(screen->genListGetCards(r));
    if (whole.size() != 500 + InvoiceTemplates::templates().size() && !bench::smoke())
        state.SkipWithError("the list is not 500 layouts and the built-ins");
    for (auto _ : state) {
        GenCards cards = bench::answerOf(screen->genListGetCards(r));
        benchmark::DoNotOptimize(cards.data());
    }
    state.counters["cards"] = static_cast<double>(whole.size());
}

void BM_LabelTry27(benchmark::State& state) {
    prepare();
    ensureGui();
    // Static, so that the item is created and saved once, however often the library calls this
    // function.
    static Item item = [] {
        Result<Item> made = ItemLDAO::create();
        if (!made.ok()) bench::check(made.error(), "an item");
        Item i = made.ok() ? made.value() : Item{};
        i.itemId = "BOLT";
        i.names = {"Bolt M8"};
        bench::check(ItemLDAO::justSaveSync(i), "an item");
        return i;
    }();
    const PdfParameters sheet;
    // The count comes from the same default sheet that is passed on to writeTrySheet. If those
    // defaults change and no longer give 27, the run ends with an error instead of timing another
    // amount of work.
    const std::int64_t count = UiGenSettingsLabel::tryCount(sheet);
    if (count != 27) state.SkipWithError("the default sheet does not ask for 27 labels");
    for (auto _ : state) {
        // Each iteration fills and writes a whole PDF, so the time includes the file output; the
        // first failure ends the run with its own message.
        Result<std::string> path = UiGenSettingsLabel::writeTrySheet(item, count, UiGenSettingsLabel::kDefaultLayout, sheet);
        if (!path.ok()) {
            state.SkipWithError(path.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(path.value().data());
    }
    state.counters["labels"] = static_cast<double>(count);
}

}  // namespace

BENCHMARK(BM_LayoutsFirstPage)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_LayoutReadOnlyFace)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
// After the first page's figure: these add layouts to the folder.
BENCHMARK(BM_AllTemplatesList)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
// Does not depend on the number of layouts, as it uses its own item and the default label layout.
BENCHMARK(BM_LabelTry27)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }

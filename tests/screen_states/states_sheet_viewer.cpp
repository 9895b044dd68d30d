/*
 * Supplies the sheet viewer's picture states, pairing a function that opens a window with a step
 * that drives it, or giving a function that writes a PDF. An opener selects the folder demo,
 * registers a form under the state's own table name and routes a new main window to the form page
 * for that name. The step then finds the viewer in that page by the field name "sheet". Openers
 * report trouble by throwing, steps by returning a non-empty text. The chooser states put their
 * own writer into the viewer's static services before they open the chooser.
 */
#include <QHeaderView>
#include <QTest>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/grid_export.h"
#include "screens/simple_form_generator/sheet_viewer_rules.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/export_sheet_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/sheet_viewer.h"

namespace neska {
namespace {

// A sale per row: item, month, quantity, turnover, margin, paid, last sale.
std::shared_ptr<NeskaSheet> sheetStatesSales(int rows, bool scrollable) {
    // Seven titles and types but five formats: the list ends with the margin, so the Paid and Last
    // sale columns are given none here.
    auto made = NeskaSheet::create(
        {.titles = {"Item", "Month", "Quantity", "Turnover", "Margin %", "Paid", "Last sale"},
         .types = {SheetColumnType::String, SheetColumnType::String, SheetColumnType::Int, SheetColumnType::Double,
                   SheetColumnType::Double, SheetColumnType::Bool, SheetColumnType::DateTime},
         .formats = {"", "", "#,###", "#,###.00", "0.0"}});
    if (!made.ok()) throw std::runtime_error(made.error());
    auto sheet = std::make_shared<NeskaSheet>(std::move(made.value()));
    sheet->isScrollable = scrollable;
    static const char* items[] = {"Espresso beans 1 kg", "Filter paper", "Milk jug", "Grinder", "Descaler"};
    for (int i = 0; i < rows; ++i) {
        // The remainder runs from 0 to 11 and gets its zero below 9: i = 8 gives "2024-09", i = 9
        // gives "2024-10", and i = 12 starts again at "2024-01".
        const std::string month = "2024-" + std::string(i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1);
        // Each value follows from i alone, so a sheet has the same rows at each run. For i = 1:
        // "Filter paper #2", 2024-02, 37, 7919 / 7.0 = 1131.29, 1.5, not paid, 2 February 10:01.
        // The day stays within 1 to 28 and so exists in each month. With 100,000 rows the largest
        // product is 99,999 * 7919 = 791,892,081, which fits a 32-bit int; more than 271,182 rows
        // would not.
        const std::string e = sheet->addData({std::string(items[i % 5]) + " #" + std::to_string(i + 1), month,
                                              (i * 37) % 1200, ((i * 7919) % 100000) / 7.0, (i % 40) + 0.5,
                                              i % 3 == 0, DateTime::local(2024, i % 12 + 1, i % 28 + 1, 9 + i % 9, i % 60)});
        if (!e.empty()) throw std::runtime_error(e);
    }
    return sheet;
}

// A form with just a separator and the viewer. The rows are built once, in the constructor, and
// each request for the controls hands out the same shared sheet.
class SheetStatesScreen : public GenListForm {
public:
    SheetStatesScreen(std::string tableName, int rows, bool scrollable)
        : GenListForm(std::move(tableName)), sheet_(sheetStatesSales(rows, scrollable)) {
        formMaxWidth = 1000;
    }
    Task<GenControls> genFormGetControls(GenRequest) override {
        co_return GenControls{GenControl::separator("Turnover per item per month", "sheetSeparator"),
                              GenControl::neskaSheetViewer(sheet_, "Turnover", "sheet")};
    }

private:
    std::shared_ptr<NeskaSheet> sheet_;
};

// Nothing is built until the returned function runs, so listing the states does not create the
// 100,000 rows. It keeps the pointer and not the text of table, which must therefore outlive it;
// the callers pass literals.
std::function<std::unique_ptr<QWidget>()> sheetStatesOpen(const char* table, int rows, bool scrollable, int height) {
    return [table, rows, scrollable, height]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        GenListForm::registerForm(std::make_shared<SheetStatesScreen>(table, rows, scrollable));
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1100, height);
        GenFormArguments args;
        args.objectId = 1;
        args.title = "Sheet viewer";
        args.tableName = table;
        args.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

// Null when the window is not a main page with a form page in front, when no renderer for "sheet"
// turns up within the default wait of five seconds, or when that renderer is of another type. The
// wait runs the event loop, which lets the form load its controls meanwhile.
NeskaSheetViewerWidget* sheetStatesViewer(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    auto* page = main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
    if (!page) return nullptr;
    FormLayoutWidget* layout = page->layoutWidget();
    if (!QTest::qWaitFor([&] { return layout->renderer("sheet") != nullptr; })) return nullptr;
    return qobject_cast<NeskaSheetViewerWidget*>(layout->renderer("sheet"));
}

// The menu focused and the quantity column dragged wider.
std::string sheetStatesFocusAndDrag(QWidget& window) {
    auto* v = sheetStatesViewer(window);
    if (!v) return "the form shows no sheet viewer";
    auto* header = v->grid()->horizontalHeader();
    header->resizeSection(2, header->sectionSize(2) + 140);
    if (!v->menuButton()) return "the viewer has no menu button";
    // Qt gives the focus only within an active window, so the outcome is read after a wait and not
    // straight after this call.
    v->menuButton()->setFocus(Qt::TabFocusReason);
    QTest::qWait(100);
    return v->menuHasFocus() ? "" : "the menu button did not take the focus";
}

std::string sheetStatesSettle(QWidget& window) {
    if (!sheetStatesViewer(window)) return "the form shows no sheet viewer";
    QTest::qWait(100);
    return "";
}

// The chooser with Google Sheets chosen and sent; a writer that fails after a while. ended: waits
// for the failure, else the picture shows the processing look.
std::function<std::string(QWidget&)> sheetStatesChooser(bool ended) {
    return [ended](QWidget& window) -> std::string {
        auto* v = sheetStatesViewer(window);
        if (!v) return "the form shows no sheet viewer";
        NeskaSheetViewerWidget::services().writeGoogleSheet = [ended](const GoogleSheetInput&) {
            // The long sleep outlasts the 120 ms wait at the end of the step, so the write is
            // still under way when the step returns. The short one lets the failure arrive well
            // within the 5000 ms allowed for it.
            std::this_thread::sleep_for(std::chrono::milliseconds(ended ? 50 : 1500));
            GoogleSheetResponse r;
            r.error = TS::l("2307^Failed to create Google Sheet");
            r.reason = "the picture's writer always fails";
            return r;
        };
        v->onTap();
        ExportSheetWidget* chooser = v->chooser();
        if (!chooser) return "the chooser did not open";
        QTest::qWait(100);
        chooser->selectFormat("google-sheet");
        chooser->share(true);
        if (ended) {
            if (!QTest::qWaitFor([v] { return !v->isExporting(); }, 5000)) return "the export did not end";
            if (chooser->isProcessing()) return "the chooser stayed in processing";
        } else if (!chooser->isProcessing()) {
            return "the chooser is not processing";
        }
        QTest::qWait(120);
        return "";
    };
}

// 300 sales exported to PDF in portrait as the viewer exports them: the sheet's columns and
// measured widths, under its default header layout (the company's name and the time).
std::string sheetStatesPdf(const QString& pdf) {
    if (std::string e = openFirstFolder("demo"); !e.empty()) return "the folder demo: " + e;
    // The default header layout takes the company's name when the sheet is made; the session keeps
    // it after the state, so the one before comes back.
    struct Company {
        // Reads the old name when the object is made, so it has to stand before the call that sets
        // the new one. The destructor puts the name back on each way out, also when building the
        // sheet throws.
        std::string before = SessionService::companyName();
        ~Company() { SessionService::setCompanyName(before); }
    } company;
    SessionService::setCompanyName("Atelier Neska");
    std::shared_ptr<NeskaSheet> sheet = sheetStatesSales(300, true);
    // Fills the widths that the snapshot on the next line takes from the sheet, so it has to come
    // first.
    sheet->computeColumnsPixelWidths();
    const GridSnapshot grid = SheetViewerRules::gridSnapshot(*sheet, {}, sheet->columnsPixelWidths, true);
    const GridExportResult result = exportToPdf(grid, pdf.toStdString(), true);
    return result.written() ? "" : "the PDF export failed: " + result.error;
}

}  // namespace

// The PDF state leaves the opener and the step empty and gives the writing function and a page
// count of 2 instead.
std::vector<ScreenState> sheetViewerStates() {
    return {
        {"sheet-viewer-100k", "the sheet viewer over 100,000 rows, the menu focused, the quantity column dragged wider",
         sheetStatesOpen("ScreenSheet100k", 100000, true, 900), sheetStatesFocusAndDrag},
        {"sheet-viewer-small", "a sheet of six rows that does not scroll",
         sheetStatesOpen("ScreenSheetSmall", 6, false, 600), sheetStatesSettle},
        {"sheet-chooser-processing", "the export chooser while Google Sheets is written",
         sheetStatesOpen("ScreenSheetChooser", 30, true, 800), sheetStatesChooser(false)},
        {"sheet-chooser-failed", "the export chooser after the Google Sheets write failed",
         sheetStatesOpen("ScreenSheetChooserFailed", 30, true, 800), sheetStatesChooser(true)},
        {"sheet-pdf", "pages 1 and 2 of 300 sales exported to PDF: the header block, the titles again, the formats",
         {}, {}, {}, sheetStatesPdf, 2},
    };
}

}  // namespace neska

/*
 * Drives the sheet viewer inside a real form, from layout to finished export. The fixture swaps
 * the viewer's process-wide services for ones that pick a path in a temporary folder and record
 * the addresses opened, and puts the old ones back afterwards. A typical test builds a sheet, lays
 * it out, finds the viewer by its control's name and then reads the grid or works the export
 * chooser. Exports finish asynchronously, so a test has to wait for their end before it reads the
 * path, the pop-up or the opened addresses.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/sheet_viewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/pdf_readback.h"
#include "support/recording_page_host.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/export_sheet_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/popups.h"

using namespace neska;

namespace sheet_viewer_test {

// Row i holds "item i", i * 1000 and i / 4.0, so row 2 reads 2,000 and 0.50 under the formats. Row
// 0 has a quantity of zero, which its format shows as an empty cell.
std::shared_ptr<NeskaSheet> sheetViewerTestSheet(int rows) {
    auto made = NeskaSheet::create({.titles = {"Item", "Qty", "Price"},
                                    .types = {SheetColumnType::String, SheetColumnType::Int, SheetColumnType::Double},
                                    .formats = {"", "#,###", "0.00"}});
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_TRUE(made.ok());
    auto sheet = std::make_shared<NeskaSheet>(std::move(made.value()));
    // addData answers an error text; an empty one means that the row was taken.
    for (int i = 0; i < rows; ++i) EXPECT_EQ(sheet->addData({"item " + std::to_string(i), i * 1000, i / 4.0}), "");
    return sheet;
}

QWidget* sheetViewerTestFocus() { return QApplication::focusWidget(); }

// Sends the key to whichever widget has the focus, so a test fails if the focus went elsewhere.
// The ASSERT leaves only this helper, not the calling test. Events are processed before returning,
// so that focus moves and pop-ups caused by the key are in place for the next check.
void sheetViewerTestKey(Qt::Key key) {
    ASSERT_NE(sheetViewerTestFocus(), nullptr);
    QTest::keyClick(sheetViewerTestFocus(), key);
    QApplication::processEvents();
}

// Over a real folder: the exports run on workers that rebuild the session.
class SheetViewerTest : public test::FolderTest {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        FolderTest::SetUp();
        registerSheetViewerControl();
        // Saved before the first change: services() hands out a reference to shared state, and
        // what is set here would otherwise reach later tests.
        saved = NeskaSheetViewerWidget::services();
        auto& s = NeskaSheetViewerWidget::services();
        // Answers at once with a path in the temporary folder, so no save dialog opens. The lambda
        // holds this, one more reason why TearDown has to replace it before the fixture is gone.
        s.exportPath = [this](QPointer<QWidget>, std::string name) {
            return ready((std::filesystem::path(dir.str()) / name).string());
        };
        s.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
    }
    void TearDown() override {
        NeskaSheetViewerWidget::services() = saved;
        RendererRegistry::instance().reset();
        // Lets the event loop handle what is still posted before the base class takes down its own
        // set-up.
        QTest::qWait(0);
        FolderTest::TearDown();
    }

    // The caller owns the form, and the viewer lives inside it: a pointer from viewerOf is good
    // only as long as the returned form is kept. Showing the form and processing events completes
    // the layout, without which heights and column widths could not be read yet.
    std::unique_ptr<FormLayoutWidget> layOut(GenControls controls) {
        FormLayoutContext c;
        c.translation = std::make_shared<TranslationServiceImpl>();
        c.page = page.ref();
        c.formKey = std::make_shared<GenFormFields>();
        LayoutOptions o;
        o.screen = {1000, 900};
        o.maxWidth = 900;
        o.embedded = true;
        o.arguments.tableName = "SheetViewerTest";
        auto w = std::make_unique<FormLayoutWidget>(std::move(c), std::move(o));
        w->setControls(std::move(controls));
        w->resize(900, 800);
        w->show();
        QApplication::processEvents();
        return w;
    }

    // Null when the renderer of that name is of another type, which is why tests assert on the
    // result before using it.
    NeskaSheetViewerWidget* viewerOf(FormLayoutWidget& w, const std::string& name) {
        return qobject_cast<NeskaSheetViewerWidget*>(w.renderer(name));
    }

    // Waits for the running export to end.
    bool exportEnds(NeskaSheetViewerWidget* v) {
        // Keeps the event loop running while it waits, so that the worker's result can reach the
        // window thread. It answers false after 20 seconds, and true at once when no export is
        // running; call it after the export has been started.
        return QTest::qWaitFor([v] { return !v->isExporting(); }, 20000);
    }

    test::RecordingPageHost page;
    test::TempDir dir;
    // Filled by the openUrl service; its size tells how often an export opened something.
    std::vector<QUrl> opened;
    NeskaSheetViewerWidget::Services saved;
};

TEST_F(SheetViewerTest, BoxHeightsFollowTheRowsShown) {
    struct Case {
        std::optional<int> maxLines;
        bool scrollable;
        int height;
    };
    // Heights are 40 for the titles, 30 for a row shown and 10 more when the sheet scrolls.
    // Without maxLines 50 of the 120 rows show: 40 + 50 * 30 + 10 = 1550. With 16 lines it is 40 +
    // 16 * 30 + 10 = 530.
    const Case cases[] = {{std::nullopt, true, 1550}, {16, true, 530}};
    for (const Case& c : cases) {
        auto sheet = sheetViewerTestSheet(120);
        sheet->isScrollable = c.scrollable;
        auto control = GenControl::neskaSheetViewer(sheet, "Sales", "sheet");
        control->maxLines = c.maxLines;
        auto w = layOut({control});
        auto* v = viewerOf(*w, "sheet");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->height(), c.height);
        EXPECT_EQ(v->grid()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(v->grid()->horizontalHeader()->height(), 40);
        EXPECT_EQ(v->grid()->rowHeight(5), 30);
        ASSERT_NE(v->menuButton(), nullptr);
        // The viewer sets the control's key to its grid's.
        EXPECT_EQ(control->key, v->gridKey());
    }
    // Not scrollable: every row is laid out and nothing scrolls vertically.
    auto sheet = sheetViewerTestSheet(120);
    sheet->isScrollable = false;
    auto control = GenControl::neskaSheetViewer(sheet, "Sales", "sheet");
    // Has no effect on a sheet that does not scroll: all 120 rows are still counted below.
    control->maxLines = 16;
    auto w = layOut({control});
    auto* v = viewerOf(*w, "sheet");
    // At least 40 + 3600 + 8 = 3648; a lower limit, because a horizontal scroll bar would add its
    // own height.
    EXPECT_GE(v->height(), 40 + 30 * 120 + 8);
    EXPECT_EQ(v->rowCount(), 120);
    EXPECT_EQ(v->grid()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(v->grid()->verticalScrollBar()->maximum(), 0);
}

TEST_F(SheetViewerTest, HiddenTitlesAndInvisibleControls) {
    auto sheet = sheetViewerTestSheet(10);
    sheet->isHeaderVisible = false;
    auto w = layOut({GenControl::neskaSheetViewer(sheet, "Sales", "sheet")});
    auto* v = viewerOf(*w, "sheet");
    EXPECT_EQ(v->menuButton(), nullptr);
    // The header keeps one pixel instead of vanishing, which is why its picture is examined next.
    EXPECT_EQ(v->grid()->horizontalHeader()->height(), 1);
    // The pixel of the hidden title row holds its background and lines, no piece of a title.
    const QImage titleRow = v->grid()->horizontalHeader()->grab().toImage();
    int darkest = 255;
    for (int x = 0; x < titleRow.width(); ++x) darkest = std::min(darkest, qGray(titleRow.pixel(x, 0)));
    // The grey of 0xFFDCDCDC is 220, so no pixel may be darker than 180. Dark title text running
    // into the row would fall well below that.
    EXPECT_GE(darkest, qGray(0xFFDCDCDC) - 40);
    // The remaining header pixel is not counted: ten rows of 30 and the 10 of a scrolling sheet
    // make 310.
    EXPECT_EQ(v->height(), 0 + 30 * 10 + 10);
    // With the titles hidden there is no menu button, and so nothing in the viewer for Tab to stop
    // at.
    EXPECT_TRUE(v->focusChain().empty());

    // An invisible control is an empty box, its widths computed all the same.
    auto hiddenSheet = sheetViewerTestSheet(10);
    auto hidden = GenControl::neskaSheetViewer(hiddenSheet, "Sales", "hidden");
    hidden->isVisible = false;
    hidden->willShow = true;
    auto w2 = layOut({hidden});
    if (auto* hv = viewerOf(*w2, "hidden")) {
        EXPECT_EQ(hv->size(), QSize(0, 0));
        EXPECT_FALSE(hv->grid()->isVisible());
        EXPECT_EQ(hiddenSheet->columnsPixelWidths.size(), 3u);
    }
}

TEST_F(SheetViewerTest, CellsShowTheirRulesAndWidths) {
    auto sheet = sheetViewerTestSheet(3);
    auto w = layOut({GenControl::neskaSheetViewer(sheet, "Sales", "sheet")});
    auto* v = viewerOf(*w, "sheet");
    auto* m = v->dataSource();
    ASSERT_EQ(m->rowCount(), 3);
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Qty");
    EXPECT_EQ(m->data(m->index(2, 1), Qt::DisplayRole).toString(), "2,000");
    EXPECT_EQ(m->data(m->index(2, 2), Qt::DisplayRole).toString(), "0.50");
    EXPECT_EQ(m->data(m->index(0, 0), Qt::DisplayRole).toString(), "item 0");
    // Alignment is a set of flags that may also carry a vertical part, so one bit is tested
    // instead of the whole value.
    EXPECT_TRUE(m->data(m->index(2, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    EXPECT_TRUE(m->data(m->index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
    // A 0 under "#,###" is empty.
    EXPECT_EQ(m->data(m->index(0, 1), Qt::DisplayRole).toString(), "");
    // The columns take the sheet's pixel widths from the first drawing, by name.
    ASSERT_EQ(sheet->columnsPixelWidths.size(), 3u);
    // The sheet computes fractional widths while the grid takes whole pixels: 87.6 becomes 88.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(v->grid()->columnWidth(i), static_cast<int>(std::lround(sheet->columnsPixelWidths[i])));
    // The key joins the column's position and its title, so two columns with the same title keep
    // separate widths.
    EXPECT_EQ(v->columnWidths().count("0^Item"), 1u);
    // The grid takes no focus; the menu button does.
    EXPECT_EQ(v->grid()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(v->focusTarget(), v->menuButton());
}

TEST_F(SheetViewerTest, ADraggedColumnKeepsItsWidth) {
    auto sheet = sheetViewerTestSheet(100);
    auto w = layOut({GenControl::neskaSheetViewer(sheet, "Sales", "sheet")});
    auto* v = viewerOf(*w, "sheet");
    // Remembered to show that dragging one column leaves its neighbour alone.
    const int other = v->grid()->columnWidth(0);
    // What a drag of the header's edge does.
    v->grid()->horizontalHeader()->resizeSection(1, 250);
    EXPECT_EQ(v->userColumnWidths().at("1^Qty"), 250);
    // A redraw applies column widths again; the one set by the user has to win over the computed
    // one.
    v->redraw();
    EXPECT_EQ(v->grid()->columnWidth(1), 250);
    EXPECT_EQ(v->grid()->columnWidth(0), other);
    // The sheet carries the dragged width as well, not just the grid.
    EXPECT_EQ(sheet->columnsPixelWidths[1], 250);
}

TEST_F(SheetViewerTest, KeyboardOnlyExportToPdf) {
    auto sheet = sheetViewerTestSheet(20);
    // The text before the viewer makes Tab travel to the button instead of starting on it.
    auto w = layOut({GenControl::text("Before"), GenControl::neskaSheetViewer(sheet, "Sales", "sheet")});
    auto* v = viewerOf(*w, "sheet");
    // QApplication::focusWidget() answers null until a window of the application is active, and
    // the key helper would then fail.
    w->activateWindow();
    w->setFocus();
    QApplication::processEvents();
    // Tab reaches the menu button.
    for (int i = 0; i < 5 && sheetViewerTestFocus() != v->menuButton(); ++i) sheetViewerTestKey(Qt::Key_Tab);
    ASSERT_EQ(sheetViewerTestFocus(), v->menuButton());
    EXPECT_TRUE(v->menuHasFocus());
    EXPECT_NEAR(v->menuButton()->background().alphaF(), 0.3, 0.01);
    // Enter does nothing; Space opens the chooser.
    sheetViewerTestKey(Qt::Key_Return);
    EXPECT_EQ(v->popup(), nullptr);
    sheetViewerTestKey(Qt::Key_Space);
    ASSERT_NE(v->popup(), nullptr);
    ASSERT_NE(v->chooser(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(v->popup()));
    ExportSheetWidget* chooser = v->chooser();
    EXPECT_EQ(chooser->lineText().toStdString(), TS::l("3124^Select how to share"));
    // Save without a format does nothing.
    chooser->share(false);
    EXPECT_FALSE(chooser->isProcessing());
    // Space picks the focused format (PDF), Tab walks to save, Space saves.
    ASSERT_EQ(sheetViewerTestFocus(), chooser->formatButton("pdf"));
    sheetViewerTestKey(Qt::Key_Space);
    EXPECT_EQ(v->format(), "pdf");
    EXPECT_TRUE(chooser->formatButton("pdf")->isSelected());
    for (int i = 0; i < 8 && sheetViewerTestFocus() != chooser->saveButton(); ++i) sheetViewerTestKey(Qt::Key_Tab);
    ASSERT_EQ(sheetViewerTestFocus(), chooser->saveButton());
    sheetViewerTestKey(Qt::Key_Space);
    // The flag is already up when the key press returns; exportEnds relies on that, or it could
    // answer before the export had begun.
    EXPECT_TRUE(v->isExporting());
    ASSERT_TRUE(exportEnds(v));
    // Written, opened once, the pop-up closed.
    EXPECT_FALSE(v->sendFlag());
    ASSERT_FALSE(v->exportedPath().empty());
    EXPECT_TRUE(std::filesystem::exists(v->exportedPath()));
    ASSERT_EQ(opened.size(), 1u);
    // The path goes out as a file URL, so blanks and other special characters in it are handled by
    // QUrl.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(v->exportedPath())));
    // The pop-up may close in a later turn of the event loop, so its end is waited for and not
    // read at once.
    EXPECT_TRUE(QTest::qWaitFor([v] { return v->popup() == nullptr; }, 2000));

    // Escape closes the chooser.
    QTest::keyClick(v->menuButton(), Qt::Key_Space);
    ASSERT_NE(v->popup(), nullptr);
    QTest::keyClick(v->popup(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([v] { return v->popup() == nullptr; }, 2000));
}

TEST_F(SheetViewerTest, ExcelSentSaysWhereTheFileWent) {
    auto sheet = sheetViewerTestSheet(5);
    auto w = layOut({GenControl::neskaSheetViewer(sheet, "Sales", "sheet")});
    auto* v = viewerOf(*w, "sheet");
    // Opens the chooser directly, without the way through focus and keys.
    v->onTap();
    ExportSheetWidget* chooser = v->chooser();
    ASSERT_NE(chooser, nullptr);
    chooser->selectFormat("excel");
    chooser->share(true);
    EXPECT_TRUE(chooser->isProcessing());
    EXPECT_EQ(chooser->lineText().toStdString(), TS::l("3123^Processing"));
    // The icon exists only while an export is processing; it is null again further down.
    ASSERT_NE(chooser->processingIcon(), nullptr);
    EXPECT_TRUE(chooser->processingIcon()->isTurning());
    ASSERT_TRUE(exportEnds(v));
    EXPECT_TRUE(v->sendFlag());
    EXPECT_TRUE(std::filesystem::exists(v->exportedPath()));
    // Sending writes the file but opens nothing. The pop-up stays, because its line now tells the
    // path, and the test has to close it itself.
    EXPECT_TRUE(opened.empty());
    ASSERT_NE(v->popup(), nullptr);
    EXPECT_FALSE(chooser->isProcessing());
    EXPECT_EQ(chooser->processingIcon(), nullptr);
    EXPECT_EQ(chooser->lineText().toStdString(), v->exportedPath());
    v->popup()->close();
}

TEST_F(SheetViewerTest, ExportsWriteTheTicksAndDatesTheGridShows) {
    auto made = NeskaSheet::create({.titles = {"Item", "Done", "When"},
                                    .types = {SheetColumnType::String, SheetColumnType::Bool, SheetColumnType::DateTime}});
    ASSERT_TRUE(made.ok());
    auto sheet = std::make_shared<NeskaSheet>(std::move(made.value()));
    ASSERT_EQ(sheet->addData({"pen", true, DateTime::local(2024, 3, 5, 14, 30)}), "");
    ASSERT_EQ(sheet->addData({"ink", false, DateTime::local(2025, 12, 31, 9, 5)}), "");
    // The same kinds of value given as text: the sheet must treat "true" as a tick and the ISO
    // text as a date.
    ASSERT_EQ(sheet->addData({"cap", "true", "2026-07-01T08:15:00"}), "");
    auto w = layOut({GenControl::neskaSheetViewer(sheet, "Sales", "sheet")});
    auto* v = viewerOf(*w, "sheet");
    // What the grid shows.
    auto* m = v->dataSource();
    EXPECT_EQ(m->data(m->index(0, 1), Qt::DisplayRole).toString(), "\u2713");
    EXPECT_EQ(m->data(m->index(1, 1), Qt::DisplayRole).toString(), "");
    EXPECT_EQ(m->data(m->index(0, 2), Qt::DisplayRole).toString(), "05/03/24 14:30");

    // Opens the chooser anew for each format, since a successful save closes it. An empty answer
    // means that there was no chooser or no file, and callers assert on it.
    auto exported = [&](const char* format) {
        v->onTap();
        ExportSheetWidget* chooser = v->chooser();
        if (!chooser) return std::string();
        chooser->selectFormat(format);
        chooser->share(false);
        EXPECT_TRUE(exportEnds(v)) << format;
        return v->exportedPath();
    };
    const std::string pdf = exported("pdf");
    ASSERT_FALSE(pdf.empty());
    std::vector<std::string> words;
    // Page 0 is enough for three rows. The words come apart at blanks, so a date and its time are
    // looked up separately in the PDF, while the workbook is searched for both together.
    for (const test::PdfWord& word : test::pdfWords(pdf, 0)) words.push_back(word.text);
    auto has = [&words](const std::string& text) { return std::find(words.begin(), words.end(), text) != words.end(); };
    // The ticks of true (a text "true" too) and nothing for false; the dates as the grid writes them.
    EXPECT_EQ(std::count(words.begin(), words.end(), "\u2713"), 2);
    for (const char* shown : {"05/03/24", "14:30", "31/12/25", "09:05", "01/07/26", "08:15"}) EXPECT_TRUE(has(shown)) << shown;
    for (const char* raw : {"true", "false", "05/03/2024", "31/12/2025"}) EXPECT_FALSE(has(raw)) << raw;

    const std::string xlsx = exported("excel");
    ASSERT_FALSE(xlsx.empty());
    int status = -1;
    // An xlsx file is a zip archive, and -p writes one entry to the standard output. The test
    // therefore needs the unzip command on the machine. The search works because the cell texts
    // stand in the sheet's XML itself; with a shared string table there would only be indexes
    // here.
    const std::string cells = test::commandOutput("unzip -p '" + xlsx + "' xl/worksheets/sheet1.xml", &status);
    ASSERT_EQ(status, 0);
    auto countOf = [&cells](const std::string& text) {
        std::size_t n = 0;
        // Resumes behind each match, so occurrences are counted without overlap, and an empty text
        // must not be passed: the search would never advance.
        for (auto at = cells.find(text); at != std::string::npos; at = cells.find(text, at + text.size())) ++n;
        return n;
    };
    EXPECT_EQ(countOf(">\u2713<"), 2u) << cells;
    // The angle brackets tie the match to a cell's whole text, so a longer text that contains the
    // date does not count.
    for (const char* shown : {">05/03/24 14:30<", ">31/12/25 09:05<", ">01/07/26 08:15<"}) EXPECT_EQ(countOf(shown), 1u) << shown;
    // The years stand without brackets on purpose: a four-digit year may not appear anywhere in
    // the XML.
    for (const char* raw : {">true<", ">false<", "2024", "2025"}) EXPECT_EQ(countOf(raw), 0u) << raw;
}

TEST_F(SheetViewerTest, FailedExportsOpenNothingAndSayWhy) {
    auto sheet = sheetViewerTestSheet(5);
    auto w = layOut({GenControl::neskaSheetViewer(sheet, "Sales", "sheet")});
    auto* v = viewerOf(*w, "sheet");
    // A file that cannot be written.
    NeskaSheetViewerWidget::services().exportPath = [this](QPointer<QWidget>, std::string name) {
        // The folders "no" and "such" do not exist, so the file cannot be opened for writing.
        return ready((std::filesystem::path(dir.str()) / "no" / "such" / name).string());
    };
    v->onTap();
    ExportSheetWidget* chooser = v->chooser();
    chooser->selectFormat("pdf-landscape");
    chooser->share(false);
    ASSERT_TRUE(exportEnds(v));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(v->exportedPath(), "");
    ASSERT_NE(v->popup(), nullptr);
    EXPECT_FALSE(chooser->isProcessing());
    // The reason depends on the system, so the check is only that some other text has replaced the
    // prompt.
    EXPECT_NE(chooser->lineText().toStdString(), TS::l("3124^Select how to share"));
    EXPECT_FALSE(chooser->lineText().isEmpty());

    // Google: a failure stays in the chooser with its text; a success opens the address.
    NeskaSheetViewerWidget::services().writeGoogleSheet = [](const GoogleSheetInput& input) {
        GoogleSheetResponse r;
        // The error also proves the input: it is set only when all five rows arrived. With any
        // other count it would be empty and the expected text would not show.
        r.error = input.rows.size() == 5 ? TS::l("2307^Failed to create Google Sheet") : "";
        r.reason = "HTTP 500";
        return r;
    };
    // The same chooser goes on being used: a failed export leaves the pop-up open, so the pointer
    // is still good and another format can be tried.
    chooser->selectFormat("google-sheet");
    chooser->share(true);
    ASSERT_TRUE(exportEnds(v));
    EXPECT_FALSE(chooser->isProcessing());
    // Only the error is shown; the reason "HTTP 500" is not added to the line.
    EXPECT_EQ(chooser->lineText().toStdString(), TS::l("2307^Failed to create Google Sheet"));
    EXPECT_TRUE(opened.empty());
    ASSERT_NE(v->popup(), nullptr);

    // Replaced between two exports of one viewer: the service in force when an export runs is the
    // one used.
    NeskaSheetViewerWidget::services().writeGoogleSheet = [](const GoogleSheetInput& input) {
        GoogleSheetResponse r;
        EXPECT_EQ(input.titles.size(), 3u);
        r.googleSheetUrl = "https://docs.example/spreadsheets/d/abc";
        return r;
    };
    // No new format is chosen; the chooser still holds the one that failed. After the success it
    // opens the address and closes, as it does for a saved file.
    chooser->share(false);
    ASSERT_TRUE(exportEnds(v));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://docs.example/spreadsheets/d/abc"));
    EXPECT_TRUE(QTest::qWaitFor([v] { return v->popup() == nullptr; }, 2000));
}

// A grid that measured its rows (ResizeToContents) would take seconds over a big sheet; the
// speed itself is the benchmark's.
TEST_F(SheetViewerTest, HundredThousandRowsDrawWithoutMeasuringRows) {
    auto sheet = sheetViewerTestSheet(100000);
    // Done ahead of the layout, so that the widths are there before the viewer is built.
    sheet->computeColumnsPixelWidths();
    auto w = layOut({GenControl::neskaSheetViewer(sheet, "Sales", "sheet")});
    auto* v = viewerOf(*w, "sheet");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->dataSource()->rowCount(), 100000);
    // Fixed rows let the header find a position without asking each row for its size. The columns
    // stay Interactive, as the user must be able to drag them.
    EXPECT_EQ(v->grid()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(v->grid()->horizontalHeader()->sectionResizeMode(c), QHeaderView::Interactive);
    // Scrolled to the end and a column dragged, the grid still draws the last rows.
    v->grid()->verticalScrollBar()->setValue(v->grid()->verticalScrollBar()->maximum());
    v->grid()->horizontalHeader()->resizeSection(0, 200);
    // Draws at once, where update() would only post a request.
    v->grid()->viewport()->repaint();
    // The lowest pixel of the viewport belongs to the last row, index 99999. A gap below the rows
    // would answer -1.
    EXPECT_EQ(v->grid()->rowAt(v->grid()->viewport()->height() - 1), 99999);
}

// The grid keeps the texts it laid out; a changed sheet, once redrawn, shows its new cells.
TEST_F(SheetViewerTest, ARedrawShowsTheChangedCells) {
    // One key column: a row whose item is already present is merged into it, and its quantity is
    // added to the old one.
    auto made = NeskaSheet::create({.titles = {"Item", "Qty"},
                                    .types = {SheetColumnType::String, SheetColumnType::Int},
                                    .keyColumnCount = 1,
                                    .formats = {"", "#,###"}});
    ASSERT_TRUE(made.ok());
    auto sheet = std::make_shared<NeskaSheet>(std::move(made.value()));
    for (const char* item : {"apples", "pears", "plums"}) ASSERT_EQ(sheet->addData({item, 5}), "");
    auto w = layOut({GenControl::neskaSheetViewer(sheet, "Sales", "sheet")});
    auto* v = viewerOf(*w, "sheet");
    ASSERT_NE(v, nullptr);
    // Takes a picture of the cells alone, without titles or scroll bars, so comparing two of them
    // tells whether the cells changed.
    const auto drawn = [v] { return v->grid()->viewport()->grab().toImage(); };
    const QImage before = drawn();
    // Merged into the same row: the row count stays, the quantity becomes 12.
    ASSERT_EQ(sheet->addData({"pears", 7}), "");
    v->redraw();
    EXPECT_EQ(v->dataSource()->data(v->dataSource()->index(1, 1), Qt::DisplayRole).toString(), "12");
    const QImage after = drawn();
    // The model above already gives 12; a picture equal to the first would mean that the grid had
    // drawn a text it kept from before.
    EXPECT_NE(after, before);
    // Back to 5: the picture is the first one again.
    ASSERT_EQ(sheet->addData({"pears", -7}), "");
    v->redraw();
    EXPECT_EQ(drawn(), before);
}

TEST(SheetViewerFiles, AFreeFileNameNeverOverwrites) {
    test::TempDir dir;
    const std::string first = NeskaSheetViewerWidget::freeFilePath(dir.str(), "NeskaSheet.pdf");
    EXPECT_EQ(std::filesystem::path(first).filename(), "NeskaSheet.pdf");
    { std::ofstream(first) << "x"; }
    // The block above has closed the stream, so the first file is on disk. The number goes in
    // before the extension and starts at 2.
    const std::string second = NeskaSheetViewerWidget::freeFilePath(dir.str(), "NeskaSheet.pdf");
    EXPECT_EQ(std::filesystem::path(second).filename(), "NeskaSheet (2).pdf");
}

// The save dialog proposes a free name in the documents folder; a cancel answers no file, a
// choice its path.
TEST_F(SheetViewerTest, TheSaveDialogAsksForTheFile) {
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        QWidget host;
        host.show();
        test::SharedAnswer<std::string> path;
        // Starts the question without blocking; its answer lands in path once the dialog is
        // closed, and an error fails the test.
        spawn(test::keepAnswer(NeskaSheetViewerWidget::askExportPath(&host, "NeskaSheet.pdf"), path),
              [](const std::string& error) { ADD_FAILURE() << error; });
        // Gives the flow a turn of the event loop to put up its dialog, which is then found as a
        // child of the host.
        QTest::qWait(0);
        auto* dialog = host.findChild<QFileDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Please select an output file:");
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(path) << "the flow waits for the dialog";
        // QFileDialog makes accept() protected while QDialog has it public, hence the cast. The
        // call is virtual, so the file dialog's own version still runs.
        if (accept) static_cast<QDialog*>(dialog)->accept();
        else dialog->reject();
        // The flow resumes from the event loop, so the answer is there only after another turn.
        QTest::qWait(0);
        ASSERT_TRUE(path);
        // Accepted as proposed: the free name in the documents folder.
        if (accept) EXPECT_EQ(std::filesystem::path(*path).filename(), "NeskaSheet.pdf");
        else EXPECT_EQ(*path, "");
    }
}

}  // namespace sheet_viewer_test

#include "ui/simple_form_generator/gen/ui/control_widget/sheet_viewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QRect>
#include <QScrollBar>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "support/recording_page_host.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"

using namespace neska;

namespace sheet_viewer_look_test {

// A sheet of text columns with those titles and `rows` rows of short cells.
std::shared_ptr<NeskaSheet> sheetWithTitles(const std::vector<std::string>& titles, int rows) {
    auto made = NeskaSheet::create(
        {.titles = titles, .types = std::vector<SheetColumnType>(titles.size(), SheetColumnType::String)});
    EXPECT_TRUE(made.ok());
    auto sheet = std::make_shared<NeskaSheet>(std::move(made.value()));
    for (int r = 0; r < rows; ++r) EXPECT_EQ(sheet->addData(SheetRow(titles.size(), SheetCell("x"))), "");
    return sheet;
}

class SheetViewerLookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override { registerSheetViewerControl(); }
    void TearDown() override { RendererRegistry::instance().reset(); }

    // The viewer of that control in a form 900 wide, as laid out and shown.
    NeskaSheetViewerWidget* show(GenControlPtr control) {
        FormLayoutContext c;
        c.translation = std::make_shared<TranslationServiceImpl>();
        c.page = page.ref();
        c.formKey = std::make_shared<GenFormFields>();
        LayoutOptions o;
        o.screen = {1000, 900};
        o.maxWidth = 900;
        o.embedded = true;
        o.arguments.tableName = "SheetViewerLookTest";
        form = std::make_unique<FormLayoutWidget>(std::move(c), std::move(o));
        form->setControls({std::move(control)});
        form->resize(900, 800);
        form->show();
        QApplication::processEvents();
        return qobject_cast<NeskaSheetViewerWidget*>(form->renderer("sheet"));
    }

    static SheetHeaderView* header(NeskaSheetViewerWidget* v) {
        return static_cast<SheetHeaderView*>(v->grid()->horizontalHeader());
    }
    static QRect section(SheetHeaderView* h, int column) {
        return {h->sectionViewportPosition(column), 0, h->sectionSize(column), h->height()};
    }

    test::RecordingPageHost page;
    std::unique_ptr<FormLayoutWidget> form;
};

// Columns wider than the box bring the horizontal scroll bar: the box grows by its height, so the
// last row shown stays above it, whether the sheet scrolls or not. Columns that fit leave no room
// for a bar.
TEST_F(SheetViewerLookTest, TheHorizontalScrollBarCoversNoRow) {
    std::vector<std::string> wide;
    for (int i = 1; i <= 12; ++i) wide.push_back("Column title " + std::to_string(i));
    const std::vector<std::string> narrow = {"Name", "Value"};
    struct Case {
        const std::vector<std::string>* titles;
        int rows;
        std::optional<int> maxLines;
        bool scrollable;
        int shown;
    };
    const Case cases[] = {{&wide, 4, std::nullopt, true, 4},
                          {&wide, 120, 16, true, 16},
                          {&wide, 6, std::nullopt, false, 6},
                          {&narrow, 4, std::nullopt, false, 4},
                          {&narrow, 4, std::nullopt, true, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.titles->size()) + " columns, " + std::to_string(c.rows) + " rows");
        auto sheet = sheetWithTitles(*c.titles, c.rows);
        sheet->isScrollable = c.scrollable;
        auto control = GenControl::neskaSheetViewer(sheet, "Wide", "sheet");
        control->maxLines = c.maxLines;
        auto* v = show(control);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->rowCount(), c.shown);
        QScrollBar* across = v->grid()->horizontalScrollBar();
        const bool overflows = c.titles == &wide;
        ASSERT_EQ(across->isVisible(), overflows);
        EXPECT_GE(v->grid()->viewport()->height(), 30 * c.shown);
        EXPECT_EQ(v->height(),
                  40 + 30 * c.shown + (c.scrollable ? 10 : 8) + (overflows ? across->sizeHint().height() : 0));
    }
}

// Each line of a title shows whole in the width computed for its column: two-line titles, and
// a line long enough that the column's 95 % would cut it.
TEST_F(SheetViewerLookTest, EveryTitleLineShowsWhole) {
    const std::vector<std::string> titles = {"Family",     "(a) Net\nVAT excl.",       "%\n(c/a)",
                                             "(d) Purchase\nVAT excl.", "Coefficient\n(a/d)",
                                             "Quantity delivered to customers"};
    auto* v = show(GenControl::neskaSheetViewer(sheetWithTitles(titles, 3), "Sales", "sheet"));
    ASSERT_NE(v, nullptr);
    SheetHeaderView* h = header(v);
    for (int i = 0; i < static_cast<int>(titles.size()); ++i)
        EXPECT_EQ(h->shownTitle(i, h->titleRect(section(h, i)).width()).toStdString(), titles[static_cast<size_t>(i)])
            << i;
}

// The menu button stands over the first title: the title is drawn beside it, whole.
TEST_F(SheetViewerLookTest, TheMenuButtonHidesNoTitle) {
    for (const char* first : {"Supplier", "Qty", "Name of the supplier"}) {
        SCOPED_TRACE(first);
        auto* v = show(GenControl::neskaSheetViewer(sheetWithTitles({first, "Size grid", "Item code"}, 3), "Stock", "sheet"));
        ASSERT_NE(v, nullptr);
        ASSERT_NE(v->menuButton(), nullptr);
        SheetHeaderView* h = header(v);
        const int buttonRight = h->viewport()->mapFrom(v, v->menuButton()->geometry().topRight()).x();
        const QRect firstSection = section(h, 0);
        EXPECT_GT(h->titleRect(firstSection).left(), buttonRight);
        EXPECT_EQ(h->shownTitle(0, h->titleRect(firstSection).width()).toStdString(), first);
        // The title's ink starts right of the button.
        const QImage drawn = h->viewport()->grab().toImage();
        int leftmostInk = -1;
        for (int x = firstSection.left(); x <= firstSection.right() && leftmostInk < 0; ++x)
            for (int y = 0; y < drawn.height(); ++y)
                if (qGray(drawn.pixel(x, y)) < 128) {
                    leftmostInk = x;
                    break;
                }
        EXPECT_GT(leftmostInk, buttonRight);
    }
}

}  // namespace sheet_viewer_look_test

/*
 * Lays a customer form out in shown windows and checks widget geometry: controls lie whole inside
 * the page, are tall enough and keep clear of one another. showForm pushes the form on the
 * fixture's PageStack and waits for the layout to settle; fitRectIn and fitShownIn then bring
 * rectangles into one coordinate system for comparison. The last test gives test::layoutFaults
 * plain widgets with known faults, to show that it reports them. Another showForm call replaces
 * the stack, so page pointers from an earlier one must not be used after it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"
#include "support/customer_form_screen.h"
#include "support/folder_test.h"
#include "support/screen_page_stack.h"
#include "support/shown_controls.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"

namespace neska::form_page_fit_test {
namespace {

// Registered forms and renderers are process-wide, so each test fills them in SetUp and empties
// them in TearDown.
class FormPageFitTest : public test::FolderTest {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        FolderTest::SetUp();
        installControlRenderers();
        GenListForm::clearRegisteredAll();
        GenListForm::registerForm(std::make_shared<test::CustomerFormScreen>("FitCustomer", true));
    }
    void TearDown() override {
        // The stack goes while its form and renderers are still registered. The zero wait then
        // runs pending events, deferred deletions among them, before the registries are emptied.
        stack.reset();
        QTest::qWait(0);
        GenListForm::clearRegisteredAll();
        RendererRegistry::instance().reset();
        FolderTest::TearDown();
    }

    // The customer form shown on a window of that size, laid out at it.
    GenFormPage* showForm(int width, int height) {
        stack = test::screenPageStack();
        stack->resize(width, height);
        stack->show();
        if (!QTest::qWaitForWindowExposed(stack.get())) return nullptr;
        GenFormArguments args;
        args.objectId = 1024;
        args.title = "Garage Dupont";
        args.tableName = "FitCustomer";
        args.hasTitleBar = true;
        if (!stack->pushNamed("/gen_form", args)) return nullptr;
        auto* page = qobject_cast<GenFormPage*>(stack->top()->page.data());
        if (!page) return nullptr;
        // The controls arrive after the push, so this waits until the "vat" control exists and
        // both the page and the options of its layout have the window's width.
        const bool laid = QTest::qWaitFor(
            [&] {
                return page->layoutWidget()->renderer("vat") && page->width() == width &&
                       page->layoutWidget()->options().screen.width == width;
            },
            3000);
        // Lets follow-up layout passes run before geometry is read. A timeout above still gives
        // null, which the tests assert on.
        QTest::qWait(50);
        return laid ? page : nullptr;
    }

    std::unique_ptr<PageStack> stack;
};

// mapTo needs in to be w or one of its ancestors. QRect::right() is left + width - 1: 360 wide at
// x 0 ends at 359.
QRect fitRectIn(const QWidget* w, const QWidget* in) { return QRect(w->mapTo(in, QPoint(0, 0)), w->size()); }

// The part of w that its ancestors do not clip away, in the coordinates of in.
QRect fitShownIn(const QWidget* w, const QWidget* in) {
    QRect shown = fitRectIn(w, in);
    // Each step cuts the rectangle with one more ancestor, in itself included. A control 100 wide
    // at x 300 inside a parent 360 wide keeps 60 of its width.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        shown &= fitRectIn(p, in);
        if (p == in) break;
    }
    return shown;
}

std::string fitText(const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
           std::to_string(r.y());
}

TEST_F(FormPageFitTest, EveryControlIsWholeInsideThePageAndNoneOverlapsAnother) {
    // A phone, the widest phone, a large screen; tall enough that the whole form shows.
    for (int width : {360, 599, 1200}) {
        SCOPED_TRACE(width);
        GenFormPage* page = showForm(width, 1600);
        ASSERT_NE(page, nullptr);
        std::vector<ControlRenderer*> shown;
        for (ControlRenderer* r : page->layoutWidget()->renderers())
            if (r->isVisible() && r->width() > 0 && r->height() > 0) shown.push_back(r);
        // Keeps the loops below from passing on a form that came up nearly empty.
        ASSERT_GE(shown.size(), 10u);
        for (ControlRenderer* r : shown) {
            SCOPED_TRACE(r->fieldName());
            const QRect rect = fitRectIn(r, page);
            EXPECT_TRUE(page->rect().contains(rect)) << fitText(rect) << " on a page of " << fitText(page->rect());
            // Lying inside the page is not enough: a container between page and control may still
            // cut the control off.
            const QRect shownPart = fitShownIn(r, page);
            EXPECT_TRUE(shownPart == rect) << "only " << fitText(shownPart) << " of " << fitText(rect) << " shows";
            // Tall enough for what it holds at its width (a wrapped note shows all its lines).
            const int needed = r->hasHeightForWidth() ? r->heightForWidth(r->width()) : r->minimumSizeHint().height();
            EXPECT_GE(r->height(), needed) << fitText(rect);
        }
        // Starting k at i + 1 compares each pair once. Boxes that merely touch pass: 100 wide at x
        // 0 covers 0 to 99 and shares no pixel with a neighbour at x 100.
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t k = i + 1; k < shown.size(); ++k)
                EXPECT_FALSE(fitRectIn(shown[i], page).intersects(fitRectIn(shown[k], page)))
                    << shown[i]->fieldName() << " (" << fitText(fitRectIn(shown[i], page)) << ") and "
                    << shown[k]->fieldName() << " (" << fitText(fitRectIn(shown[k], page)) << ") overlap";
        // Nothing else on the window stands over another control or outside its parent either.
        for (const std::string& fault : test::layoutFaults(stack.get())) ADD_FAILURE() << fault;
    }
}

TEST_F(FormPageFitTest, OnAFormTallerThanThePageTheScrollBarNarrowsTheBoxes) {
    // A phone, and a large screen (its shorter side 600 or more).
    for (const QSize low : {QSize(360, 420), QSize(1200, 600)}) {
        const int width = low.width();
        SCOPED_TRACE(width);
        GenFormPage* page = showForm(width, low.height());
        ASSERT_NE(page, nullptr);
        auto* scroll = page->findChild<QScrollArea*>("formScroll");
        ASSERT_NE(scroll, nullptr);
        // The bar appears once a layout pass finds the form too tall, and it takes width from the
        // viewport, hence the further pause.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->verticalScrollBar()->isVisible(); }, 2000));
        QTest::qWait(50);
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        const QWidget* view = scroll->viewport();
        FormLayoutWidget* form = page->layoutWidget();
        EXPECT_LE(fitRectIn(form, view).right(), view->rect().right());
        // Every control is whole across; only the scrolling cuts it, at the top or the bottom.
        int shown = 0;
        for (ControlRenderer* r : form->renderers()) {
            if (!r->isVisible() || r->width() <= 0 || r->height() <= 0) continue;
            ++shown;
            SCOPED_TRACE(r->fieldName());
            const QRect rect = fitRectIn(r, view);
            EXPECT_GE(rect.left(), 0) << fitText(rect);
            EXPECT_LE(rect.right(), view->rect().right()) << fitText(rect) << " in a view of " << fitText(view->rect());
            const QRect part = fitShownIn(r, form);
            // Measured against the form and not the viewport, so that rows scrolled out of view
            // still count as whole; just the width is compared.
            EXPECT_EQ(part.width(), r->width()) << "only " << fitText(part) << " of " << fitText(rect);
        }
        EXPECT_GE(shown, 10);
        for (const std::string& fault : test::layoutFaults(stack.get())) ADD_FAILURE() << fault;

        // Typing while the scroll bar comes and goes: the form is laid out again, not built again.
        auto* name = qobject_cast<QLineEdit*>(form->renderer("name")->focusTarget());
        ASSERT_NE(name, nullptr);
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // activation must come before the focus check at the end.
        stack->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
        name->setFocus(Qt::MouseFocusReason);
        // Puts the cursor after "Garage Dupont" without selecting it, so the typed keys append and
        // do not replace.
        name->end(false);
        QTest::keyClicks(name, " SA");
        // Both values are taken with the bar showing. The resizes below must leave the count
        // alone, while the width grows without the bar and returns to this value with it.
        const int builds = form->buildCount();
        const int narrowed = form->slotFrame("vat")->width();
        stack->resize(width, 1600);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !scroll->verticalScrollBar()->isVisible(); }, 2000));
        QTest::qWait(50);
        EXPECT_GT(form->slotFrame("vat")->width(), narrowed);
        // Typed through the pointer taken before the resizes; a rebuilt form would have replaced
        // that line edit and lost its focus.
        QTest::keyClicks(name, "RL");
        stack->resize(low);
        ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->verticalScrollBar()->isVisible(); }, 2000));
        QTest::qWait(50);
        EXPECT_EQ(form->slotFrame("vat")->width(), narrowed);
        EXPECT_EQ(form->buildCount(), builds);
        EXPECT_EQ(name->text().toStdString(), "Garage Dupont SARL");
        EXPECT_EQ(QApplication::focusWidget(), name);
        stack.reset();
    }
}

// Paints its text itself, as a card's painter does.
class FitPaintedText : public QWidget {
public:
    explicit FitPaintedText(QString text) : text_(std::move(text)) { setMinimumSize(200, 30); }

protected:
    // The text reaches the screen through the painter alone, so a search over label texts would
    // miss it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

TEST_F(FormPageFitTest, TheWindowChecksSeePaintedTextsCutControlsAndOverlapsOfLaidOutOnes) {
    QWidget window;
    window.resize(400, 300);
    auto* column = new QVBoxLayout(&window);
    auto* painted = new FitPaintedText("Export Not Implemented yet");
    column->addWidget(painted);
    // A row too low for its two lines: the second item is cut off.
    auto* row = new QWidget();
    row->setObjectName("shortRow");
    auto* flow = new FlowLayout(row);
    for (const char* name : {"first", "second"}) {
        auto* box = new QWidget();
        box->setObjectName(name);
        // Two boxes 300 wide do not fit side by side in a window 400 wide, so the second goes to a
        // new line, past the row's fixed height of 40.
        box->setFixedSize(300, 40);
        flow->addWidget(box);
    }
    row->setFixedHeight(40);
    column->addWidget(row);
    // A badge placed by hand over the painted text is an overlay, not a fault.
    auto* badge = new QLabel("3", &window);
    badge->setGeometry(0, 0, 20, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    badge->raise();
    QApplication::processEvents();

    // The search ignores case and returns the whole text, not the part that matched.
    EXPECT_EQ(test::shownTextsSaying(&window, "not implemented"), QStringList{"Export Not Implemented yet"});
    const std::vector<std::string> faults = test::layoutFaults(&window);
    // Exactly one fault also proves that the badge over the painted text goes unreported.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("'second' in shortRow lies outside its parent QWidget 'shortRow'"), std::string::npos)
        << faults[0];

    // Two laid-out controls made to overlap.
    auto* under = new QLabel("under");
    column->addWidget(under);
    QApplication::processEvents();
    ASSERT_TRUE(under->isVisible());
    // The move by hand holds until the column lays its items out again, so no events are run
    // between this and the check.
    under->move(painted->pos());
    bool overlap = false;
    for (const std::string& f : test::layoutFaults(&window))
        overlap = overlap || f.find("QLabel \"under\" overlap by") != std::string::npos;
    EXPECT_TRUE(overlap);
}

}  // namespace
}  // namespace neska::form_page_fit_test

/*
 * Drives the item screen by key presses, from the list to the form of a new item and back, then
 * checks both the stored record and the card that shows it. The fixture stores one item and builds
 * a page stack; the test pushes the list onto it and sends keys to whichever widget has the focus.
 * Pages load and change through the event loop, so steps are separated by waits for a stack size,
 * a focus or a card count. A wait that fails ends the test before further keys reach the wrong
 * widget.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "item_screen_fixture.h"
#include "screens/simple_form_generator/list_page_model.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/item_ldao.h"
#include "support/screen_page_stack.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {
namespace item_keyboard_test {

using test::must;

// Null while no widget of the application has the focus, so it is checked before a key is sent to
// it.
QWidget* focused() { return QApplication::focusWidget(); }

// Looks before it presses: a widget that already has the focus is accepted without a key.
// Otherwise it sends up to 40 Tabs, each followed by 20 ms of event handling so that the focus can
// move, and gives up at once when the focus is lost. The limit ends a search that would circle
// through the form for ever.
[[nodiscard]] bool tabTo(const std::function<bool(QWidget*)>& wanted) {
    for (int i = 0; i < 40; ++i) {
        if (focused() && wanted(focused())) return true;
        if (!focused()) return false;
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTest::qWait(20);
    }
    // The loop ends right after the 40th Tab, so where that one led is judged here.
    return focused() && wanted(focused());
}

class ItemKeyboardTest : public item_screen_fixture::ItemScreenTest {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        ItemScreenTest::SetUp();
        // TearDown resets the registry, so the renderers are installed again for each test.
        installControlRenderers();
        count("ART_LANG", 1);
        option("ART_SALE_PRICE", true);
        option("ART_FINAL_PRICE", false);
        for (const char* key : {"ART_UNIT", "ART_SALE_NATIONAL", "ART_MEMO"}) option(key, false);
        // One stored item makes the list start at one card, so the saved one shows as a count of
        // 2.
        storeItem({.itemId = "A1", .name = "Anchor", .salePrice = 3});
        stack = test::screenPageStack();
    }
    void TearDown() override {
        // The pages go first, and one turn of the event loop handles what they left posted, before
        // the registry is reset and the base fixture takes down the rest.
        stack.reset();
        QTest::qWait(0);
        RendererRegistry::instance().reset();
        ItemScreenTest::TearDown();
    }

    GenListPage* listPage() const { return qobject_cast<GenListPage*>(stack->top()->page.data()); }
    static GenListWidget* listOf(GenListPage* page) { return page && page->list() ? page->list()->list() : nullptr; }
    // -1 means that the list is not built yet, which keeps it apart from an empty list with 0
    // cards; a wait for a count simply goes on.
    static int cardCount(GenListPage* page) {
        GenListWidget* list = listOf(page);
        return list && list->cardView() ? list->cardView()->model()->rowCount() : -1;
    }
    // The focus usually sits on an inner widget such as a line edit, so a descendant of the
    // renderer counts as well as the renderer itself.
    static bool inside(QWidget* w, ControlRenderer* renderer) {
        return w && renderer && (w == renderer || renderer->isAncestorOf(w));
    }

    std::unique_ptr<PageStack> stack;
};

TEST_F(ItemKeyboardTest, AnItemIsAddedTypedAndSavedByTheKeyboardAlone) {
    stack->resize(1200, 800);
    stack->show();
    stack->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    // With this page at the bottom the list makes a stack of 2 and the form one of 3; these are
    // the sizes waited for below.
    ASSERT_TRUE(stack->pushNamed("/", {}));
    GenListArguments args;
    args.tableName = GenListForms::item;
    ASSERT_TRUE(stack->pushNamed("/gen_list", args));
    GenListPage* page = listPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardCount(page) == 1; }, 3000));

    // "+" opens the form of a new item.
    QPushButton* add = listOf(page)->addButton();
    ASSERT_NE(add, nullptr);
    add->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return add->hasFocus(); }, 2000));
    QTest::keyClick(add, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 3u; }, 3000));
    auto* form = qobject_cast<GenFormPage*>(stack->top()->page.data());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->layoutWidget() && form->layoutWidget()->renderer("@itemId"); }, 3000));
    FormLayoutWidget* layout = form->layoutWidget();
    ControlRenderer* code = layout->renderer("@itemId");
    ControlRenderer* name = layout->renderer("@names[0");
    ControlRenderer* price = layout->renderer("€salePrice");
    ControlRenderer* saveButton = layout->renderer("btnSave");
    ASSERT_TRUE(code && name && price && saveButton);

    // A code typed in lower case shows in upper case once left.
    code->focusTarget()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside(focused(), code); }, 2000));
    QTest::keyClicks(focused(), "new1");
    // Looks the renderer up at each call instead of keeping a pointer, so the match still holds if
    // the layout has replaced its renderers in the meantime.
    auto at = [&](const char* fieldName) {
        return [&layout, fieldName](QWidget* w) { return inside(w, layout->renderer(fieldName)); };
    };
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::qWait(50);
    ASSERT_TRUE(focused()) << "no focus after the code";
    ASSERT_TRUE(tabTo(at("@names[0"))) << focused()->metaObject()->className() << " "
                                       << focused()->objectName().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* edit = qobject_cast<QLineEdit*>(layout->renderer("@itemId")->focusTarget());
        return edit && edit->text() == "NEW1";
    }, 3000));
    // The wait above ran the event loop, so the focus is sought again; if it is still on the name,
    // no Tab is sent.
    ASSERT_TRUE(tabTo(at("@names[0")));
    QTest::keyClicks(focused(), "Hammer");
    ASSERT_TRUE(tabTo(at("€salePrice")));
    QTest::keyClicks(focused(), "12.5");
    ASSERT_TRUE(tabTo(at("btnSave")));
    QTest::keyClick(focused(), Qt::Key_Space);

    // Back on the list: the new card with its price.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 2u; }, 3000)) << screen->lastError;
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardCount(page) == 2; }, 3000));
    // Found under the upper-case code, which shows that the changed text was saved and not just
    // displayed.
    const std::optional<Item> made = must(ItemLDAO::getByItemId("NEW1"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->names.at(0), "Hammer");
    EXPECT_EQ(made->salePrice, 12.5);
    CardListView* cards = listOf(page)->cardView();
    GenCardPtr card;
    // The card is found by the record's id, so the check does not depend on the row the list gave
    // it.
    for (int row = 0; row < cards->cardModel()->cardCount(); ++row)
        if (cards->cardModel()->cardAt(row)->objectId == made->id) card = cards->cardModel()->cardAt(row);
    ASSERT_TRUE(card);
    EXPECT_EQ(columnTexts(card, 0), (std::vector<std::string>{"NEW1", "Hammer"}));
    EXPECT_EQ(columnTexts(card, 1), (std::vector<std::string>{"VAT excl.", "12.50"}));
}

}  // namespace item_keyboard_test
}  // namespace neska

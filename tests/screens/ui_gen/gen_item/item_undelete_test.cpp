#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>

#include "item_screen_fixture.h"
#include "model/om_api/item.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/item_ldao.h"
#include "support/screen_page_stack.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {
namespace item_undelete_test {

// The item list and the item's form in a real window: the form's title-bar delete deletes, and
// on the form of a deleted item it undeletes.
class ItemUndeleteTest : public item_screen_fixture::ItemScreenTest {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        ItemScreenTest::SetUp();
        installControlRenderers();
        count("ART_LANG", 1);
        bolt = storeItem({.itemId = "BOLT", .name = "Bolt", .salePrice = 3});
        stack = test::screenPageStack();
        stack->resize(1200, 800);
        stack->show();
        stack->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
        ASSERT_TRUE(stack->pushNamed("/", {}));
        GenListArguments list;
        list.tableName = GenListForms::item;
        ASSERT_TRUE(stack->pushNamed("/gen_list", list));
        listPage = qobject_cast<GenListPage*>(stack->top()->page.data());
        ASSERT_NE(listPage, nullptr);
    }
    void TearDown() override {
        stack.reset();
        QTest::qWait(0);
        RendererRegistry::instance().reset();
        ItemScreenTest::TearDown();
    }

    CardListView* cards() const {
        GenListWidget* list = listPage && listPage->list() ? listPage->list()->list() : nullptr;
        return list ? list->cardView() : nullptr;
    }
    int cardCount() const { return cards() ? cards()->model()->rowCount() : -1; }
    GenFormPage* formOnTop() {
        auto* page = qobject_cast<GenFormPage*>(stack->top()->page.data());
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->layoutWidget() && page->layoutWidget()->renderer("@itemId"); },
                                    3000));
        return page;
    }
    // Enter on the list's only card shows its preview; the preview's Edit opens its form.
    GenFormPage* openFromTheCard() {
        CardListView* view = cards();
        EXPECT_NE(view, nullptr);
        if (!view) return nullptr;
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Return);
        ControlRenderer* edit = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            edit = listPage->preview() ? listPage->preview()->layoutWidget()->renderer("btnEdit") : nullptr;
            return edit && edit->focusTarget();
        }, 3000));
        if (!edit || !edit->focusTarget()) return nullptr;
        edit->focusTarget()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit->focusTarget(), Qt::Key_Space);
        EXPECT_TRUE(QTest::qWaitFor([&] { return stack->size() == 3u; }, 3000));
        return formOnTop();
    }
    // The item's form opened by its id, as any other opener does (the card of a list shown before
    // the item was deleted, a line that names it).
    GenFormPage* openById() {
        GenFormArguments form;
        form.objectId = bolt.id;
        form.tableName = GenListForms::item;
        form.title = "modify item";
        form.hasTitleBar = true;
        EXPECT_TRUE(stack->pushNamed("/gen_form", form));
        return formOnTop();
    }
    // Presses the title bar's delete action of the form; the form closes.
    void pressDelete() {
        QWidget* del = nullptr;
        for (QWidget* w : stack->window()->findChildren<QWidget*>("delete"))
            if (w->isVisible()) del = w;
        ASSERT_NE(del, nullptr) << "no delete action in the title bar";
        QTest::mouseClick(del, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 2u; }, 3000)) << screen->lastError;
    }

    Item bolt;
    std::unique_ptr<PageStack> stack;
    GenListPage* listPage = nullptr;
};

TEST_F(ItemUndeleteTest, TheDeleteOfTheDeletedItemsFormUndeletesItAndAStaleOneChangesNothing) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardCount() == 1; }, 3000));

    // Deleted from its form: the list no longer lists it (the card shown is refreshed in place
    // after a form opened from the preview; a new page of the list has no card).
    ASSERT_NE(openFromTheCard(), nullptr);
    pressDelete();
    EXPECT_EQ(screen->lastError, "");
    EXPECT_TRUE(stored(bolt.id).deleted);
    GenRequest page;
    page.count = 20;
    EXPECT_TRUE(test::answerOf(screen->genListGetCards(std::move(page))).empty());

    // The form of the deleted item: its delete action undeletes it.
    ASSERT_NE(openById(), nullptr);
    pressDelete();
    EXPECT_EQ(screen->lastError, "");
    EXPECT_FALSE(stored(bolt.id).deleted);

    // A form shown live whose item was deleted meanwhile: its delete leaves it deleted.
    ASSERT_NE(openById(), nullptr);
    Item elsewhere = stored(bolt.id);
    ASSERT_EQ(ItemLDAO::delete_(elsewhere), "");
    pressDelete();
    EXPECT_TRUE(stored(bolt.id).deleted);
}

}  // namespace item_undelete_test
}  // namespace neska

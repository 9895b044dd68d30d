#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "master_data_fixture.h"
#include "screens/simple_form_generator/list_page_model.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "screens/ui_gen/master_data/ui_gen_third_party.h"
#include "store/dao_client/third_party_ldao.h"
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
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"

namespace neska {
namespace ui_gen_third_party_keyboard_test {

QWidget* tpFocused() { return QApplication::focusWidget(); }

// Tab (or Shift+Tab) until the focus is where wanted; false after many presses.
[[nodiscard]] bool tpTabTo(const std::function<bool(QWidget*)>& wanted, bool back = false) {
    for (int i = 0; i < 60; ++i) {
        if (tpFocused() && wanted(tpFocused())) return true;
        if (!tpFocused()) return false;
        QTest::keyClick(tpFocused(), Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QTest::qWait(20);
    }
    return tpFocused() && wanted(tpFocused());
}

bool tpInside(QWidget* w, ControlRenderer* renderer) {
    return w && renderer && (w == renderer || renderer->isAncestorOf(w));
}

class ThirdPartyKeyboardTest : public master_data_fixture::MasterDataTest {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        MasterDataTest::SetUp();
        installControlRenderers();
        party({"ALPHA", "Alpha"});
        party({"ZETA", "Zeta"});
        GenListForm::clearRegisteredAll();
        GenListForm::registerForm(std::make_shared<UiGenThirdParty>("Customer", ThirdPartyType::customer));
        stack = test::screenPageStack();
    }
    void TearDown() override {
        stack.reset();
        QTest::qWait(0);
        GenListForm::clearRegisteredAll();
        RendererRegistry::instance().reset();
        MasterDataTest::TearDown();
    }
    GenListPage* listPage() const { return qobject_cast<GenListPage*>(stack->top()->page.data()); }
    static GenListWidget* listOf(GenListPage* page) { return page && page->list() ? page->list()->list() : nullptr; }
    static std::vector<std::int64_t> cardIds(GenListPage* page) {
        std::vector<std::int64_t> ids;
        GenListWidget* list = listOf(page);
        if (!list || !list->cardView()) return ids;
        for (int row = 0; row < list->cardView()->cardModel()->cardCount(); ++row)
            ids.push_back(list->cardView()->cardModel()->cardAt(row)->objectId);
        return ids;
    }

    std::unique_ptr<PageStack> stack;
};

TEST_F(ThirdPartyKeyboardTest, ACustomerIsAddedByTheKeyboardAloneAndListedByName) {
    stack->resize(1200, 900);
    stack->show();
    stack->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    ASSERT_TRUE(stack->pushNamed("/", {}));
    GenListArguments args;
    args.tableName = "Customer";
    ASSERT_TRUE(stack->pushNamed("/gen_list", args));
    GenListPage* page = listPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardIds(page).size() == 2; }, 3000));
    GenListWidget* list = listOf(page);
    ASSERT_NE(list->addButton(), nullptr);

    // Add: Tab to "+", Space.
    list->cardView()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tpTabTo([&](QWidget* w) { return w == static_cast<QWidget*>(list->addButton()); }));
    QTest::keyClick(tpFocused(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 3u; }, 3000));
    auto* form = qobject_cast<GenFormPage*>(stack->top()->page.data());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->layoutWidget()->renderer("thirdPartyCode") != nullptr; }, 3000));
    FormLayoutWidget* layout = form->layoutWidget();
    ControlRenderer* code = layout->renderer("thirdPartyCode");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tpInside(tpFocused(), code); }, 3000)) << "the code has the focus first";

    // A lower-case code; Tab upper-cases it and takes it into the company name, where the name is typed.
    QTest::keyClicks(tpFocused(), "beta1");
    ASSERT_TRUE(tpTabTo([&](QWidget* w) { return tpInside(w, layout->renderer("companyName")); }));
    QTest::keyClick(tpFocused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(tpFocused(), "Beta Garage");
    // The VAT country by typing its first letter, then the number.
    ASSERT_TRUE(tpTabTo([&](QWidget* w) { return tpInside(w, layout->renderer("vatCountry")); }));
    QTest::keyClicks(tpFocused(), "B");
    // The list opens on the choice; Enter takes it.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    QTest::keyClick(tpFocused(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
    ASSERT_TRUE(tpTabTo([&](QWidget* w) { return tpInside(w, layout->renderer("vatNumber")); }));
    QTest::keyClicks(tpFocused(), "0123.456.749");
    // Save: Tab to the Save button, Space.
    ASSERT_TRUE(tpTabTo([&](QWidget* w) { return tpInside(w, layout->renderer("btnSave")); }));
    QTest::keyClick(tpFocused(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 2u; }, 3000))
        << "the form closes once saved: " << GenListForm::getRegistered("Customer")->lastError << " / "
        << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->findChild<QLabel*>("popupMessage")
                                                     ? QApplication::activeModalWidget()->findChild<QLabel*>("popupMessage")->text().toStdString()
                                                     : "a modal"
                                              : "no modal");

    const std::optional<ThirdParty> saved = test::must(ThirdPartyLDAO::getByThirdPartyCode("BETA1"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "Beta Garage");
    EXPECT_EQ(saved->vatCountryCode, "BE");
    EXPECT_EQ(saved->vatNumber, "0123.456.749");
    EXPECT_TRUE(saved->isCustomer);
    // The list read again: the new card between Alpha and Zeta.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardIds(page).size() == 3; }, 3000));
    EXPECT_EQ(cardIds(page)[1], saved->id);
}

}  // namespace ui_gen_third_party_keyboard_test
}  // namespace neska

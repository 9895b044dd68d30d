/*
 * Provides the seeded database folder, the window and the keyboard steps that tests of the
 * point-of-sale screens are built from. SetUp fills the folder but opens no window, so a test
 * calls logInAsCashier before any helper that looks at pages. Lookups return null when their page
 * or pop-up is not on top, and the steps poll them again instead of keeping pointers across a
 * change of page. Steps that return bool leave the assertion to the test, while the void ones
 * assert themselves and need a HasFatalFailure check after the call.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "app/wiring/app_hooks.h"
#include "base/services/session_service.h"
#include "logic/services/login_service.h"
#include "logic/services/use.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/third_party.h"
#include "model/om_api/user.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/local_db_only.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/popup_form.h"

namespace neska::pos_till_keys {

inline QWidget* tillFocused() { return QApplication::focusWidget(); }

// Does nothing when no widget has the focus, so a lost focus shows up in the following wait and
// not here. Events are processed before returning, which lets a loop of key presses read the new
// focus straight away.
inline void tillPress(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (!tillFocused()) return;
    QTest::keyClick(tillFocused(), key, modifiers);
    QApplication::processEvents();
}

// True for the control itself as well as for anything nested in it, because the focus normally
// sits on the line edit or button within a renderer. Null on either side gives false, so a lookup
// that found nothing can be passed in directly.
inline bool tillInside(QWidget* w, QWidget* r) { return w && r && (w == r || r->isAncestorOf(w)); }

// A new local-only folder whose back office made a cashier (a point-of-sale user) and the till's
// agents, opened in the program's window: the cashier logs in by the keyboard and lands on the
// agent selection. The steps of a day at the till build on it.
class PosTillKeysTest : public ::testing::Test {
protected:
    static constexpr const char* kCashier = "CASHIER";
    static constexpr const char* kCashierPassword = "till-Secret-1";
    static constexpr const char* kJohnPassword = "s3cret";

    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    // GoogleTest skips the test body when SetUp fails fatally, so a test may rely on the folder
    // and on both agent ids being there.
    void SetUp() override {
        test::prepareProgramStart();
        if (HasFatalFailure()) return;
        prepareFolder("till");
    }
    void TearDown() override {
        // The window is destroyed and its pending deletions are run before the logout and the
        // clearing of the forms it was showing.
        window.reset();
        QTest::qWait(0);
        LoginService::logout();
        GenListForm::clearRegisteredAll();
    }

    // The folder with its start data, the till's journal (prices VAT included) and an item, its
    // cashier, JOHN_D (no name, a password) and Bob (no password).
    void prepareFolder(const char* dbName) {
        test::chooseLocalOnlyFolder(dbName, "TL");
        if (HasFatalFailure()) return;
        SessionService::setCloudDbAccess(CloudDbAccessLDAO::getByDbNameLocal(dbName));
        SessionService::setSqlite(true);
        ASSERT_TRUE(SqliteService::open(dbName)) << SqliteService::lastError;
        AppHooks::install();
        ASSERT_EQ(LocalDbOnly::initializeLocalDb(), "");
        // Stored before the journal, which refers to it by id as the party for counter sales.
        ThirdParty counter;
        counter.thirdPartyId = "COUNTER";
        counter.thirdPartyCode = "COUNTER";
        counter.name = "Counter sale";
        counter.sysUId = "uid-till-counter";
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(counter), "");
        Journal till;
        till.journalId = "TILL";
        till.name = "Till";
        till.type = "CD";
        till.isVatIncluded = true;
        till.counterSaleThirdPartyId = "COUNTER";
        till.isInputPayment = true;
        till.sysUId = "uid-till-journal";
        ASSERT_EQ(JournalLDAO::justSaveSync(till), "");
        for (const auto& [code, name, order] : {std::tuple{"CASH", "Cash", 1.0}, std::tuple{"CARD", "Card", 2.0},
                                                 std::tuple{"CHQ", "Cheque", 3.0}}) {
            LookupCode c = LookupCodeLDAO::create();
            c.code = code;
            c.valueAlphas = {code, name};
            c.valueNumerics = {order};
            ASSERT_EQ(LookupCodeLDAO("PAYMODE").save(c), "");
        }
        // The payment modes held in memory are dropped after the three codes are written, so that
        // no earlier set stays in use.
        PaymentModeLDAO::paymentModes().reset();
        ASSERT_EQ(Use::saveSync("PAY", true), "");
        Item coffee;
        coffee.itemId = "COFFEE";
        coffee.names = {"Coffee"};
        coffee.stockMethod = 1;
        coffee.finalPrice = 2.5;
        // The price before 21 % VAT, rounded to cents: 2.5 / 1.21 = 2.066, hence 2.07.
        coffee.salePrice = 2.07;
        coffee.sysUId = "uid-till-coffee";
        ASSERT_EQ(ItemLDAO::justSaveSync(coffee), "");
        auto [cashier, e] = LocalDbOnly::createUser(kCashier, kCashierPassword);
        ASSERT_TRUE(cashier) << e;
        // createUser takes only a name and a password, so the point-of-sale flag is set afterwards
        // and the user saved again. logInAsCashier checks its effect through isPos.
        cashier->usePosUi = true;
        ASSERT_EQ(UserLDAO::justSaveSync(*cashier), "");
        johnId = agent("A1", "JOHN_D", "", kJohnPassword);
        bobId = agent("A2", "BOB", "Bob", "");
        LoginService::logout();
    }
    // Returns the agent's database id, not agentPosId: cards are found by it and the pop-up's
    // control names end in it. EXPECT is used because GoogleTest's ASSERT macros cannot stand in a
    // function that returns a value.
    static std::int64_t agent(const std::string& id, const std::string& code, const std::string& name,
                              const std::string& password) {
        AgentPos a = test::must(AgentPosLDAO::create());
        a.agentPosId = id;
        a.agentCode = code;
        a.name = name;
        a.password = password;
        EXPECT_EQ(AgentPosLDAO::justSaveSync(a), "");
        return a.id;
    }

    PageStack* pages() const { return window->pageStack(); }
    GenFormPage* formPage() const { return test::topFormPage(pages()); }
    // Null when the page on top is not a list, for example while a form covers it.
    GenListPage* listPage() const { return qobject_cast<GenListPage*>(pages()->currentWidget()); }
    static GenListWidget* listOf(GenListPage* page) { return page && page->list() ? page->list()->list() : nullptr; }
    std::string topTable() const { return test::topTableOf(pages()); }
    // Waits up to five seconds until the top page has no action running. The host is fetched again
    // at each poll, since the page on top may change meanwhile.
    bool idle() const {
        return QTest::qWaitFor([&] { return pages()->topHost() && !pages()->topHost()->actions().busy(); }, 5000);
    }
    // The focus put on a renderer (as a click would); the keyboard does the rest.
    static bool focusOn(const std::function<ControlRenderer*()>& find) {
        return QTest::qWaitFor(
            [&] {
                ControlRenderer* r = find();
                if (!r || !r->focusTarget() || !r->isVisible()) return false;
                // A control that already holds the focus is left alone, so the selection or the
                // inner widget in use is not disturbed.
                if (!tillInside(tillFocused(), r)) r->focusTarget()->setFocus(Qt::TabFocusReason);
                return tillInside(tillFocused(), r);
            },
            5000);
    }
    ControlRenderer* formField(const std::string& name) const { return test::topFormField(pages(), name); }
    // Looks in the form shown beside the list on top, where formField looks in a form page. Each
    // level may still be absent, and the result is then null, which suits polling.
    ControlRenderer* inPreview(const std::string& name) const {
        GenListPage* page = listPage();
        return page && page->preview() && page->preview()->layoutWidget()
                   ? page->preview()->layoutWidget()->renderer(name)
                   : nullptr;
    }
    // Replaces the field's content: select all, then type over it. It needs a focused widget and
    // does not check for one, so callers go through focusOn first.
    static void typeText(const QString& text) {
        QTest::keyClick(tillFocused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(tillFocused(), text);
    }
    // The list on top: Down to the card of that id, Enter.
    bool chooseCard(std::int64_t id) const {
        GenListPage* list = listPage();
        if (!QTest::qWaitFor([&] { return listOf(list) && listOf(list)->cardView()->cardModel()->cardCount() > 0; }, 5000))
            return false;
        CardListView* cards = listOf(list)->cardView();
        cards->setFocus(Qt::TabFocusReason);
        // Starting from row 0 keeps the loop's row equal to the view's current card, as each Down
        // moves both by one. An id on row 2 gets two Downs and then Enter.
        cards->setCurrentIndex(cards->model()->index(0, 0));
        for (int row = 0; row < cards->cardModel()->cardCount(); ++row) {
            if (cards->cardModel()->cardAt(row)->objectId == id) {
                tillPress(Qt::Key_Return);
                return true;
            }
            tillPress(Qt::Key_Down);
        }
        return false;
    }
    // The password pop-up open over the window, else null.
    static PopUpFormDialog* passwordPopup() {
        return qobject_cast<PopUpFormDialog*>(QApplication::activeModalWidget());
    }
    // The control of the agent's open pop-up, looked up at each step (the pop-up may go).
    static ControlRenderer* inPopup(const std::string& name, std::int64_t agentId) {
        PopUpFormDialog* popup = passwordPopup();
        return popup && popup->form() ? popup->form()->renderer(name + std::to_string(agentId)) : nullptr;
    }
    // Tab in the open pop-up up to its button, Space.
    static bool pressInPopup(const std::string& button, std::int64_t agentId) {
        // At most five Tabs, fewer if the button is reached or the pop-up goes away. The check
        // after the loop tells these cases apart, so Space is never sent to some other control.
        for (int i = 0; i < 5 && inPopup(button, agentId) && !tillInside(tillFocused(), inPopup(button, agentId)); ++i)
            tillPress(Qt::Key_Tab);
        if (!tillInside(tillFocused(), inPopup(button, agentId))) return false;
        tillPress(Qt::Key_Space);
        return true;
    }
    // The typed password in the open pop-up of the agent, Tab to " Ok ", Space.
    static bool typePassword(std::int64_t agentId, const QString& password) {
        if (!focusOn([&] { return inPopup("password", agentId); })) return false;
        typeText(password);
        return pressInPopup("btnOk", agentId);
    }

    // The program's window on the login, the cashier's name and password typed, Enter: the agent
    // selection is the only page, without side menu.
    void logInAsCashier() {
        InitAppResult init = initAppData();
        ASSERT_TRUE(init.data) << init.error;
        ASSERT_EQ(init.data->initialRoute, "/login");
        window = std::make_unique<MainPage>(*init.data);
        window->resize(1280, 900);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(focusOn([&] { return formField("userName"); }));
        typeText(kCashier);
        ASSERT_TRUE(focusOn([&] { return formField("password"); }));
        typeText(kCashierPassword);
        tillPress(Qt::Key_Return);
        // The page count matters as much as the table: one page means that the login was replaced
        // and not just covered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 1u && topTable() == "AgentSelect"; }, 20000))
            << topTable();
        ASSERT_TRUE(SessionService::isPos());
    }

    // The main menu's "Cashdrawer", by the keyboard: the drawer's summary on top.
    void openDrawer() {
        test::openMenuEntryByKeys(pages(), "Cashdrawer");
        // A fatal failure in the called helper ends that helper only, so it has to be asked for
        // here before waiting on.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == "CashDrawer" && formPage(); }, 10000)) << topTable();
    }
    // A button of the summary opens its form; the typed fields, Save: the form and the summary
    // close onto the page below.
    void cashOperation(const std::string& button, const std::string& form,
                       const std::vector<std::pair<std::string, QString>>& typed, const std::string& below) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return formField(button) != nullptr; }, 10000)) << button;
        ASSERT_TRUE(focusOn([&] { return formField(button); }));
        tillPress(Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == form && formField("btnSave"); }, 10000)) << topTable();
        ASSERT_TRUE(idle());
        for (const auto& [name, text] : typed) {
            ASSERT_TRUE(focusOn([&] { return formField(name); })) << name;
            typeText(text);
            // Tab leaves the field so that its value is taken over, and the wait lets any action
            // this starts finish before the next field or Save.
            tillPress(Qt::Key_Tab);
            ASSERT_TRUE(idle());
        }
        ASSERT_TRUE(focusOn([&] { return formField("btnSave"); }));
        tillPress(Qt::Key_Space);
        // Both conditions are needed: the table named below shows where the user ended, and the
        // count of one shows that neither the form nor the summary is left on the stack.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 1u && topTable() == below; }, 10000))
            << topTable() << " " << GenListForm::getRegistered(form)->lastError;
    }

    // First of the members and so the last to be destroyed, after the window that works on its
    // files.
    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
    // Both ids stay 0 until prepareFolder has saved the agents.
    std::int64_t johnId = 0;
    std::int64_t bobId = 0;
};

}  // namespace neska::pos_till_keys

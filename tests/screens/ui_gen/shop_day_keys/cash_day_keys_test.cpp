/*
 * Plays a shop's cash day through the real main window with key presses, then reads the stored
 * documents, payments and drawer statistics back through the data access classes. The fixture's
 * helpers build on each other: focusOn() finds a field and focuses it, typeInto() and
 * pressButton() use it, and operation() runs one whole cash form from the summary's button to the
 * return to the Dashboard. Pages appear asynchronously, so each step polls for its result with a
 * time limit. The folder is made by a first login, set up, and opened again before the day begins.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/session_service.h"
#include "logic/services/login_service.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/dictionary/filter_grammar.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/cash_drawer_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "base/tools/dyn_value.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace cash_day_keys_test {

using test::must;

QWidget* cashFocused() { return QApplication::focusWidget(); }

// The focus usually sits on an editor inside the renderer, so a descendant counts as well as the
// renderer itself. Null on either side gives false.
bool cashInside(QWidget* w, ControlRenderer* r) { return w && r && (w == r || r->isAncestorOf(w)); }

// Does nothing when no widget has the focus; the caller's next wait then shows the failure.
// Pending events are processed so that what the key triggered has started before the caller looks.
void cashPress(Qt::Key key) {
    if (!cashFocused()) return;
    QTest::keyClick(cashFocused(), key);
    QApplication::processEvents();
}

// The shop's cash drawer through the program's window: a back-office user of a local-only folder
// with a point-of-sale journal and its payment modes opens the drawer, takes an expense out and
// closes it, each from the main menu, by the keyboard.
class CashDayKeysTest : public ::testing::Test {
protected:
    // Runs once before the first test, since a QApplication must exist before any widget is
    // created.
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override { test::prepareProgramStart(); }
    void TearDown() override {
        // The window goes first, while the session and the registered screens its pages use still
        // exist. The zero wait then runs the event loop once, so that deletions Qt has deferred
        // are carried out before the logout.
        window.reset();
        QTest::qWait(0);
        LoginService::logout();
        GenListForm::clearRegisteredAll();
    }

    // Dereferences the window, so this and the helpers below need a logIn() first.
    PageStack* pages() const { return window->pageStack(); }
    GenFormPage* formPage() const { return test::topFormPage(pages()); }
    ControlRenderer* field(const std::string& name) const { return test::topFormField(pages(), name); }
    std::string topTable() const { return test::topTableOf(pages()); }
    // The top host is fetched anew on each poll because the page can change while waiting. A
    // timeout gives false and records no failure itself; the callers assert on it.
    bool idle() const {
        return QTest::qWaitFor([&] { return pages()->topHost() && !pages()->topHost()->actions().busy(); }, 5000);
    }
    // The field is looked up on every poll, since a page that is still being built or is rebuilt
    // may not have it yet or may replace its widget. True is returned only once the focus is
    // really inside the field.
    bool focusOn(const std::string& name) const {
        return QTest::qWaitFor(
            [&] {
                ControlRenderer* r = field(name);
                if (!r || !r->focusTarget()) return false;
                // Asked for only when the focus is elsewhere, so a focus already on an inner
                // editor is not moved.
                if (!cashInside(cashFocused(), r)) r->focusTarget()->setFocus(Qt::TabFocusReason);
                return cashInside(cashFocused(), r);
            },
            5000);
    }
    bool typeInto(const std::string& name, const QString& text) const {
        if (!focusOn(name)) return false;
        // Selects what the field already shows, so that the typed text replaces it. Otherwise an
        // amount already in the field would be mixed with the new digits.
        QTest::keyClick(cashFocused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(cashFocused(), text);
        // Leaving the field is what makes the form take the value over; the page may then
        // recalculate, hence the wait for idle.
        cashPress(Qt::Key_Tab);
        return idle();
    }
    // Does not wait for the action to end, because the button may close the page it is on. The
    // caller waits for the outcome it expects.
    bool pressButton(const std::string& name) const {
        if (!focusOn(name)) return false;
        cashPress(Qt::Key_Space);
        return true;
    }

    // The folder opened in the window, logged in by the keyboard: the password, Enter.
    void logIn() {
        test::showProgramWindow(window);
        // A fatal assertion in a helper returns from that helper only, so each caller has to ask
        // for it before going on. The same check follows the helper calls throughout the test.
        if (HasFatalFailure()) return;
        test::logInByKeys(*window, "first-Secret-1");
    }
    // What the shop set up in its folder before this day: a sale journal taking payments, its
    // three payment modes and the point-of-sale option.
    static void setUpShop() {
        Journal pos = must(JournalLDAO::create());
        pos.journalId = "TILL";
        // The test later finds the day's documents by this same type, through its journalType
        // filter.
        pos.type = "CD";
        pos.name = "Till";
        pos.names = {"Till"};
        pos.isVatIncluded = true;
        pos.isInputPayment = true;
        ASSERT_EQ(JournalLDAO::save(pos), "");
        for (const auto& [code, name, order] : {std::tuple{"CASH", "Cash", 1.0}, std::tuple{"CARD", "Card", 2.0},
                                                 std::tuple{"CHQ", "Cheque", 3.0}}) {
            LookupCode c = LookupCodeLDAO::create();
            c.code = code;
            // Both vectors are sized before they are indexed. The card mode, for example, ends up
            // with the texts "CARD" and "Card" and the number 2.
            c.valueAlphas.resize(2);
            c.valueNumerics.resize(1);
            c.valueAlphas[0] = code;
            c.valueAlphas[1] = name;
            c.valueNumerics[0] = order;
            ASSERT_EQ(LookupCodeLDAO("PAYMODE").save(c), "");
        }
        // Done after the three codes are saved, so that a list of modes held from before does not
        // stay in use.
        PaymentModeLDAO::paymentModes().reset();
        ASSERT_EQ(Use::saveSync("PAY", true), "");
    }
    // The main menu's "Cashdrawer", by the keyboard: the drawer's summary on top.
    void openDrawer() {
        // The drawer is opened from the main menu, so the Dashboard must be the only page on the
        // stack. After an operation this also waits for the earlier pages to be gone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 1u && topTable() == "Dashboard"; }, 10000))
            << topTable();
        test::openMenuEntryByKeys(pages(), "Cashdrawer");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == GenListForms::cashDrawer && formPage(); }, 10000))
            << topTable();
    }
    // A button of the summary opens its form; Save there closes it and the summary.
    void operation(const std::string& button, const std::string& form, const std::vector<std::pair<std::string, QString>>& typed) {
        ASSERT_TRUE(pressButton(button)) << button;
        // Waiting for the Save button as well as the table name makes sure the form's controls are
        // built before anything is typed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == form && field("btnSave"); }, 10000)) << topTable();
        ASSERT_TRUE(idle());
        for (const auto& [name, text] : typed) ASSERT_TRUE(typeInto(name, text)) << name;
        ASSERT_TRUE(pressButton("btnSave"));
        // A refused save leaves the form on top and this wait runs out; the failure message then
        // shows the error held by the registered form.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 1u && topTable() == "Dashboard"; }, 10000))
            << topTable() << " " << GenListForm::getRegistered(form)->lastError;
    }

    // Declared before the window, so it is destroyed after it and the sandbox outlives the
    // widgets.
    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

TEST_F(CashDayKeysTest, TheDrawerIsOpenedAnExpenseTakenOutAndItIsClosedWithTheCountedAmounts) {
    test::chooseLocalOnlyFolder("till", "SH");
    if (HasFatalFailure()) return;
    // The first login makes the folder; the shop is set up in it; the day starts at the next login.
    logIn();
    if (HasFatalFailure()) return;
    setUpShop();
    if (HasFatalFailure()) return;
    // Ends the first session the way TearDown does and prepares a fresh start, because the journal
    // and payment modes were saved after that login had already happened.
    window.reset();
    QTest::qWait(0);
    LoginService::logout();
    test::prepareProgramStart();
    logIn();
    if (HasFatalFailure()) return;
    // Shows that the new session picked up the journal. It is checked for presence first, since
    // the next line dereferences it.
    ASSERT_TRUE(SessionService::journalPos());
    ASSERT_EQ(SessionService::journalPos()->journalId, "TILL");

    openDrawer();
    if (HasFatalFailure()) return;
    // Waiting for the open button proves the summary is built, so the missing close button below
    // really means that a closed drawer does not offer it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field("btnCashOpen") != nullptr; }, 10000));
    EXPECT_FALSE(field("btnCashClose"));
    operation("btnCashOpen", GenListForms::cashOperationOpen, {{"amount", "150"}});
    if (HasFatalFailure()) return;

    openDrawer();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return field("btnCashInOut") != nullptr; }, 10000));
    // The amount is typed as a positive 20; the sign is applied when it is stored, as the payment
    // lines below show.
    operation("btnCashInOut", GenListForms::cashOperationInOut, {{"amount", "20"}, {"comment", "Window cleaner"}});
    if (HasFatalFailure()) return;

    openDrawer();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return field("btnCashClose") != nullptr; }, 10000));
    // The drawer should hold 150 - 20 = 130 in cash. Counting 128.5, and 12 on cards without any
    // card sale, makes the counted amounts differ from the expected ones, so the checks below can
    // tell the two apart.
    operation("btnCashClose", GenListForms::cashOperationClose, {{"amount", "128.5"}, {"real#1.CARD", "12"}});
    if (HasFatalFailure()) return;

    // The three documents read back, oldest first.
    std::vector<Doc> docs = must(DocListLDAO::getListFilter(0, SqlFilterMap{{"journalType", std::string("CD")}}));
    // Sorted by id so that the checks by index do not depend on the order the list comes in.
    std::sort(docs.begin(), docs.end(), [](const Doc& a, const Doc& b) { return a.id < b.id; });
    ASSERT_EQ(docs.size(), 3u);
    std::vector<std::string> operations;
    for (const Doc& d : docs) operations.push_back(d.posOperation);
    // One operation code per step of the day, in the order opening, expense, closing.
    EXPECT_EQ(operations, (std::vector<std::string>{"FC", "DD", "CL"}));
    for (const Doc& d : docs) EXPECT_EQ(d.journalId, "TILL");
    EXPECT_EQ(docs[1].comment.value_or(""), "Window cleaner");
    // Reduces a document's payments to mode, amount and comment, sorted, so the expected lists can
    // be written in a fixed order: CARD comes before CASH.
    const auto lines = [](const Doc& d) {
        std::vector<std::tuple<std::string, double, std::string>> out;
        for (const DocPayment& p : must(DocPaymentLDAO::getListByDocSync(d)))
            out.emplace_back(p.paymentModeCode, p.amount, p.comment);
        std::sort(out.begin(), out.end());
        return out;
    };
    using Lines = std::vector<std::tuple<std::string, double, std::string>>;
    EXPECT_EQ(lines(docs[0]), (Lines{{"CASH", 150, ""}}));
    // Money taken out is stored as a negative amount, and the typed comment goes on the payment
    // line as well as on the document.
    EXPECT_EQ(lines(docs[1]), (Lines{{"CASH", -20, "Window cleaner"}}));
    // The closing keeps what was counted, and as comment what was expected.
    EXPECT_EQ(lines(docs[2]), (Lines{{"CARD", 12, ""}, {"CASH", 128.5, "130.00"}}));

    EXPECT_FALSE(must(CashDrawerLDAO::cashDrawerIsOpen()));
    // Read after the closing, the statistics still describe the day just closed: its opening date
    // is that of the first document.
    const StatCashDrawer stat = must(CashDrawerLDAO::cashDrawerGetStat());
    ASSERT_TRUE(stat.openingDate);
    EXPECT_EQ(*stat.openingDate, *docs[0].date);
    EXPECT_DOUBLE_EQ(stat.startingCash, 150);
    EXPECT_DOUBLE_EQ(stat.cashOut, -20);
    EXPECT_DOUBLE_EQ(stat.cashIn, 0);
    // 150 + (-20) = 130, from the opening and the expense alone; the counted 128.5 does not change
    // it. None of the three documents counts as a sale.
    EXPECT_DOUBLE_EQ(stat.expectedCash, 130);
    EXPECT_EQ(stat.salesCount, 0);
}

}  // namespace cash_day_keys_test
}  // namespace neska

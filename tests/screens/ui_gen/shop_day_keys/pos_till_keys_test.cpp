#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/dictionary/filter_grammar.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "pos_till_keys_fixture.h"
#include "screens/simple_form_generator/gen_control.h"
#include "store/dao_client/cash_drawer_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "support/must.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/popups.h"

namespace neska {
namespace pos_till_keys_test {

using pos_till_keys::PosTillKeysTest;
using pos_till_keys::tillFocused;
using pos_till_keys::tillPress;

std::int64_t tillAgentId() {
    const std::shared_ptr<const AgentPos>& a = SessionService::agentPos();
    return a ? a->id : 0;
}

TEST_F(PosTillKeysTest, TheCashierPicksAnAgentByPasswordThenAnotherFromTheTicket) {
    logInAsCashier();
    if (HasFatalFailure()) return;

    // JOHN_D has a password: Enter on his card opens his pop-up; " Cancel " closes it alone.
    ASSERT_TRUE(chooseCard(johnId));
    ASSERT_TRUE(QTest::qWaitFor([&] { return inPopup("btnCancel", johnId) != nullptr; }, 5000));
    ASSERT_TRUE(pressInPopup("btnCancel", johnId));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !passwordPopup(); }, 5000));
    EXPECT_EQ(topTable(), "AgentSelect");
    EXPECT_EQ(pages()->size(), 1u);
    // The offscreen platform has no window manager to hand the activation back to the window.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(idle());

    // Again: a wrong password is refused and emptied, the pop-up stays open.
    ASSERT_TRUE(chooseCard(johnId));
    ASSERT_TRUE(typePassword(johnId, "wrong"));
    LookPopup* message = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        message = qobject_cast<LookPopup*>(QApplication::activeModalWidget());
        return message && !passwordPopup();
    }, 5000));
    const AppText* said = message->findChild<AppText*>("popupMessage");
    ASSERT_TRUE(said);
    EXPECT_EQ(said->text().toStdString(), TS::l("181^Invalid password"));
    tillPress(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return passwordPopup() != nullptr; }, 5000));
    // Nor back to the pop-up once the message went.
    QApplication::setActiveWindow(passwordPopup());
    auto* typed = passwordPopup()->form()->renderer("password" + std::to_string(johnId))->findChild<QLineEdit*>();
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->text(), "");
    EXPECT_EQ(tillAgentId(), 0);
    EXPECT_EQ(topTable(), "AgentSelect");
    // The keyboard is back in the password field, its text selected: the next PIN goes there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tillFocused() == typed; }, 5000))
        << (tillFocused() ? tillFocused()->objectName().toStdString() : std::string("no focus"));
    EXPECT_EQ(typed->selectedText(), typed->text());

    // A second wrong one, typed where the focus is and confirmed by Enter: refused the same way.
    QTest::keyClicks(tillFocused(), "4321");
    EXPECT_EQ(typed->text(), "4321");
    tillPress(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        message = qobject_cast<LookPopup*>(QApplication::activeModalWidget());
        return message && !passwordPopup();
    }, 5000));
    tillPress(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return passwordPopup() != nullptr; }, 5000));
    QApplication::setActiveWindow(passwordPopup());
    typed = passwordPopup()->form()->renderer("password" + std::to_string(johnId))->findChild<QLineEdit*>();
    ASSERT_TRUE(typed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tillFocused() == typed; }, 5000));
    EXPECT_EQ(typed->text(), "");
    EXPECT_EQ(tillAgentId(), 0);

    // The right one, typed straight away, and Enter where it was typed: the point of sale.
    QTest::keyClicks(tillFocused(), QString(kJohnPassword));
    tillPress(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 1u && topTable() == "Pos"; }, 10000)) << topTable();
    EXPECT_EQ(tillAgentId(), johnId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !passwordPopup(); }, 5000));
    // Nor back to the window once the pop-up went.
    QApplication::setActiveWindow(window.get());

    // The ticket's agent button opens the selection over the ticket; Bob, without password, is
    // taken at once and the ticket shows him.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inPreview("btnAgent") != nullptr; }, 10000));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(focusOn([&] { return inPreview("btnAgent"); }));
    tillPress(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 2u && topTable() == "AgentSelect"; }, 5000));
    ASSERT_TRUE(chooseCard(bobId));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 1u && topTable() == "Pos"; }, 5000));
    EXPECT_EQ(tillAgentId(), bobId);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        ControlRenderer* button = inPreview("btnAgent");
        return button && button->control() && button->control()->label == "BOB";
    }, 5000));
}

// The day at the till: the cashier logs in, takes the agent with a password, opens the drawer with
// 150, takes 20 out, and closes it with what was counted; each from the menu, by the keyboard.
TEST_F(PosTillKeysTest, TheCashierTakesAnAgentAndRunsTheDrawerForTheDay) {
    logInAsCashier();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(chooseCard(johnId));
    ASSERT_TRUE(typePassword(johnId, kJohnPassword));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == 1u && topTable() == "Pos"; }, 10000)) << topTable();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !passwordPopup(); }, 5000));
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(idle());

    openDrawer();
    if (HasFatalFailure()) return;
    cashOperation("btnCashOpen", "CashOpen", {{"amount", "150"}}, "Pos");
    if (HasFatalFailure()) return;
    openDrawer();
    if (HasFatalFailure()) return;
    cashOperation("btnCashInOut", "CashInOut", {{"amount", "20"}, {"comment", "Window cleaner"}}, "Pos");
    if (HasFatalFailure()) return;
    openDrawer();
    if (HasFatalFailure()) return;
    cashOperation("btnCashClose", "CashClose", {{"amount", "128.5"}, {"real#1.CARD", "12"}}, "Pos");
    if (HasFatalFailure()) return;

    std::vector<Doc> docs = test::must(DocListLDAO::getListFilter(0, SqlFilterMap{{"journalType", std::string("CD")}}));
    std::sort(docs.begin(), docs.end(), [](const Doc& a, const Doc& b) { return a.id < b.id; });
    ASSERT_EQ(docs.size(), 3u);
    using Lines = std::vector<std::tuple<std::string, double, std::string>>;
    const auto lines = [](const Doc& d) {
        Lines out;
        for (const DocPayment& p : test::must(DocPaymentLDAO::getListByDocSync(d)))
            out.emplace_back(p.paymentModeCode, p.amount, p.comment);
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::string> operations{docs[0].posOperation, docs[1].posOperation, docs[2].posOperation};
    EXPECT_EQ(operations, (std::vector<std::string>{"FC", "DD", "CL"}));
    for (const Doc& d : docs) {
        EXPECT_EQ(d.journalId, "TILL");
        EXPECT_EQ(d.agentCode, "JOHN_D");
    }
    EXPECT_EQ(lines(docs[0]), (Lines{{"CASH", 150, ""}}));
    EXPECT_EQ(lines(docs[1]), (Lines{{"CASH", -20, "Window cleaner"}}));
    EXPECT_EQ(lines(docs[2]), (Lines{{"CARD", 12, ""}, {"CASH", 128.5, "130.00"}}));

    EXPECT_FALSE(test::must(CashDrawerLDAO::cashDrawerIsOpen()));
    const StatCashDrawer stat = test::must(CashDrawerLDAO::cashDrawerGetStat());
    EXPECT_DOUBLE_EQ(stat.startingCash, 150);
    EXPECT_DOUBLE_EQ(stat.cashOut, -20);
    EXPECT_DOUBLE_EQ(stat.expectedCash, 130);
}

}  // namespace pos_till_keys_test
}  // namespace neska

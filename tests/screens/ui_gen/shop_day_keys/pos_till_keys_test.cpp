#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "pos_till_keys_fixture.h"
#include "screens/simple_form_generator/gen_control.h"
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

    // The right one: the point of sale.
    ASSERT_TRUE(typePassword(johnId, kJohnPassword));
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

}  // namespace pos_till_keys_test
}  // namespace neska

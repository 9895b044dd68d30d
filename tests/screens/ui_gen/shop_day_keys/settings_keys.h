#pragma once

// The settings pages driven by the keyboard alone: Tab to a field, type, Space or Return on a
// button, a letter on a drop-down, Return on a record picked from its list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/session_service.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/dropdown_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"

namespace neska::test::settings_keys {

inline QWidget* focused() { return QApplication::focusWidget(); }

inline bool inside(QWidget* w, QWidget* root) { return w && root && (w == root || root->isAncestorOf(w)); }

inline std::string focusName() {
    QWidget* w = focused();
    return w ? std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() : std::string("nothing");
}

// The key goes where the focus is; with no focus, to the active window, as the keyboard's do.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* to = focused() ? focused() : QApplication::activeWindow();
    if (!to) return;
    QTest::keyClick(to, key, modifiers);
    QApplication::processEvents();
}

// Tab, at most `times` times, until the focus is where `reached` says.
inline bool tabUntil(const std::function<bool(QWidget*)>& reached, int times = 150) {
    for (int i = 0; i < times && !reached(focused()); ++i) press(Qt::Key_Tab);
    return reached(focused());
}

// A tile of the menu page on top, reached by Tab, Return.
inline void openTile(PageStack* pages, const std::string& label) {
    const auto tiles = [&] { return pages->currentWidget()->findChildren<QWidget*>("settingsTile"); };
    const auto named = [&](QWidget* w) {
        return w && w->objectName() == "settingsTile" && w->accessibleName().toStdString() == label;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (!qobject_cast<GenMenuPage*>(pages->currentWidget())) return false;
        for (QWidget* tile : tiles())
            if (named(tile)) return true;
        return false;
    }, 10000)) << label;
    ASSERT_TRUE(tabUntil(named)) << label << ": focus on " << focusName();
    press(Qt::Key_Return);
}

// The text editor of that field on the page on top, reached by Tab, its text replaced by typing.
inline void typeInto(PageStack* pages, const std::string& fieldName, const QString& text) {
    const QString name = QString::fromStdString(fieldName + "_edit");
    QWidget* edit = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        edit = pages->currentWidget()->findChild<QWidget*>(name);
        return edit && edit->isVisible() && edit->isEnabled();
    }, 10000)) << fieldName;
    // By name: a page drawn again meanwhile (its first layout at its final size) has a new editor.
    ASSERT_TRUE(tabUntil([&](QWidget* w) { return w && w->objectName() == name && inside(w, pages->currentWidget()); }))
        << fieldName << ": focus on " << focusName();
    edit = focused();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QApplication::processEvents();
}

// The text of that field's editor on the page on top.
inline std::string editText(PageStack* pages, const std::string& fieldName) {
    QWidget* edit = pages->currentWidget()->findChild<QWidget*>(QString::fromStdString(fieldName + "_edit"));
    if (auto* line = qobject_cast<QLineEdit*>(edit)) return line->text().toStdString();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) return plain->toPlainText().toStdString();
    return "(no editor)";
}

// The button control of that name on the page on top, by Tab, then Space.
inline void pressButton(PageStack* pages, const std::string& fieldName) {
    ButtonControl* control = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        control = pages->currentWidget()->findChild<ButtonControl*>(QString::fromStdString(fieldName));
        return control && control->button() && control->button()->isVisible() && control->button()->isEnabled();
    }, 10000)) << fieldName;
    QWidget* button = control->button();
    ASSERT_TRUE(tabUntil([&](QWidget* w) { return inside(w, button); })) << fieldName << ": focus on " << focusName();
    press(Qt::Key_Space);
}

// A drop-down's choice: the drop-down by Tab, then the choice's first letter (type-to-select), Enter.
inline void chooseByLetter(PageStack* pages, const std::string& fieldName, char letter, const std::string& code) {
    SearchableDropdown* dropdown = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        dropdown = qobject_cast<SearchableDropdown*>(topFormField(pages, fieldName));
        return dropdown && dropdown->isVisible() && dropdown->focusTarget();
    }, 5000)) << fieldName;
    QWidget* target = dropdown->focusTarget();
    ASSERT_TRUE(tabUntil([&](QWidget* w) { return inside(w, target); })) << fieldName << ": focus on " << focusName();
    QTest::keyClicks(focused(), QString(QChar(letter)));
    QApplication::processEvents();
    // The letter opens the list on the first choice it starts; Enter takes it.
    if (focused() && !inside(focused(), target)) press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropdown->selectedValue().value_or("") == code; }, 2000))
        << fieldName << ": " << dropdown->selectedValue().value_or("(none)");
}

// The cards of the list page on top, else null.
inline CardListView* cardList(PageStack* pages) {
    auto* page = qobject_cast<GenListPage*>(pages->currentWidget());
    return page ? page->findChild<CardListView*>() : nullptr;
}

inline std::string cardText(CardListView* view, int row) {
    return view->cardModel()->index(row).data().toString().toStdString();
}

// A record of a child table: its field by Tab, Return, which opens the table's list; Tab into the
// cards, Down to the first card whose text holds `cardHolds`, Return. Back on the form.
inline void pickFromList(PageStack* pages, const std::string& fieldName, const std::string& cardHolds) {
    ChildTableDropdown* dropdown = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        dropdown = qobject_cast<ChildTableDropdown*>(topFormField(pages, fieldName));
        return dropdown && dropdown->focusTarget() && dropdown->focusTarget()->isVisible();
    }, 10000)) << fieldName;
    QWidget* form = pages->currentWidget();
    const std::size_t depth = pages->size();
    QWidget* target = dropdown->focusTarget();
    ASSERT_TRUE(tabUntil([&](QWidget* w) { return inside(w, target); })) << fieldName << ": focus on " << focusName();
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return pages->size() == depth + 1 && cardList(pages) && cardList(pages)->cardModel()->cardCount() > 0;
    }, 10000)) << fieldName << ": no list";
    CardListView* cards = cardList(pages);
    if (!inside(focused(), cards)) {
        QWidget* list = pages->currentWidget();
        ASSERT_TRUE(tabUntil([&](QWidget* w) { return w == cards || !inside(w, list); }, 40));
        ASSERT_EQ(focused(), cards) << "the cards were not reached by Tab: focus on " << focusName();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards->currentIndex().row() >= 0; }, 5000));
    for (int i = 0; i < cards->cardModel()->cardCount() &&
                    cardText(cards, cards->currentIndex().row()).find(cardHolds) == std::string::npos;
         ++i)
        press(Qt::Key_Down);
    ASSERT_NE(cardText(cards, cards->currentIndex().row()).find(cardHolds), std::string::npos)
        << cardHolds << " is on no card";
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages->size() == depth && pages->currentWidget() == form; }, 10000))
        << "the pick did not come back: " << topTableOf(pages);
}

inline std::string textsIn(QWidget* root) {
    std::string out;
    if (!root) return out;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty()) out += "[" + label->text().toStdString() + "]";
    return out;
}

// The texts of the message shown over the window, "" when none is.
inline std::string messageTexts() { return textsIn(QApplication::activeModalWidget()); }

// The texts shown on the page on top and in a message over it, for a failure's message.
inline std::string shownTexts(PageStack* pages) { return textsIn(pages->currentWidget()) + messageTexts(); }

// A device set up as a new user sets it up: the server account on the initialise form, Connect;
// then the folder's user on the login form, the folder chosen in its list by its first letter,
// Sign in. Lands on the dashboard of that cloud folder.
struct NewUser {
    QString apiUser, apiPassword, user, password;
    char folderLetter;
    std::string folder;
};
inline void setUpAsANewUser(std::unique_ptr<MainPage>& window, const NewUser& who) {
    InitAppResult init = initAppData();
    ASSERT_TRUE(init.data) << init.error;
    ASSERT_EQ(init.data->initialRoute, "/initialize");
    window = std::make_unique<MainPage>(*init.data);
    window->resize(1280, 900);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    PageStack* pages = window->pageStack();
    typeInto(pages, "apiUserName", who.apiUser);
    if (::testing::Test::HasFatalFailure()) return;
    typeInto(pages, "password", who.apiPassword);
    if (::testing::Test::HasFatalFailure()) return;
    typeInto(pages, "deviceDescription", "Counter 2");
    if (::testing::Test::HasFatalFailure()) return;
    pressButton(pages, "btnConnect");
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTableOf(pages) == "Login"; }, 20000)) << topTableOf(pages);
    typeInto(pages, "userName", who.user);
    if (::testing::Test::HasFatalFailure()) return;
    typeInto(pages, "password", who.password);
    if (::testing::Test::HasFatalFailure()) return;
    chooseByLetter(pages, "database", who.folderLetter, who.folder);
    if (::testing::Test::HasFatalFailure()) return;
    pressButton(pages, "login_button");
    if (::testing::Test::HasFatalFailure()) return;
    const auto landed = [&] { return pages->size() == 1u && topTableOf(pages) == "Dashboard"; };
    ASSERT_TRUE(QTest::qWaitFor(landed, 30000)) << topTableOf(pages);
    ASSERT_TRUE(SessionService::isDbCloud());
    ASSERT_EQ(SessionService::dbName(), who.folder);
}

}  // namespace neska::test::settings_keys

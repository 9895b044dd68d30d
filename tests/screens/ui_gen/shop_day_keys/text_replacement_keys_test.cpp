/*
 * One test goes through the text replacements by keyboard: picking one from the list inside a text
 * field, saving a new one, changing the trigger character and using it at once. The helpers put
 * the focus on a control and send keys to the focused widget, then wait on the page stack or the
 * list for the outcome. The stored replacements and the shared trigger configuration are both
 * involved, so the fixture resets the configuration after the test. The steps depend on each
 * other, since the card counts and the trigger carry over from one to the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/main/main_page.h"
#include "base/services/session_service.h"
#include "logic/services/login_service.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/list_fetch_controller.h"
#include "screens/simple_form_generator/text_replacement.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/text_replacement_ldao.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_field.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "ui/simple_form_generator/gen/ui/shared/text_field_with_replacement.h"

namespace neska {
namespace text_replacement_keys_test {

QWidget* trkFocused() { return QApplication::focusWidget(); }

// Does nothing when no widget has the focus; the failure then appears in the next wait.
void trkPress(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (!trkFocused()) return;
    QTest::keyClick(trkFocused(), key, modifiers);
    QApplication::processEvents();
}

// Types at the cursor and keeps what the field already holds. A caller that wants to replace the
// text selects it first, as with the trigger character.
void trkType(const QString& text) {
    if (!trkFocused()) return;
    QTest::keyClicks(trkFocused(), text);
    QApplication::processEvents();
}

// A new local-only folder in the program's window: the text replacements of the settings, the
// picker of a text field, and the trigger character changed through its form.
class TextReplacementKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override { test::prepareProgramStart(); }
    void TearDown() override {
        // The window goes before the session, the forms and the configuration that its pages may
        // use. The zero wait lets events posted by its destruction run first.
        window.reset();
        QTest::qWait(0);
        LoginService::logout();
        GenListForm::clearRegisteredAll();
        // The configuration is a single shared object that outlives the fixture, so the "§" set by
        // this test would otherwise remain for the next one.
        TextReplacementConfig::instance().clear();
    }

    PageStack* pages() const { return window->pageStack(); }
    GenFormPage* formPage() const { return test::topFormPage(pages()); }
    GenListPage* listPage() const { return qobject_cast<GenListPage*>(pages()->currentWidget()); }
    GenListWidget* listWidget() const {
        GenListPage* page = listPage();
        return page && page->list() ? page->list()->list() : nullptr;
    }
    // Gives -1 when the top page has no card view, which no wait here can mistake for an empty
    // list.
    int cardCount() const {
        GenListWidget* list = listWidget();
        return list && list->cardView() ? list->cardView()->cardModel()->cardCount() : -1;
    }
    // Null when the field is missing or is not a text field, so it also tells whether the
    // replacement form is on top.
    TextFieldRenderer* textField(const std::string& name) const {
        return qobject_cast<TextFieldRenderer*>(test::topFormField(pages(), name));
    }
    // The settings list and the picker show the same table; the isSelect flag is what tells them
    // apart.
    bool topIsSelectList() const {
        const auto* list = std::get_if<GenListArguments>(&pages()->top()->settings.arguments);
        return list && list->tableName == "TextReplacement" && list->isSelect;
    }
    // The focus put on a field of the form on top (as a click would); the keys do the rest.
    bool focusOn(const std::string& name) const {
        // Looks the field up again on each poll, as the form may rebuild it, and sets the focus
        // just when it is elsewhere. The focused widget is read a second time because setFocus may
        // have passed it to an inner editor.
        return QTest::qWaitFor(
            [&] {
                ControlRenderer* r = test::topFormField(pages(), name);
                if (!r || !r->focusTarget()) return false;
                QWidget* f = trkFocused();
                if (!(f && (f == r || r->isAncestorOf(f)))) r->focusTarget()->setFocus(Qt::TabFocusReason);
                f = trkFocused();
                return f && (f == r || r->isAncestorOf(f));
            },
            5000);
    }
    // "+" of the list on top, Space: the new replacement's form.
    bool plus() const {
        GenListWidget* list = listWidget();
        if (!list || !list->addButton()) return false;
        list->addButton()->setFocus(Qt::TabFocusReason);
        if (!QTest::qWaitFor([&] { return list->addButton()->hasFocus(); }, 2000)) return false;
        const std::size_t before = pages()->size();
        trkPress(Qt::Key_Space);
        // Waiting for the "text" field, and not just for one page more, shows that the
        // replacement's form is built.
        return QTest::qWaitFor([&] { return pages()->size() == before + 1 && textField("text"); }, 5000);
    }

    // The title bar's Save of the form on top, by the keyboard: Enter on it.
    bool pressSave() const {
        auto* page = qobject_cast<GenPage*>(pages()->currentWidget());
        AppScaffold* frame = page ? page->scaffold() : nullptr;
        // Save belongs to the page's title bar and not to the form's fields, so it is found by its
        // object name and focusOn() can't reach it. True means that Enter was sent; the caller
        // waits for the form to close.
        QWidget* save = frame && frame->titleBar() ? frame->titleBar()->findChild<QWidget*>("save") : nullptr;
        if (!save) return false;
        save->setFocus(Qt::TabFocusReason);
        if (!QTest::qWaitFor([&] { return save->hasFocus(); }, 2000)) return false;
        trkPress(Qt::Key_Return);
        return true;
    }

    void logIn() {
        // The checks between the calls are needed because a fatal assertion inside a helper ends
        // that helper alone.
        test::chooseLocalOnlyFolder("shortcuts", "TR");
        if (HasFatalFailure()) return;
        test::showProgramWindow(window);
        if (HasFatalFailure()) return;
        test::logInByKeys(*window, "first-Secret-1");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SessionService::user().has_value());
    }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

TEST_F(TextReplacementKeysTest, TheListPicksAReplacementAndANewTriggerCharacterOffersTheKeysAtOnce) {
    logIn();
    if (HasFatalFailure()) return;
    // The settings' list, with the two replacements a new folder starts with.
    GenListArguments list;
    list.tableName = "TextReplacement";
    ASSERT_TRUE(pages()->pushNamed("/gen_list", list));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardCount() == 2; }, 10000)) << cardCount();
    // The reference depth with the settings list on top: the form is one above it and the picker
    // opened from the form two above.
    const std::size_t listDepth = pages()->size();

    // A new replacement: in its text, the trigger and "?" open the list; Down and Enter choose
    // the first one, whose text takes their place.
    ASSERT_TRUE(plus());
    ASSERT_TRUE(focusOn("text"));
    // The trigger comes from the configuration, so nothing is typed before that has loaded.
    ASSERT_TRUE(QTest::qWaitFor([] { return TextReplacementConfig::instance().isLoaded(); }, 5000));
    trkType(":?");
    // The engine must have recognised ":?" as the request for the whole list; Space sent earlier
    // would be an ordinary blank.
    ASSERT_TRUE(QTest::qWaitFor([&] { return textField("text")->replacements()->engine().isSpecial(); }, 2000));
    trkPress(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return topIsSelectList() && cardCount() == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listWidget()->searchField()->hasFocus(); }, 5000));
    // The picker opens with the focus in its search field, so the first Down moves into the cards
    // and Enter takes the first one.
    trkPress(Qt::Key_Down);
    ASSERT_TRUE(listWidget()->cardView()->hasFocus());
    trkPress(Qt::Key_Return);
    // One page above the list again: the picker has closed and the form being filled is still
    // open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listDepth + 1 && textField("text"); }, 5000));
    // An exact comparison, so none of the ":?" may remain beside the inserted text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return textField("text")->text() == "Kind regards,"; }, 5000))
        << textField("text")->text();

    // Its key and name; Save.
    ASSERT_TRUE(focusOn("key"));
    trkType("sig");
    // Relies on the name field following the key field in the Tab order.
    trkPress(Qt::Key_Tab);
    trkType("Signature");
    ASSERT_TRUE(pressSave());
    // Two replacements at the start and the new one make three. Depth alone would not show that
    // the list was read again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listDepth && cardCount() == 3; }, 10000))
        << cardCount();
    const std::optional<LookupCode> sig = test::must(TextReplacementLDAO::get("sig"));
    ASSERT_TRUE(sig);
    // The replacement's text is stored in valueComment, while the key typed above finds the
    // record.
    EXPECT_EQ(sig->valueComment.value_or(""), "Kind regards,");

    // The header's button: the trigger form; "§" typed over ":", Save.
    ControlRenderer* configure = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        configure = listWidget() && listWidget()->header() ? listWidget()->header()->renderer("configure_trigger")
                                                           : nullptr;
        return configure && configure->focusTarget();
    }, 5000));
    configure->focusTarget()->setFocus(Qt::TabFocusReason);
    trkPress(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::topTableOf(pages()) == "TextReplacementConfig"; }, 5000));
    ASSERT_TRUE(focusOn("trigger_char"));
    // Without selecting first, "§" would be added to the ":" already there.
    trkPress(Qt::Key_A, Qt::ControlModifier);
    trkType(QString::fromUtf8("§"));
    ASSERT_TRUE(pressSave());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listDepth && listWidget(); }, 10000));
    EXPECT_EQ(TextReplacementConfig::instance().triggerChar(), u"§");
    // The list shows the new character in its header and on its cards.
    const auto headerSays = [&](const std::string& text) {
        GenListWidget* shown = listWidget();
        if (!shown) return false;
        for (const GenControlPtr& c : shown->controller()->headerControls())
            if (c && c->label == text) return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return headerSays("Current trigger character '§'"); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardCount() == 3; }, 5000));
    // The label joins the trigger and the key, "§" and "kr", so the cards must have been rebuilt
    // after the change. It also relies on that replacement being the first card.
    EXPECT_EQ(listWidget()->cardView()->cardModel()->cardAt(0)->columns.at(0).controls.at(0)->label, "§kr");

    // In a text field, "§kr" now offers its replacement; Space takes it.
    ASSERT_TRUE(plus());
    ASSERT_TRUE(focusOn("text"));
    trkType(QString::fromUtf8("§kr"));
    TextReplacementDriver* driver = textField("text")->replacements();
    // A shown pop-up that is not special means a match on one key, unlike ":?" above, which asked
    // for the list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver->engine().popupShown() && !driver->engine().isSpecial(); }, 5000))
        << textField("text")->text();
    EXPECT_EQ(driver->engine().popupText(), "Kind regards,");
    // Space accepts the offer and adds no blank itself: the whole "§kr" gives way to the
    // replacement, and the text must match exactly.
    trkPress(Qt::Key_Space);
    EXPECT_EQ(textField("text")->text(), "Kind regards,");
}

}  // namespace text_replacement_keys_test
}  // namespace neska

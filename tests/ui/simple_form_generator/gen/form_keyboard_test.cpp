/*
 * Works through a six-control generated form with key presses and checks the value that each press
 * leaves behind. The fixture saves two text replacements, installs the control renderers and
 * registers a screen; the test then pushes the form's route on a PageStack, and the page gets its
 * controls from that screen. The key helpers send to whichever widget has the focus at that
 * moment, so every step depends on where the step before it left the keyboard, and a change in the
 * tab order fails the steps after it. The final state is read straight from the control records
 * the test made.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <optional>
#include <string>

#include "base/services/network_guard.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/text_replacement.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "store/dao_client/text_replacement_ldao.h"
#include "support/folder_test.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_field.h"

namespace neska::form_keyboard_test {
namespace {

// A delivery form with one control of each kind this keyboard walk reaches.
class KeyboardFormScreen : public GenListForm {
public:
    // The test pushes its page with this same text as tableName; the two must stay equal for the
    // page to be given these controls.
    KeyboardFormScreen() : GenListForm("KeyboardForm") {}
    GenControls controls;
    Task<GenControls> genFormGetControls(GenRequest) override {
        // The list is copied but its elements are pointers, so the page works on the very records
        // the test holds. That is why qty->value or box->value can be read after a key press.
        GenControls shown = controls;
        co_return shown;
    }
};

// Gives a form page for whatever name is asked and hands the requested settings on unchanged,
// which is how the arguments given to pushNamed reach the page.
std::optional<PageRoute> formKeyboardRoute(const RouteSettings& requested) {
    PageRoute route;
    route.settings = requested;
    route.page = new GenFormPage(std::make_shared<TranslationServiceImpl>(), std::make_shared<GenControllerImpl>());
    route.ownsPage = true;
    return route;
}

class FormKeyboardTest : public test::FolderTest {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        FolderTest::SetUp();
        // The saves below run on the window thread, which the guard would otherwise fail; it is
        // switched back on right after them so that the form itself runs under it.
        NetworkGuard::setFailOnWindowThreadForTest(false);
        ASSERT_EQ(TextReplacementLDAO::save(0, "adr", "", "Rue de la Station 12"), "");
        // A code that is also the beginning of "adr": the test types ":ad" and then "r" to see
        // that the shorter code does not fire midway.
        ASSERT_EQ(TextReplacementLDAO::save(0, "ad", "", "Avenue"), "");
        NetworkGuard::setFailOnWindowThreadForTest(true);
        // Drops any list loaded by an earlier test, so the page has to load the two entries just
        // saved.
        TextReplacementConfig::instance().clear();
        installControlRenderers();
        GenListForm::clearRegisteredAll();
        screen = std::make_shared<KeyboardFormScreen>();
        GenListForm::registerForm(screen);
    }
    void TearDown() override {
        // The stack goes first, while the screen and the renderers its page uses are still
        // registered; the turn of the event loop then takes what its closing posted.
        stack.reset();
        QTest::qWait(0);
        GenListForm::clearRegisteredAll();
        RendererRegistry::instance().reset();
        TextReplacementConfig::instance().clear();
        FolderTest::TearDown();
    }

    std::shared_ptr<KeyboardFormScreen> screen;
    std::unique_ptr<PageStack> stack;
};

QWidget* formKeyboardFocus() { return QApplication::focusWidget(); }

// A key to the focused widget, as the user presses it; false when nothing has the focus.
[[nodiscard]] bool formKeyboardKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The focus can be nowhere, for instance while no window is active. Answering false lets the
    // caller's ASSERT stop the walk there.
    if (!formKeyboardFocus()) return false;
    QTest::keyClick(formKeyboardFocus(), key, modifiers);
    // Takes the events the key posted, so the next call looks up the focus after it has moved.
    QApplication::processEvents();
    return true;
}

[[nodiscard]] bool formKeyboardType(const char* text) {
    if (!formKeyboardFocus()) return false;
    // The receiver is looked up once: the whole text goes to the widget focused at the start, even
    // if a character were to move the focus.
    QTest::keyClicks(formKeyboardFocus(), text);
    QApplication::processEvents();
    return true;
}

TEST_F(FormKeyboardTest, EveryControlIsReachedAndWorkedByTheKeyboardAlone) {
    GenControl::TextFieldArgs qtyArgs;
    qtyArgs.isNumeric = true;
    qtyArgs.isInt = true;
    GenControlPtr street = GenControl::textField("street", "Street");
    GenControlPtr qty = GenControl::textField("qty", "Quantity", qtyArgs);
    // Adds the "-" and "+" buttons, both of them tab stops, so three Tabs lead from the street to
    // "+".
    qty->isButtons = true;
    GenControlPtr box = GenControl::checkBox("newsletter", false, "Newsletter");
    GenControlPtr reminders = GenControl::switchBox("reminders", false, "Reminders");
    GenControlPtr delivery = GenControl::dateTimePicker("delivery", DateTime::local(2024, 3, 5), "Delivery");
    delivery->format = "dd/MM/yyyy";
    GenControlPtr note = GenControl::textField("note", "Note");
    screen->controls = {street, qty, box, reminders, delivery, note};

    stack = std::make_unique<PageStack>(formKeyboardRoute);
    stack->resize(1000, 800);
    stack->show();
    stack->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    GenFormArguments args;
    args.objectId = 3;
    args.tableName = "KeyboardForm";
    args.hasTitleBar = true;
    ASSERT_TRUE(stack->pushNamed("/gen_form", args));
    auto* page = qobject_cast<GenFormPage*>(stack->top()->page.data());
    ASSERT_NE(page, nullptr);
    // The controls come through a coroutine after the push, so the page is ready only when all six
    // have their renderer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->layoutWidget()->renderers().size() == 6; }, 2000));
    auto* streetField = qobject_cast<TextFieldRenderer*>(page->layoutWidget()->renderer("street"));
    ASSERT_NE(streetField, nullptr);
    // The first field has the focus from the start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return formKeyboardFocus() == streetField->lineEdit(); }, 2000));
    // The replacements are loaded apart from the controls; a code typed before they are there
    // would have nothing to expand to.
    ASSERT_TRUE(QTest::qWaitFor([] { return TextReplacementConfig::instance().isLoaded(); }, 3000));

    ASSERT_TRUE(formKeyboardType(":adr")) << "formKeyboardType(':adr')";
    // Space is the key that expands the code, and it is used up by doing so: the expected text
    // ends in "12" without a blank.
    ASSERT_TRUE(formKeyboardKey(Qt::Key_Space)) << "formKeyboardKey(Qt::Key_Space)";
    EXPECT_EQ(streetField->text(), "Rue de la Station 12");
    // The leading blank parts the new code from the address. After "r" the field must still show
    // ":adr" as typed, since no Space followed it.
    ASSERT_TRUE(formKeyboardType(" :ad")) << "formKeyboardType(' :ad')";
    ASSERT_TRUE(formKeyboardKey(Qt::Key_R)) << "formKeyboardKey(Qt::Key_R)";
    EXPECT_EQ(streetField->text(), "Rue de la Station 12 :adr");
    ASSERT_TRUE(formKeyboardKey(Qt::Key_Escape)) << "formKeyboardKey(Qt::Key_Escape)";
    EXPECT_EQ(streetField->text(), "Rue de la Station 12 :adr");

    // Tab: the quantity, its "-", its "+"; Space on "+".
    ASSERT_TRUE(formKeyboardKey(Qt::Key_Tab)) << "formKeyboardKey(Qt::Key_Tab)";
    ASSERT_TRUE(formKeyboardKey(Qt::Key_Tab)) << "formKeyboardKey(Qt::Key_Tab)";
    ASSERT_TRUE(formKeyboardKey(Qt::Key_Tab)) << "formKeyboardKey(Qt::Key_Tab)";
    EXPECT_EQ(formKeyboardFocus()->objectName().toStdString(), "qty+");
    ASSERT_TRUE(formKeyboardKey(Qt::Key_Space)) << "formKeyboardKey(Qt::Key_Space)";
    // The field was empty, so one press on "+" gives 1, kept as the string "1" although the field
    // is an integer one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qty->value == GenValue(std::string("1")); }, 2000));

    // The check box, then the switch.
    ASSERT_TRUE(formKeyboardKey(Qt::Key_Tab)) << "formKeyboardKey(Qt::Key_Tab)";
    ASSERT_TRUE(formKeyboardKey(Qt::Key_Space)) << "formKeyboardKey(Qt::Key_Space)";
    EXPECT_EQ(box->value, GenValue(true));
    ASSERT_TRUE(formKeyboardKey(Qt::Key_Tab)) << "formKeyboardKey(Qt::Key_Tab)";
    ASSERT_TRUE(formKeyboardKey(Qt::Key_Space)) << "formKeyboardKey(Qt::Key_Space)";
    EXPECT_EQ(reminders->value, GenValue(true));

    // The date: Enter opens the calendar, Escape cancels it, Delete clears the date.
    ASSERT_TRUE(formKeyboardKey(Qt::Key_Tab)) << "formKeyboardKey(Qt::Key_Tab)";
    ASSERT_TRUE(formKeyboardKey(Qt::Key_Return)) << "formKeyboardKey(Qt::Key_Return)";
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000));
    QWidget* dialog = QApplication::activeModalWidget();
    EXPECT_NE(dialog->findChild<QCalendarWidget*>(), nullptr);
    // Sent to the dialog itself instead of through the focus helper, which would depend on the
    // platform moving the focus into the dialog.
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 2000));
    // The window is active again (the offscreen platform does not hand it back by itself), and the
    // keyboard is back on the date.
    QApplication::setActiveWindow(stack.get());
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return formKeyboardFocus() && formKeyboardFocus()->objectName() == QString("delivery_date"); }, 2000));
    // Leaves time for anything the closing dialog still has under way, so the next check would
    // catch a cancelled calendar that changed the date late.
    QTest::qWait(20);
    EXPECT_EQ(delivery->value, GenValue(DateTime::local(2024, 3, 5)));
    ASSERT_TRUE(formKeyboardKey(Qt::Key_Delete)) << "formKeyboardKey(Qt::Key_Delete)";
    EXPECT_TRUE(delivery->value.isNull());

    // And on to the note.
    ASSERT_TRUE(formKeyboardKey(Qt::Key_Tab)) << "formKeyboardKey(Qt::Key_Tab)";
    auto* noteField = qobject_cast<TextFieldRenderer*>(page->layoutWidget()->renderer("note"));
    ASSERT_NE(noteField, nullptr);
    EXPECT_EQ(formKeyboardFocus(), noteField->lineEdit());
}

}  // namespace
}  // namespace neska::form_keyboard_test

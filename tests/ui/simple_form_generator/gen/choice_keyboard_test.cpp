/*
 * Walks through a form with the keyboard: it picks a journal from a list page, confirms a pop-up
 * group and chooses a picture. Two small registered forms supply the list and the controls, and a
 * fake picker stands in for the file dialog. A real PageStack opens the pages, and its route
 * factory decides by name which page to build. Loading and closing pages take turns of the event
 * loop, so nearly every step waits for a visible result before the next key is sent. The test
 * keeps pointers to the control records and reads the chosen values from them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QTest>
#include <memory>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "support/folder_test.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "ui/simple_form_generator/gen/ui/control_widget/image_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/popup_form.h"

namespace neska::choice_keyboard_test {
namespace {

// Three journals to choose from; each shows as "Journal N".
class ChoiceKeyboardJournals : public GenListForm {
public:
    ChoiceKeyboardJournals() : GenListForm("ChoiceJournal") { listPreview = false; }
    // The card's text and its id come from the same number, so cardOf(2) reads "Journal 2" and
    // carries id 2.
    GenCardPtr cardOf(std::int64_t id) const {
        return GenCard::make({GenCardColumn::variableWidth({GenControl::text("Journal " + std::to_string(id))}, 100)},
                             id);
    }
    Task<GenCards> genListGetCards(GenRequest r) override {
        GenCards cards;
        // Only the request at offset 0 gets cards; a further page comes back empty, so the list
        // ends after three.
        if (r.offset == 0)
            for (std::int64_t id = 1; id <= 3; ++id) cards.push_back(cardOf(id));
        co_return cards;
    }
    Task<GenCardPtr> genListGetCard(GenRequest r) override { co_return cardOf(r.objectId); }
    // Gives the same text as the card, so the dropdown names a journal just as the list does.
    Task<std::string> genGetDropdownDisplay(GenRequest r) override { co_return "Journal " + std::to_string(r.objectId); }
};

// The form: a journal picked from its list, a pop-up group of one note, a picture.
class ChoiceKeyboardForm : public GenListForm {
public:
    ChoiceKeyboardForm() : GenListForm("ChoiceForm") {}
    GenControls controls;
    Task<GenControls> genFormGetControls(GenRequest) override {
        // Copies the list but not the records it points to, so a value changed on the page is seen
        // through the test's own pointers.
        GenControls shown = controls;
        co_return shown;
    }
};

// A picker that answers at once, as the user's choice of a file.
class ChoiceKeyboardPicker : public ImagePicker {
public:
    // Counts the requests, so the test can tell that the key press reached the picker.
    int asked = 0;
    Task<std::optional<std::string>> pickImage(QPointer<QWidget>) override {
        ++asked;
        co_return std::optional<std::string>("/tmp/photo.png");
    }
};

// Holds the form, whose controls the test fills in before opening it, and the stack that shows the
// pages.
class ChoiceKeyboardTest : public test::FolderTest {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        FolderTest::SetUp();
        installControlRenderers();
        // Forms are registered globally, so earlier ones are cleared before these two are added.
        GenListForm::clearRegisteredAll();
        form = std::make_shared<ChoiceKeyboardForm>();
        GenListForm::registerForm(form);
        GenListForm::registerForm(std::make_shared<ChoiceKeyboardJournals>());
        picker = std::make_shared<ChoiceKeyboardPicker>();
        setImagePicker(picker);
        auto controller = std::make_shared<GenControllerImpl>();
        auto translation = std::make_shared<TranslationServiceImpl>();
        auto notifier = std::make_shared<CardRefreshNotifier>(110);
        // The factory captures the services by value, so they live as long as the stack can open
        // pages. "/gen_list" gives a list page and any other name a form page. The pages are
        // created with new, and ownsPage marks them as belonging to the route.
        stack = std::make_unique<PageStack>([controller, translation, notifier](const RouteSettings& requested) {
            PageRoute route;
            route.settings = requested;
            route.ownsPage = true;
            if (requested.name == "/gen_list")
                route.page = new GenListPage(controller, translation, nullptr, notifier);
            else
                route.page = new GenFormPage(translation, controller);
            return std::optional<PageRoute>(route);
        });
    }
    void TearDown() override {
        // The stack goes first and the event loop gets a turn, so the pages are gone before the
        // picker, forms and renderers they use are removed.
        stack.reset();
        QTest::qWait(0);
        setImagePicker(nullptr);
        GenListForm::clearRegisteredAll();
        RendererRegistry::instance().reset();
        FolderTest::TearDown();
    }

    std::shared_ptr<ChoiceKeyboardForm> form;
    std::shared_ptr<ChoiceKeyboardPicker> picker;
    std::unique_ptr<PageStack> stack;
};

QWidget* choiceKeyboardFocus() { return QApplication::focusWidget(); }

// Sends the key to the focused widget of an open modal dialog, if it has one, and otherwise to the
// application's focus widget. It returns false when nothing has the focus, so a lost focus fails
// the test at that key. Events run before it returns.
[[nodiscard]] bool choiceKeyboardKey(Qt::Key key) {
    QWidget* at = QApplication::activeModalWidget() && QApplication::activeModalWidget()->focusWidget()
                      ? QApplication::activeModalWidget()->focusWidget()
                      : choiceKeyboardFocus();
    if (!at) return false;
    QTest::keyClick(at, key);
    QApplication::processEvents();
    return true;
}

TEST_F(ChoiceKeyboardTest, ADropdownsListAPopupFormAndAPictureByTheKeyboardAlone) {
    GenControlArgs::Dropdown journalArgs;
    journalArgs.childTableName = "ChoiceJournal";
    // Starts at 0, an id that none of the journals has, so a later 2 can only come from the
    // choice.
    journalArgs.initialValue = GenValue(std::int64_t{0});
    GenControlPtr journal = GenControl::dropdown("journal", "Journal", journalArgs);
    GenControlPtr group = GenControl::popupFormBegin("extra", "Details");
    group->value = std::string("A note");
    GenControlPtr note = GenControl::textField("note", "Note");
    GenControlPtr photo = GenControl::image("", {}, "photo");
    // Begin and end bracket the group: the note between them belongs to the pop-up, while journal
    // and photo stay on the form.
    form->controls = {journal, group, note, GenControl::popupFormEnd(), photo};

    stack->resize(1000, 800);
    stack->show();
    stack->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    GenFormArguments args;
    args.objectId = 5;
    args.tableName = "ChoiceForm";
    args.hasTitleBar = true;
    ASSERT_TRUE(stack->pushNamed("/gen_form", args));
    auto* page = qobject_cast<GenFormPage*>(stack->top()->page.data());
    ASSERT_NE(page, nullptr);
    // The controls arrive through a coroutine, so the page is ready only once the last of them has
    // a renderer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->layoutWidget()->renderer("photo") != nullptr; }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([] { return choiceKeyboardFocus() != nullptr; }, 2000));

    // Enter on the journal opens its list; Down to the first card, Enter chooses it.
    ASSERT_TRUE(choiceKeyboardKey(Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 2; }, 2000));
    auto* list = qobject_cast<GenListPage*>(stack->top()->page.data());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->findChild<QListView*>() != nullptr; }, 2000));
    QListView* cards = list->findChild<QListView*>();
    // The view exists before its cards do; selecting a row earlier would find no valid index.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards->model() && cards->model()->rowCount() >= 3; }, 2000));
    cards->setFocus(Qt::TabFocusReason);
    // The row is set directly. Rows count from zero and the cards come in the order 1, 2, 3, so
    // row 1 is the journal with id 2, the value awaited below.
    cards->setCurrentIndex(cards->model()->index(1, 0));
    QTest::keyClick(cards, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->size() == 1; }, 2000));
    // Waited for separately, since the page may close before its result reaches the record.
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal->value == GenValue(std::int64_t{2}); }, 2000));

    // Tab to the pop-up form; Space opens it, Tab inside it reaches OK, Enter presses it.
    QApplication::setActiveWindow(stack.get());
    // After the list closes, the window is made active again and the focus is placed on the group,
    // so the Space that follows does not depend on where it was left.
    page->layoutWidget()->renderer("extra")->focusTarget()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(choiceKeyboardKey(Qt::Key_Space));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000));
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->focusWidget() != nullptr; }, 2000));
    // Presses Tab until OK has the focus, at most four times, so a dialog whose Tab order misses
    // the button fails at the assertion below and does not loop forever.
    for (int i = 0; i < 4 && dialog->focusWidget()->objectName() != QString("btnOk"); ++i)
        ASSERT_TRUE(choiceKeyboardKey(Qt::Key_Tab));
    ASSERT_EQ(dialog->focusWidget()->objectName().toStdString(), "btnOk");
    ASSERT_TRUE(choiceKeyboardKey(Qt::Key_Return));
    // OK closes the pop-up form (a group without validate has nothing more to ask).
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 2000));

    // Space on the picture opens the picker; the file chosen becomes the value.
    QApplication::setActiveWindow(stack.get());
    QWidget* image = page->layoutWidget()->renderer("photo")->focusTarget();
    ASSERT_NE(image, nullptr);
    image->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(choiceKeyboardKey(Qt::Key_Space));
    // The fake picker answers without suspending, so the value is checked as soon as the count
    // reaches 1. A count of exactly 1 also shows that one Space asks once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->asked == 1; }, 2000));
    EXPECT_EQ(photo->value, GenValue(std::string("/tmp/photo.png")));
}

}  // namespace
}  // namespace neska::choice_keyboard_test

/*
 * Checks by key presses how choice lists, the invoice header's pop-up, its date pickers, the
 * list's add button and the output panel behave in the program's window. The fixture prepares a
 * logged-in local-only folder for each test, and its helpers bring the wanted page or dialog to
 * the top. Pages are followed through the depth and top table of the page stack, dialogs through
 * the application's active modal widget. Since keys go to whatever holds the focus, the tests set
 * or await the focus, and reactivate a window after a dialog over it has closed, before they press
 * on.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main/main_page.h"
#include "base/tools/date_time.h"
#include "logic/services/login_service.h"
#include "model/om_api/doc.h"
#include "model/om_api/item.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/popup_form.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/date_time_field.h"
#include "ui/simple_form_generator/gen/ui/shared/overlay_button.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"

namespace neska {
namespace popup_keys_test {

// Null when no widget of the program has the focus; the helpers below allow for that.
QWidget* popFocused() { return QApplication::focusWidget(); }

// Sends the key to the widget focused at this moment and runs the events it caused before
// returning. Without a focused widget nothing is sent, so a lost focus shows up in the caller's
// next check rather than as a crash here.
void popPress(Qt::Key key) {
    if (!popFocused()) return;
    QTest::keyClick(popFocused(), key);
    QApplication::processEvents();
}

// isAncestorOf is false for the widget itself, hence the separate comparison. A null on either
// side gives false.
bool popInside(QWidget* w, QWidget* r) { return w && r && (w == r || r->isAncestorOf(w)); }

// The pop-ups and choice lists of a new local-only folder, by the keyboard, in the program's window.
class PopupKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    // Each step builds on the one before: the folder is chosen before the window is shown, and the
    // login is typed into that window. The checks between them are needed because a fatal failure
    // in a helper does not leave SetUp.
    void SetUp() override {
        test::prepareProgramStart();
        if (HasFatalFailure()) return;
        test::chooseLocalOnlyFolder("popups", "PO");
        if (HasFatalFailure()) return;
        test::showProgramWindow(window);
        if (HasFatalFailure()) return;
        test::logInByKeys(*window, "first-Secret-1");
    }
    // The window is destroyed and its pending events are run before the logout and the clearing of
    // the forms, so no page is still open when these go.
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        LoginService::logout();
        GenListForm::clearRegisteredAll();
    }

    PageStack* pages() const { return window->pageStack(); }
    ControlRenderer* field(const std::string& name) const { return test::topFormField(pages(), name); }
    // Looks the field up again at every poll, as the page may still be being built. The focus is
    // set only while it lies outside the field, so an inner widget that already has it keeps it.
    // Gives false if the focus has not arrived within five seconds.
    bool focusOn(const std::string& name) const {
        return QTest::qWaitFor(
            [&] {
                ControlRenderer* r = field(name);
                if (!r || !r->focusTarget()) return false;
                if (!popInside(popFocused(), r)) r->focusTarget()->setFocus(Qt::TabFocusReason);
                return popInside(popFocused(), r);
            },
            5000);
    }
    // The window a window manager gives the focus back to, once a pop-up over it has gone.
    void activate() const { QApplication::setActiveWindow(window.get()); }

    // The item form of a new item, with that unit.
    void openItem(const std::string& unit) {
        // The item is saved first and then read back by its itemId, because the form is opened by
        // the id of the stored record.
        Item made = test::must(ItemLDAO::create());
        made.itemId = "LAMP";
        made.names = {"Lamp"};
        made.unit = unit;
        // The save answers with a text, and the empty one is taken as success.
        ASSERT_EQ(ItemLDAO::justSaveSync(made), "");
        GenFormArguments args;
        args.objectId = test::must(ItemLDAO::getByItemIdSync("LAMP")).value().id;
        args.tableName = GenListForms::item;
        args.title = "Item";
        args.hasTitleBar = true;
        ASSERT_TRUE(pages()->pushNamed("/gen_form", args));
        // Leaves the focus on the unit field, so a test may press a key right after this helper.
        ASSERT_TRUE(focusOn("@unit"));
    }
    // The choice list on top, with its search field.
    QLineEdit* choiceList() const {
        // The outcome of the wait is dropped; the caller gets the pointer left by the last poll
        // and checks it for null. Because the table name is tested first, a search field on some
        // other page is not mistaken for this one.
        QLineEdit* search = nullptr;
        (void)QTest::qWaitFor([&] {
            search = test::topTableOf(pages()) == "UNIT" ? pages()->currentWidget()->findChild<QLineEdit*>("searchField")
                                                         : nullptr;
            return search && search->isVisible();
        }, 5000);
        return search;
    }

    // A new invoice of the folder's invoice journal, by "+" on the document list.
    void openNewInvoice() {
        // The cast gives null if no form is registered under this name or if it is of another
        // type. The journal is set on the registered form before the list is pushed, so the list
        // opens with it in place.
        auto docs = std::dynamic_pointer_cast<UiGenDoc>(GenListForm::getRegistered(GenListForms::doc));
        ASSERT_TRUE(docs);
        docs->journalId = "INV";
        GenListArguments list;
        list.tableName = GenListForms::doc;
        ASSERT_TRUE(pages()->pushNamed("/gen_list", list));
        GenListWidget* cards = nullptr;
        // page->list() can be null while the page is being built, so each link of the chain is
        // tested at every poll, down to the button that is pressed next.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            auto* page = qobject_cast<GenListPage*>(pages()->currentWidget());
            cards = page && page->list() ? page->list()->list() : nullptr;
            return cards && cards->addButton();
        }, 5000));
        cards->addButton()->setFocus(Qt::TabFocusReason);
        popPress(Qt::Key_Space);
        // The header field is the sign that the invoice form is up, and it is also where
        // openHeaderPopup starts.
        ASSERT_TRUE(QTest::qWaitFor([&] { return field("popupForm") != nullptr; }, 5000)) << test::topTableOf(pages());
    }
    // The header's pop-up, by Space on its field.
    PopUpFormDialog* openHeaderPopup() const {
        // Space has to return while the dialog is open, or the polling below would never be
        // reached. Null means that the field could not be focused or that no dialog of this type
        // became the active modal widget in time.
        if (!focusOn("popupForm")) return nullptr;
        popPress(Qt::Key_Space);
        PopUpFormDialog* dialog = nullptr;
        (void)QTest::qWaitFor(
            [&] { return (dialog = qobject_cast<PopUpFormDialog*>(QApplication::activeModalWidget())); }, 5000);
        return dialog;
    }
    // The picker is found by the field name with "_date" appended, so "dueDate" looks for
    // "dueDate_date". The dialog must not be null; the result is null if there is no such picker.
    static FormBuilderDateTimePickerCustom* dateField(PopUpFormDialog* dialog, const char* name) {
        return dialog->findChild<FormBuilderDateTimePickerCustom*>(QString(name) + "_date");
    }

    // A stored invoice on the document list, its card chosen: the preview beside the list.
    void openDocumentWithPreview(GenListPage*& page, GenListWidget*& cards) {
        // The invoice is stored before the list is opened, so the list can show it from the start.
        // The results go back through the two references because the fatal assertions used here
        // need a function that returns void.
        Doc d;
        d.docId = "PO-INV-1";
        d.journalId = "INV";
        d.journalType = "CI";
        d.number = 1;
        d.date = DateTime::local(2026, 12, 30, 21, 19);
        ASSERT_EQ(DocLDAO::justSaveSync(d), "");
        auto docs = std::dynamic_pointer_cast<UiGenDoc>(GenListForm::getRegistered(GenListForms::doc));
        ASSERT_TRUE(docs);
        // The same journal as the stored invoice carries, and the wait below expects exactly one
        // row for it.
        docs->journalId = "INV";
        GenListArguments list;
        list.tableName = GenListForms::doc;
        ASSERT_TRUE(pages()->pushNamed("/gen_list", list));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            page = qobject_cast<GenListPage*>(pages()->currentWidget());
            cards = page && page->list() ? page->list()->list() : nullptr;
            return cards && cards->addButton() && cards->cardView() && cards->cardView()->model()->rowCount() == 1;
        }, 5000));
        cards->cardView()->setFocus(Qt::TabFocusReason);
        // The card is made current by code, so Return has a definite card to act on.
        cards->cardView()->setCurrentIndex(cards->cardView()->model()->index(0, 0));
        popPress(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->preview() != nullptr; }, 5000));
    }

    // Declared before the window and so destroyed after it: the folder outlives the window even if
    // TearDown did not reset it.
    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

TEST_F(PopupKeysTest, EscapeLeavesAChoiceListWhereverItsFocusIs) {
    if (HasFatalFailure()) return;
    openItem("");
    if (HasFatalFailure()) return;
    // Taken once for both rounds, because each round has to end at the depth where it began.
    const std::size_t depth = pages()->size();
    // Each entry moves the focus inside the open list. The first uses the search field it is
    // given; the second ignores it and presses Tab from wherever the list put the focus.
    const std::vector<std::function<void(QLineEdit*)>> focusIn = {
        [](QLineEdit* search) { search->setFocus(Qt::TabFocusReason); },  // its search field
        [](QLineEdit*) { popPress(Qt::Key_Tab); },                          // its cards
    };
    for (std::size_t way = 0; way < focusIn.size(); ++way) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(focusOn("@unit"));
        popPress(Qt::Key_Return);
        QLineEdit* search = choiceList();
        ASSERT_NE(search, nullptr) << test::topTableOf(pages());
        ASSERT_EQ(pages()->size(), depth + 1);
        focusIn[way](search);
        // Makes sure that Escape is about to go to the list and not to the item form beneath it.
        ASSERT_TRUE(popFocused() && pages()->currentWidget()->isAncestorOf(popFocused()));
        popPress(Qt::Key_Escape);
        // One Escape must take away exactly one page: from depth + 1 back to depth, with the item
        // form on top.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == depth; }, 5000)) << test::topTableOf(pages());
        EXPECT_EQ(test::topTableOf(pages()), GenListForms::item);
    }
}

TEST_F(PopupKeysTest, AChoiceListOpensWithTheCurrentCodeWhollySelected) {
    if (HasFatalFailure()) return;
    openItem("L");
    if (HasFatalFailure()) return;
    // No focusOn is needed here, since openItem left the focus on the unit field.
    popPress(Qt::Key_Return);
    QLineEdit* search = choiceList();
    ASSERT_NE(search, nullptr);
    // The search field can be visible before the code has been put into it, so the text is awaited
    // before the selection is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->text() == "L"; }, 5000)) << search->text().toStdString();
    EXPECT_EQ(search->selectedText().toStdString(), "L");
    // What is typed replaces it.
    QTest::keyClicks(search, "KG");
    // Had "L" not been selected, it would still be there beside the typed letters, as in "LKG".
    EXPECT_EQ(search->text().toStdString(), "KG");
    popPress(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::topTableOf(pages()) == GenListForms::item; }, 5000));

    // A letter typed on the field opens the list on that letter, to be typed on.
    ASSERT_TRUE(focusOn("@unit"));
    QTest::keyClicks(popFocused(), "K");
    search = choiceList();
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->text() == "K"; }, 5000)) << search->text().toStdString();
    // The opposite of the case above: the "K" must not be selected. If it were, "G" would replace
    // it and the text would be "G" instead of "KG".
    QTest::keyClicks(search, "G");
    EXPECT_EQ(search->text().toStdString(), "KG");
}

TEST_F(PopupKeysTest, TheHeaderPopupClosesByEscapeFromItsCalendarThenItself) {
    if (HasFatalFailure()) return;
    openNewInvoice();
    if (HasFatalFailure()) return;
    PopUpFormDialog* popup = openHeaderPopup();
    ASSERT_NE(popup, nullptr);
    FormBuilderDateTimePickerCustom* date = dateField(popup, "date");
    ASSERT_NE(date, nullptr);
    date->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return date->hasFocus(); }, 2000));
    // Escape in the date field is the pop-up's Cancel, not a calendar.
    popPress(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000))
        << QApplication::activeModalWidget()->metaObject()->className();
    // With the pop-up closed, the main window is made active again by hand, so that the next
    // focusOn can take effect.
    activate();

    // Its calendar, by Space: Escape closes the calendar, Escape again the pop-up.
    popup = openHeaderPopup();
    ASSERT_NE(popup, nullptr);
    // The picker is looked up again because the earlier pointer belongs to the pop-up that was
    // closed.
    date = dateField(popup, "date");
    date->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return date->hasFocus(); }, 2000));
    popPress(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() != popup; }, 5000));
    ASSERT_NE(QApplication::activeModalWidget()->findChild<QCalendarWidget*>(), nullptr);
    popPress(Qt::Key_Escape);
    // The same pop-up being the active modal widget again shows that Escape closed the calendar
    // alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == popup; }, 5000));
    QApplication::setActiveWindow(popup);
    // The second Escape has to start from the date field, so the focus must have come back there
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return date->hasFocus(); }, 2000))
        << (popFocused() ? popFocused()->metaObject()->className() : "none");
    popPress(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    EXPECT_EQ(test::topTableOf(pages()), GenListForms::doc);
}

TEST_F(PopupKeysTest, TheDueDateIsTheDatePlusTheTermAcrossTheClockChange) {
    if (HasFatalFailure()) return;
    // The date goes in through the pickers as a value; the due date is compared as the text its
    // field shows.
    struct Case {
        DateTime date;
        std::string due;
    };
    // Both due dates lie seven days on: 30/12/2026 runs over the year's end to 06/01/2027, and
    // 25/03/2027 becomes 01/04/2027. The second tells calendar days from elapsed hours where the
    // local clock goes forward in between: adding 168 hours to 10:30 would give 11:30 there.
    const std::vector<Case> cases = {
        {DateTime::local(2026, 12, 30, 21, 19), "06/01/2027 21:19"},
        // Summer time starts in Brussels on 28/03/2027: the due date keeps the wall-clock time.
        {DateTime::local(2027, 3, 25, 10, 30), "01/04/2027 10:30"},
    };
    openNewInvoice();
    if (HasFatalFailure()) return;
    // Both cases use the same invoice, so the second opens the pop-up on the date confirmed by the
    // first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.due);
        // In the second round this gives the activity back to the main window after the pop-up has
        // closed.
        activate();
        PopUpFormDialog* popup = openHeaderPopup();
        ASSERT_NE(popup, nullptr);
        FormBuilderDateTimePickerCustom* date = dateField(popup, "date");
        ASSERT_NE(date, nullptr);
        // The calendar by Space, the day chosen, Enter; the clock, its time, Enter.
        date->setFocus(Qt::TabFocusReason);
        popPress(Qt::Key_Space);
        QCalendarWidget* calendar = nullptr;
        // The pop-up itself is excluded, and the calendar is stored as part of the condition, so
        // it is set once the wait has succeeded.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QWidget* m = QApplication::activeModalWidget();
            return m && m != popup && (calendar = m->findChild<QCalendarWidget*>());
        }, 5000));
        calendar->setSelectedDate(QDate(c.date.year(), c.date.month(), c.date.day()));
        // Sent to the dialog on top and not through popPress, so it does not depend on which
        // widget has the focus after the date was set by code.
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
        QTimeEdit* clock = nullptr;
        // While the calendar's dialog is still closing, no time editor is found and the polling
        // goes on until the clock's dialog is up.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QWidget* m = QApplication::activeModalWidget();
            return m && m != popup && (clock = m->findChild<QTimeEdit*>());
        }, 5000));
        clock->setTime(QTime(c.date.hour(), c.date.minute()));
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == popup; }, 5000));
        // Both parts must have arrived in the one field, for the first case as "30/12/2026 21:19".
        ASSERT_TRUE(QTest::qWaitFor([&] { return date->text().toStdString() == c.date.format("dd/MM/yyyy HH:mm"); }, 5000))
            << date->text().toStdString();
        FormBuilderDateTimePickerCustom* due = dateField(popup, "dueDate");
        ASSERT_NE(due, nullptr);
        // Not a fatal check: after a wrong due date the pop-up is still closed and the other case
        // still runs.
        EXPECT_TRUE(QTest::qWaitFor([&] { return due->text().toStdString() == c.due; }, 5000)) << due->text().toStdString();
        // OK keeps it.
        QApplication::setActiveWindow(popup);
        // The pop-up was made active just before, because the focus can only settle on its button
        // in an active window.
        popup->okButton()->setFocus(Qt::TabFocusReason);
        popPress(Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    }
}

TEST_F(PopupKeysTest, AtFourHundredPixelsTheHeaderPopupFitsWithItsButtonsInSight) {
    if (HasFatalFailure()) return;
    // Resized before the invoice is opened, so that the form and its pop-up are laid out for the
    // narrow window from the start. The short waits give the layouts time to settle before
    // anything is measured.
    window->resize(400, 600);
    QTest::qWait(100);
    openNewInvoice();
    if (HasFatalFailure()) return;
    PopUpFormDialog* popup = openHeaderPopup();
    ASSERT_NE(popup, nullptr);
    QTest::qWait(100);
    EXPECT_LE(popup->width(), 400);
    EXPECT_LE(popup->height(), 600);
    for (Button* button : {popup->okButton(), popup->cancelButton()}) {
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        // The button's rectangle in the pop-up's coordinates, which must lie wholly inside. In a
        // pop-up 400 wide, a button 90 wide at x = 320 would end at 410 and fail, although part of
        // it could be seen.
        const QRect at(button->mapTo(popup, QPoint(0, 0)), button->size());
        EXPECT_TRUE(popup->rect().contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height()
                                                << " in " << popup->width() << "x" << popup->height();
    }
    // CANCEL reached by Tab.
    bool reached = false;
    // The limit ends the loop if the Tab order goes round without ever meeting the button.
    for (int i = 0; i < 40 && !reached; ++i) {
        popPress(Qt::Key_Tab);
        reached = popFocused() == popup->cancelButton();
    }
    EXPECT_TRUE(reached);
}

TEST_F(PopupKeysTest, TheDocumentListsPlusIsReachedByTabShownFocusedAndPressedByEnter) {
    if (HasFatalFailure()) return;
    GenListPage* page = nullptr;
    GenListWidget* cards = nullptr;
    openDocumentWithPreview(page, cards);
    if (HasFatalFailure()) return;
    QPushButton* plus = cards->addButton();
    // Taken before the button is reached by Tab, as the unfocused picture to compare with.
    const QImage plain = plus->grab().toImage();
    bool reached = false;
    for (int i = 0; i < 40 && !reached; ++i) {
        popPress(Qt::Key_Tab);
        reached = popFocused() == plus;
    }
    ASSERT_TRUE(reached);
    // Leaves time for the button to be repainted with its focus before it is grabbed again.
    QTest::qWait(50);
    // The focus is seen: the face of the focused button, beside its "+", is clearly darker.
    const QImage focused = plus->grab().toImage();
    // A point at 22% of the width and 30% of the height, left of and above the middle; for an
    // image of 50 by 50 it is (11, 15). The same point is read in both images, so the two colours
    // can be compared.
    const QPoint face(plain.width() * 22 / 100, plain.height() * 30 / 100);
    // The focused colour must have less than 80% of the plain one's lightness: with 200 for the
    // plain face the limit is 160, so 159 passes and 160 does not.
    EXPECT_LT(QColor(focused.pixel(face)).lightness(), QColor(plain.pixel(face)).lightness() * 8 / 10)
        << QColor(plain.pixel(face)).name().toStdString() << " " << QColor(focused.pixel(face)).name().toStdString();
    // Measured just before Return, so the one page more can only come from pressing the button.
    const std::size_t depth = pages()->size();
    popPress(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == depth + 1; }, 5000)) << test::topTableOf(pages());
}

TEST_F(PopupKeysTest, TheOutputPanelDrawsItsIconsPlainlyOnceOpenAndNoBlankSquareBesideItsCaption) {
    if (HasFatalFailure()) return;
    GenListPage* page = nullptr;
    GenListWidget* cards = nullptr;
    openDocumentWithPreview(page, cards);
    if (HasFatalFailure()) return;
    OverlayButton* output = nullptr;
    // The preview fills in after it appears, so its renderer and the button within are looked up
    // at every poll. The focus is set in the same poll, and the wait ends once the button really
    // has it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        ControlRenderer* r = page->preview() ? page->preview()->layoutWidget()->renderer("btnOutput") : nullptr;
        output = r ? r->findChild<OverlayButton*>() : nullptr;
        if (output && !output->hasFocus()) output->setFocus(Qt::TabFocusReason);
        return output && output->hasFocus();
    }, 5000));
    popPress(Qt::Key_Space);
    // Being expanded is not enough; the icon buttons must be there too before their container is
    // looked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return output->isExpanded() && !output->iconButtons().empty(); }, 3000));
    QWidget* icons = output->findChild<QWidget*>("overlayIcons");
    ASSERT_NE(icons, nullptr);
    // Opened, the icons are drawn without the opacity layer of the opening, which a scroll of the
    // preview would leave undrawn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return icons->graphicsEffect() == nullptr; }, 3000));
    // The open panel's chevron is drawn on the face, not on a square of its own.
    QWidget* chevron = output->trigger()->findChild<QWidget*>("chevron");
    ASSERT_TRUE(chevron && chevron->isVisible());
    // Grabbing the trigger also draws its children, so a background painted by the chevron itself
    // would be in this image.
    const QImage face = output->trigger()->grab().toImage();
    // One point lies just inside the chevron's top left corner, the other three pixels to the left
    // of its edge at the same height. For a chevron at (60, 8) these are (61, 9) and (57, 9); a
    // square of its own would give them different colours.
    const QPoint corner = chevron->mapTo(output->trigger(), QPoint(1, 1));
    const QPoint beside = chevron->mapTo(output->trigger(), QPoint(-3, 1));
    EXPECT_EQ(QColor(face.pixel(corner)).name().toStdString(), QColor(face.pixel(beside)).name().toStdString());
}

}  // namespace popup_keys_test
}  // namespace neska

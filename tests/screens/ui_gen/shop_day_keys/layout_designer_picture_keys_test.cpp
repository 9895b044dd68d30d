/*
 * Drives the program's window with key presses to change a picture's address in a built-in invoice
 * template, then reads the stored layout back to see that the edit arrived. The fixture replaces
 * the timer host and the file opener for each test and takes them away again once the window and
 * the background work are gone. The test follows one path: settings page, list of templates,
 * template form, designer, Save, store. Each step waits until its page is on top and filled,
 * because pages fill while the event loop runs. The depth of the page stack tells when the form
 * has opened and closed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <QTreeWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/main_page.h"
#include "base/services/background_worker.h"
#include "base/services/timer_host.h"
#include "base/tools/result.h"
#include "logic/layout/invoice_templates/invoice_template.h"
#include "logic/services/login_service.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_standard_layout.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_templates_lookup.h"
#include "screens/ui_gen/shop_day_keys/settings_keys.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/dropdown_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_designer_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/layout_designer_control.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"

namespace neska {
namespace layout_designer_picture_keys_test {

namespace keys = test::settings_keys;

constexpr const char* kLayoutTile = "Layout for the documents (invoices, ...)";
// A loopback address, so no outside host is asked for the picture. The checks look for this text
// alone, and none of them needs a picture to load.
constexpr const char* kAddress = "http://127.0.0.1:9/shop_logo.png";

// A built-in template's pictures edited in the designer and saved as the folder's own layout, in a
// fresh local-only folder opened in the program's window, by the keyboard alone. The window is as
// narrow as a phone's: there each template of the pick list has its "Preview" button, which opens
// the template's form.
class LayoutDesignerPictureKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        test::prepareProgramStart();
        // A fatal assertion inside a helper leaves that helper only, so each caller has to look
        // for the failure and return itself.
        if (HasFatalFailure()) return;
        TimerHost::install(std::make_shared<QtTimerHost>());
        // Answers true without opening anything, so no viewer of the desktop can start and take
        // the keyboard focus.
        UiGenDocPreview::setFileOpener([](const std::string&) { return true; });
    }
    void TearDown() override {
        // The window goes first, while the services its pages use are still there. The zero wait
        // lets pending events run, and waitAll ends the background work before the logout and
        // before the timer host is removed.
        window.reset();
        QTest::qWait(0);
        BackgroundWorker::waitAll();
        LoginService::logout();
        UiGenDocPreview::setFileOpener(nullptr);
        GenListForm::clearRegisteredAll();
        TimerHost::install(nullptr);
    }
    // The window is null until showProgramWindow has filled it, so this must not be called
    // earlier.
    PageStack* pages() const { return window->pageStack(); }
    std::string topTable() const { return test::topTableOf(pages()); }

    test::SandboxHome home;
    // Declared after the home folder, so that it is destroyed before it even if TearDown did not
    // reset it.
    std::unique_ptr<MainPage> window;
};

TEST_F(LayoutDesignerPictureKeysTest, APictureOfABuiltInEditedInTheDesignerIsSavedAsTheFoldersLayout) {
    test::chooseLocalOnlyFolder("designs", "DS");
    if (HasFatalFailure()) return;
    test::showProgramWindow(window);
    if (HasFatalFailure()) return;
    test::logInByKeys(*window, "first-Secret-1");
    if (HasFatalFailure()) return;
    window->resize(560, 900);
    QApplication::processEvents();
    const std::vector<std::unique_ptr<InvoiceTemplate>> builtIns = SettingsLayoutStore::templates();
    ASSERT_FALSE(builtIns.empty());
    const std::string name = builtIns[0]->name;

    // Settings, the documents' layout, its template pick: the list of templates.
    test::openMenuEntryByKeys(pages(), "Settings");
    if (HasFatalFailure()) return;
    keys::openTile(pages(), kLayoutTile);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == UiGenSettingsStandardLayout::kFormName; }, 10000))
        << topTable();
    // Looked up anew at each poll, as the page may still be building its fields. The pointer is
    // used after the wait has ended well.
    ChildTableDropdown* pick = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        pick = qobject_cast<ChildTableDropdown*>(test::topFormField(pages(), "lookupTemplate"));
        return pick && pick->focusTarget() && pick->focusTarget()->isVisible();
    }, 10000));
    QWidget* target = pick->focusTarget();
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return keys::inside(w, target); })) << keys::focusName();
    keys::press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The list can be on top before its cards have arrived, and with no cards there would be
        // no row to walk to.
        return topTable() == UiGenAllInvoiceTemplatesLookup::kFormName && keys::cardList(pages()) &&
               keys::cardList(pages())->cardModel()->cardCount() > 0;
    }, 10000)) << topTable();
    CardListView* cards = keys::cardList(pages());
    // Tab is pressed only when the focus is elsewhere, for a Tab from inside the list would lead
    // away from it.
    if (!keys::inside(keys::focused(), cards))
        ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w == cards; }, 40)) << keys::focusName();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards->currentIndex().row() >= 0; }, 5000));
    // Goes down until the current card shows the name, with at most one press per card, so a
    // missing name ends the loop too. From row 0 to a name on row 2 takes two presses. The
    // assertion below tells the two endings apart.
    for (int i = 0; i < cards->cardModel()->cardCount() &&
                    keys::cardText(cards, cards->currentIndex().row()).find(name) == std::string::npos;
         ++i)
        keys::press(Qt::Key_Down);
    ASSERT_NE(keys::cardText(cards, cards->currentIndex().row()).find(name), std::string::npos);
    // Space presses the card's "Preview": the template's form.
    const std::size_t listDepth = pages()->size();
    keys::press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listDepth + 1 && test::topFormPage(pages()); }, 10000))
        << topTable();

    // The form holds the designer restricted to pictures.
    LayoutDesignerControl* control = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        control = qobject_cast<LayoutDesignerControl*>(test::topFormField(pages(), "template_preview_form"));
        return control && control->designer() && control->designer()->isVisible();
    }, 10000));
    LayoutDesignerWidget* designer = control->designer();
    ASSERT_TRUE(designer->options().imageEditingOnly);
    QTreeWidget* tree = designer->hierarchy();
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w == tree; })) << keys::focusName();
    // The arrow keys go down the tree, opening what they pass, to the first picture.
    keys::press(Qt::Key_Home);
    const auto onPicture = [&] { return tree->currentItem() && tree->currentItem()->text(0).startsWith("image"); };
    // Right opens a closed branch but stays on it, and the next turn's Down enters its first
    // child. An open branch or a leaf gets Down at once. The limit of 200 presses ends the walk if
    // the tree has no picture.
    for (int i = 0; i < 200 && !onPicture(); ++i) {
        QTreeWidgetItem* item = tree->currentItem();
        keys::press(item && item->childCount() > 0 && !item->isExpanded() ? Qt::Key_Right : Qt::Key_Down);
    }
    ASSERT_TRUE(onPicture());
    // Moving through the tree must also have selected the element in the designer, since the
    // address field belongs to that selection.
    ASSERT_TRUE(designer->state().selectedElement);
    ASSERT_EQ(designer->state().selectedElement->text("type"), "image");

    // Tab to its address, type it; undo and redo by their keys.
    QWidget* address = nullptr;
    // The condition keeps the widget it stops on, so the keys below go to the field that has the
    // focus.
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) {
        address = w && w->objectName() == "Image URL" ? w : nullptr;
        return address != nullptr;
    })) << keys::focusName();
    // The cursor goes to the end, so the address is added after what the field already holds. That
    // is why the checks look for it as a part of the value.
    QTest::keyClick(address, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(address, kAddress);
    QApplication::processEvents();
    const auto valueHolds = [&](const std::string& part) {
        return control->currentText().find(part) != std::string::npos;
    };
    ASSERT_TRUE(valueHolds(kAddress)) << control->currentText().substr(0, 300);
    keys::press(Qt::Key_Z, Qt::ControlModifier);
    // The selection has to outlive the undo.
    EXPECT_NE(designer->state().selectedElement, nullptr);
    EXPECT_FALSE(valueHolds(kAddress));
    keys::press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(valueHolds(kAddress));
    // Undo and redo must leave the focus in the designer, from where Tab goes on to the Save
    // button.
    ASSERT_TRUE(keys::inside(keys::focused(), designer)) << keys::focusName();

    // The form's Save, by Tab and Return: a layout of the folder's own holds the address.
    auto* page = qobject_cast<GenPage*>(pages()->currentWidget());
    ASSERT_NE(page, nullptr);
    QWidget* save = page->scaffold()->titleBar()->findChild<QWidget*>("save");
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w == save; }, 300)) << keys::focusName();
    keys::press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listDepth; }, 10000)) << keys::shownTexts(pages());
    // Reads the layouts from the store and not from the form. The folder is new, so the one layout
    // expected can only come from this save.
    SettingsLayoutStore store;
    Result<std::vector<LookupCode>> stored = store.list();
    ASSERT_TRUE(stored.ok()) << stored.error();
    ASSERT_EQ(stored.value().size(), 1u);
    const LookupCode& layout = stored.value()[0];
    // rfind with position 0 matches at the start only: "custom_layout_5" gives 0, while
    // "my_custom_layout_5" gives npos.
    EXPECT_EQ(layout.code.rfind("custom_layout_", 0), 0u) << layout.code;
    // A layout without text becomes an empty string, which then fails the search for the address.
    const std::string text = layout.valueComment.value_or("");
    EXPECT_NE(text.find(kAddress), std::string::npos) << text.substr(0, 300);
    // The rest of the built-in is kept.
    EXPECT_EQ(readOnlyPageElements(text, "").size(),
              readOnlyPageElements(std::string(builtIns[0]->templateText()), "").size());
}

}  // namespace layout_designer_picture_keys_test
}  // namespace neska

/*
 * Runs one long scenario through the program's own window: a plug-in is added, opened and given a
 * validate registration, and the stored record is then read back to compare with what was typed.
 * The fixture owns the window and a local HTTP server, and its small readers look up the page on
 * top afresh at each call, because pages come and go during the test. Every stage waits for a page
 * depth, a table name or a card count before the next key is sent, so the stages only work in the
 * order written.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/main/main_page.h"
#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "logic/services/login_service.h"
#include "logic/services/use.h"
#include "model/om_client/neska_plugin.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/shop_day_keys/settings_keys.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"
#include "support/folder_test.h"
#include "support/local_http_server.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/sheet_viewer.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/overlay_button.h"

namespace neska {
namespace plugin_keys_test {

namespace keys = test::settings_keys;

// Settings > Plugins in a new folder, by the keyboard alone: a plug-in added and opened, a
// validate registration added through Add event with its table name picked from the screen list.
class PluginKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override { test::prepareProgramStart(); }
    // The window goes first, while the session, the registered forms and the server it was using
    // are still there. The zero wait lets events still queued by its closing run before those are
    // taken away.
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        LoginService::logout();
        GenListForm::clearRegisteredAll();
        rest.stop();
    }
    PageStack* pages() const { return window->pageStack(); }
    std::string topTable() const { return test::topTableOf(pages()); }
    // Gives null when the page on top is not a list page or its list is not built yet, so it can
    // be polled while a page is opening.
    GenListWidget* listWidget() const {
        auto* page = qobject_cast<GenListPage*>(pages()->currentWidget());
        return page && page->list() ? page->list()->list() : nullptr;
    }
    // -1 means there is no list to count, which keeps it apart from 0, an empty list. A wait for 0
    // cards therefore cannot succeed before the list is really up.
    int cardCount() const {
        GenListWidget* list = listWidget();
        return list && list->cardView() ? list->cardView()->cardModel()->cardCount() : -1;
    }
    // The functions sheet on the page on top, shown with rows.
    NeskaSheetViewerWidget* shownFunctions() const {
        // A viewer that is hidden, has no sheet or has a sheet without rows is passed over, so
        // null stands for "nothing to see" in each of these cases.
        for (auto* viewer : pages()->currentWidget()->findChildren<NeskaSheetViewerWidget*>("pluginFunctionsSheet"))
            if (viewer->isVisible() && viewer->sheet() && viewer->sheet()->rowCount() > 0) return viewer;
        return nullptr;
    }

    test::SandboxHome home;
    // pages() dereferences this without a check, so no helper built on it may be called before the
    // window has been shown or after TearDown has reset it.
    std::unique_ptr<MainPage> window;
    test::LocalHttpServer rest;
};

TEST_F(PluginKeysTest, APluginIsAddedOpenedAndGivenAnEventByTheKeyboard) {
    test::chooseLocalOnlyFolder("plugins", "PL");
    // A fatal assertion inside a helper only leaves that helper. This check, repeated after each
    // one, is what stops the test itself.
    if (HasFatalFailure()) return;
    test::showProgramWindow(window);
    if (HasFatalFailure()) return;
    test::logInByKeys(*window, "first-Secret-1");
    if (HasFatalFailure()) return;
    // The plug-in tables are made while the folder is local-only: a folder of a server asks its
    // server first, and this one answers no table list.
    ASSERT_TRUE(NeskaPluginLDAO::create().ok());
    ASSERT_TRUE(NeskaPluginSourceLDAO::create().ok());
    // Settings offers Plugins only in a folder of a server: the folder is taken for one, its
    // server on this machine.
    rest.start();
    SessionService::setBaseUrl(rest.baseUrl());
    // The access in force is copied, one field is changed and the whole is set again, so the other
    // fields keep their values. The dereference needs an access to be present already.
    CloudDbAccess served = *SessionService::apiParam().cloudDbAccess;
    served.dbType = "logistics";
    SessionService::setCloudDbAccess(served);
    test::FolderTest::noAutomaticExport();
    // Stops here if the switch above did not take effect, rather than later at a tile that cannot
    // be found.
    ASSERT_FALSE(Use::isLightVersion());

    test::openMenuEntryByKeys(pages(), "Settings");
    if (HasFatalFailure()) return;
    keys::openTile(pages(), "Plugins");
    if (HasFatalFailure()) return;
    // The table name alone could match before the cards are there; the count of 0 adds that the
    // list exists and is empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == GenListForms::neskaPlugin && cardCount() == 0; }, 10000))
        << topTable() << " " << cardCount();
    // Base for the depth checks: the plug-in's form lies at listDepth + 1, and a return to
    // listDepth shows that it has closed.
    const std::size_t listDepth = pages()->size();

    // "+", Space: the new plug-in's form; code, description, Save.
    GenListWidget* list = listWidget();
    ASSERT_TRUE(list && list->addButton());
    list->addButton()->setFocus(Qt::TabFocusReason);
    // setFocus may only take effect once the window is active, and Space must not be sent before
    // the button has the focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->addButton()->hasFocus(); }, 2000));
    keys::press(Qt::Key_Space);
    // The new page can be on the stack before its fields are built, so the code field is waited
    // for as well as the depth.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listDepth + 1 && test::topFormField(pages(), "code"); }, 10000));
    keys::typeInto(pages(), "code", "SHOPX");
    if (HasFatalFailure()) return;
    keys::typeInto(pages(), "description", "Shop rules");
    if (HasFatalFailure()) return;
    keys::pressButton(pages(), "btnSave");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listDepth && cardCount() == 1; }, 10000))
        << keys::shownTexts(pages());
    // Read from the store and not from the screen, so a card that merely shows the right text is
    // not enough.
    const std::optional<NeskaPlugin> stored = test::must(NeskaPluginLDAO::getByCode("SHOPX"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->description, "Shop rules");

    // Down to its card, Return: its form, no sheet yet.
    listWidget()->cardView()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listWidget()->cardView()->hasFocus(); }, 2000));
    keys::press(Qt::Key_Down);
    keys::press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return pages()->size() == listDepth + 1 && test::topFormField(pages(), "btnValidateField");
    }, 10000)) << keys::shownTexts(pages());
    // The starting point for the end of the test: no rows now, so a sheet found after the
    // registration is saved owes its row to it.
    EXPECT_FALSE(shownFunctions());
    // One level above the list. The registration form is then expected at formDepth + 1, and the
    // lookup list over it is recognised by its table name instead.
    const std::size_t formDepth = pages()->size();

    // Space on Add event opens its row of events; Tab to "Validate", Space: its registration form.
    ButtonControl* add = nullptr;
    // The lambda leaves the button it found in add, so the pointer is usable once the wait has
    // succeeded.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        add = pages()->currentWidget()->findChild<ButtonControl*>("btnValidateField");
        return add && add->overlay() && add->overlay()->isVisible();
    }, 10000));
    OverlayButton* events = add->overlay();
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return keys::inside(w, events); })) << keys::focusName();
    keys::press(Qt::Key_Space);
    // The buttons are counted before front() is taken below, as front() on an empty container is
    // undefined.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events->iconButtons().size() == 7u; }, 5000));
    HoverIconButton* validate = events->iconButtons().front();
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w == validate; }, 20)) << keys::focusName();
    keys::press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return pages()->size() == formDepth + 1 && topTable() == "PluginFunction" && test::topFormField(pages(), "tableName");
    }, 10000)) << topTable();

    // The table name by its lookup: F4 in the field, the screen list searched, Return on the card.
    const QString tableEdit = QStringLiteral("tableName_edit");
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w && w->objectName() == tableEdit; })) << keys::focusName();
    keys::press(Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == GenListForms::genListForms && cardCount() > 0; }, 10000))
        << topTable();
    QLineEdit* search = listWidget()->searchField();
    ASSERT_TRUE(search);
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w == search; }, 40)) << keys::focusName();
    QTest::keyClicks(search, "NeskaPluginSource");
    // With the search narrowed to a single card, Return can choose nothing but the wanted table.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardCount() == 1; }, 10000)) << cardCount();
    CardListView* cards = listWidget()->cardView();
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w == cards; }, 40)) << keys::focusName();
    // An invalid index has row -1, meaning no card is current. Down is pressed only then, since a
    // card that is already current needs no further move.
    if (cards->currentIndex().row() < 0) keys::press(Qt::Key_Down);
    keys::press(Qt::Key_Return);
    // Waits for both the return to the registration form and the chosen name in its field, as the
    // page may be back before the value is.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return topTable() == "PluginFunction" && keys::editText(pages(), "tableName") == "NeskaPluginSource";
    }, 10000)) << topTable() << " " << keys::editText(pages(), "tableName");

    // The field and the method by typing, Save: back on the plug-in, the sheet shows one row.
    keys::typeInto(pages(), "fieldName", "sourceName");
    if (HasFatalFailure()) return;
    keys::typeInto(pages(), "methodName", "checkName");
    if (HasFatalFailure()) return;
    keys::pressButton(pages(), "btnSave");
    if (HasFatalFailure()) return;
    NeskaSheetViewerWidget* sheet = nullptr;
    // The sheet is looked for only at formDepth; before that the page on top is still the
    // registration form.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sheet = pages()->size() == formDepth ? shownFunctions() : nullptr;
        return sheet != nullptr;
    }, 10000)) << keys::shownTexts(pages());
    EXPECT_EQ(sheet->sheet()->rowCount(), 1u);
    // The memo is a JSON array with one object for each registration, here one with event
    // "validate" and the three names entered. Its size is asserted first because indexing a const
    // array past its end is undefined.
    const nlohmann::json memo = nlohmann::json::parse(test::must(NeskaPluginLDAO::getByCode("SHOPX"))->memo);
    ASSERT_EQ(memo.size(), 1u);
    EXPECT_EQ(memo[0]["event"], "validate");
    EXPECT_EQ(memo[0]["tableName"], "NeskaPluginSource");
    EXPECT_EQ(memo[0]["fieldName"], "sourceName");
    EXPECT_EQ(memo[0]["methodName"], "checkName");
}

}  // namespace plugin_keys_test
}  // namespace neska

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
#include <variant>
#include <vector>

#include "app/main/main_page.h"
#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "logic/services/login_service.h"
#include "logic/services/use.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "screens/ui_gen/layout_forms/ui_gen_layout_forms.h"
#include "screens/ui_gen/shop_day_keys/settings_keys.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "support/folder_test.h"
#include "support/local_http_server.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"

namespace neska {
namespace layout_designer_keys_test {

namespace keys = test::settings_keys;

// The developer menu's layout list in a new local-only folder, by the keyboard alone: a layout
// added with the default template and saved, found by a search, opened and deleted.
class LayoutDesignerKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override { test::prepareProgramStart(); }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        LoginService::logout();
        GenListForm::clearRegisteredAll();
        rest.stop();
    }
    PageStack* pages() const { return window->pageStack(); }
    GenListWidget* listWidget() const {
        auto* page = qobject_cast<GenListPage*>(pages()->currentWidget());
        return page && page->list() ? page->list()->list() : nullptr;
    }
    int cardCount() const {
        GenListWidget* list = listWidget();
        return list && list->cardView() ? list->cardView()->cardModel()->cardCount() : -1;
    }
    std::string firstCardName() const {
        if (cardCount() < 1) return "";
        return listWidget()->cardView()->cardModel()->cardAt(0)->columns.at(0).controls.at(0)->label;
    }
    // The title bar's action of that name on the page on top, Enter on it.
    bool pressTitleBar(const char* name) const {
        auto* page = qobject_cast<GenPage*>(pages()->currentWidget());
        AppScaffold* frame = page ? page->scaffold() : nullptr;
        QWidget* action = frame && frame->titleBar() ? frame->titleBar()->findChild<QWidget*>(name) : nullptr;
        if (!action) return false;
        action->setFocus(Qt::TabFocusReason);
        if (!QTest::qWaitFor([&] { return action->hasFocus(); }, 2000)) return false;
        keys::press(Qt::Key_Return);
        return true;
    }
    // The title the form on top was opened with.
    std::string topTitle() const {
        const auto* form = std::get_if<GenFormArguments>(&pages()->top()->settings.arguments);
        return form ? form->title : std::string();
    }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
    test::LocalHttpServer rest;
};

TEST_F(LayoutDesignerKeysTest, ALayoutIsAddedFoundOpenedAndDeletedByTheKeyboard) {
    test::chooseLocalOnlyFolder("designs", "LD");
    if (HasFatalFailure()) return;
    test::showProgramWindow(window);
    if (HasFatalFailure()) return;
    test::logInByKeys(*window, "first-Secret-1");
    if (HasFatalFailure()) return;
    // The developer menu is offered in developer mode only, and only in a folder of a server:
    // the folder is taken for one, its server on this machine.
    ASSERT_EQ(SharedPref::set("isDeveloperMode", "true"), "");
    rest.start();
    SessionService::setBaseUrl(rest.baseUrl());
    CloudDbAccess served = *SessionService::apiParam().cloudDbAccess;
    served.dbType = "logistics";
    SessionService::setCloudDbAccess(served);
    test::FolderTest::noAutomaticExport();
    ASSERT_FALSE(Use::isLightVersion());

    // Tools, Developer, Layout Designer.
    test::openMenuEntryByKeys(pages(), "Tools");
    if (HasFatalFailure()) return;
    keys::openTile(pages(), "Developer");
    if (HasFatalFailure()) return;
    keys::openTile(pages(), "Layout Designer");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::topTableOf(pages()) == GenListForms::layoutDesignerForm; }, 10000))
        << test::topTableOf(pages());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardCount() == 0; }, 10000)) << cardCount();
    const std::size_t listDepth = pages()->size();

    // "+", Space: the designer on the default template; Save stores it under a made name.
    GenListWidget* list = listWidget();
    ASSERT_TRUE(list && list->addButton());
    list->addButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->addButton()->hasFocus(); }, 2000));
    keys::press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return pages()->size() == listDepth + 1 && test::topFormField(pages(), LayoutDesignerForm::kDesignerField);
    }, 10000));
    ASSERT_TRUE(pressTitleBar("save"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listDepth && cardCount() == 1; }, 10000))
        << keys::shownTexts(pages());
    const std::string name = firstCardName();
    ASSERT_EQ(name.rfind("custom_layout_", 0), 0u) << name;
    const std::vector<LookupCode> stored = test::must(SettingsLayoutStore().list());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].valueComment.value_or(""), LayoutDesignerForm::starterTemplate());

    // The search field, "custom": every layout is a custom one.
    listWidget()->searchField()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listWidget()->searchField()->hasFocus(); }, 2000));
    QTest::keyClicks(QApplication::focusWidget(), "custom");
    QTest::qWait(300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardCount() == 1; }, 10000)) << cardCount();

    // Down to the card, Return: its designer, titled with its name; Delete, and the answer Enter.
    keys::press(Qt::Key_Down);
    ASSERT_TRUE(listWidget()->cardView()->hasFocus()) << keys::focusName();
    keys::press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listDepth + 1; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTitle() == "Layout Designer - " + name; }, 10000)) << topTitle();
    ASSERT_TRUE(pressTitleBar("delete"));
    for (int i = 0; i < 50 && pages()->size() > listDepth; ++i) {
        if (QWidget* question = QApplication::activeModalWidget()) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : question, Qt::Key_Return);
        }
        QTest::qWait(100);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listDepth && cardCount() == 0; }, 10000))
        << keys::shownTexts(pages());
    EXPECT_TRUE(test::must(SettingsLayoutStore().list()).empty());
    const std::optional<LookupCode> gone = test::must(LookupCodeLDAO::getSync(stored[0].id));
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->deleted);
}

}  // namespace layout_designer_keys_test
}  // namespace neska

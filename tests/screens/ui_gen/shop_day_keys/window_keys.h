#pragma once

// What the keyboard tests of the program's window ask of its page stack: the page on top, its
// fields, and the main menu's entries reached by the keyboard.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/cloud_db_access.h"
#include "base/services/shared_pref.h"
#include "logic/services/login_service.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"

namespace neska::test {

// The table name of the page on top: a form's or a list's.
inline std::string topTableOf(PageStack* pages) {
    const RouteSettings& top = pages->top()->settings;
    if (const auto* f = std::get_if<GenFormArguments>(&top.arguments)) return f->tableName;
    if (const auto* l = std::get_if<GenListArguments>(&top.arguments)) return l->tableName;
    return {};
}

inline GenFormPage* topFormPage(PageStack* pages) { return qobject_cast<GenFormPage*>(pages->currentWidget()); }

// A field of the form on top, else null.
inline ControlRenderer* topFormField(PageStack* pages, const std::string& name) {
    GenFormPage* page = topFormPage(pages);
    return page && page->layoutWidget() ? page->layoutWidget()->renderer(name) : nullptr;
}

// The menu button of the page on top, Return; Tab down to the entry, Return.
inline void openMenuEntryByKeys(PageStack* pages, const std::string& label) {
    auto* page = qobject_cast<GenPage*>(pages->currentWidget());
    ASSERT_NE(page, nullptr);
    AppScaffold* frame = page->scaffold();
    QWidget* menuButton = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        menuButton = frame->titleBar() ? frame->titleBar()->findChild<QWidget*>("menu") : nullptr;
        return menuButton && menuButton->isVisible();
    }, 10000));
    menuButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(menuButton, Qt::Key_Return);
    ASSERT_TRUE(frame->isDrawerOpen());
    SideMenu* drawer = frame->sideMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawer->view() == SideMenu::View::rows; }, 10000));
    for (int i = 0; i < 30; ++i) {
        auto* row = qobject_cast<DrawerRow*>(QApplication::focusWidget());
        if (row && row->label().toStdString() == label) break;
        if (QWidget* focused = QApplication::focusWidget()) QTest::keyClick(focused, Qt::Key_Tab);
        QApplication::processEvents();
    }
    auto* row = qobject_cast<DrawerRow*>(QApplication::focusWidget());
    ASSERT_TRUE(row && row->label().toStdString() == label) << label;
    QTest::keyClick(row, Qt::Key_Return);
}

// A fresh local-only folder, the one the next login opens.
inline void chooseLocalOnlyFolder(const std::string& dbName, const std::string& prefixId) {
    CloudDbAccess folder;
    folder.dbType = "local-only";
    folder.dbName = dbName;
    folder.dbToken = "local";
    folder.prefixId = prefixId;
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({folder}), "");
    ASSERT_EQ(SharedPref::set("lastDb", dbName), "");
}

// The program's window on the start data of the folder named by the preferences, shown on its
// login page.
inline void showProgramWindow(std::unique_ptr<MainPage>& window) {
    InitAppResult init = initAppData();
    ASSERT_TRUE(init.data) << init.error;
    ASSERT_EQ(init.data->initialRoute, "/login");
    window = std::make_unique<MainPage>(*init.data);
    window->resize(1280, 900);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

// The login of a local-only folder by the keyboard: its password, Enter; Enter again for the
// question that a new folder's first login asks. Lands on the dashboard.
inline void logInByKeys(MainPage& window, const QString& password) {
    PageStack* pages = window.pageStack();
    QLineEdit* edit = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        edit = pages->currentWidget()->findChild<QLineEdit*>("password_edit");
        return edit && edit->isVisible();
    }, 5000));
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, password);
    QTest::keyClick(edit, Qt::Key_Return);
    const auto landed = [&] { return pages->size() == 1u && topTableOf(pages) == "Dashboard"; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return landed() || QApplication::activeModalWidget() != nullptr; }, 20000))
        << topTableOf(pages);
    if (QWidget* question = QApplication::activeModalWidget()) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : question, Qt::Key_Return);
    }
    ASSERT_TRUE(QTest::qWaitFor(landed, 20000)) << topTableOf(pages);
}

// A fresh local-only folder, the program's window on it, logged in by the keyboard as its first
// user; the fields of the form on top, and the keyboard put on one of them.
class LocalFolderWindowTest : public ::testing::Test {
protected:
    LocalFolderWindowTest(std::string dbName, std::string prefixId)
        : dbName_(std::move(dbName)), prefixId_(std::move(prefixId)) {}
    static void SetUpTestSuite() { ensureWidgetApplication(); }
    void SetUp() override {
        prepareProgramStart();
        if (HasFatalFailure()) return;
        chooseLocalOnlyFolder(dbName_, prefixId_);
        if (HasFatalFailure()) return;
        showProgramWindow(window);
        if (HasFatalFailure()) return;
        logInByKeys(*window, "first-Secret-1");
    }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        LoginService::logout();
        GenListForm::clearRegisteredAll();
    }

    PageStack* pages() const { return window->pageStack(); }
    ControlRenderer* field(const std::string& name) const { return topFormField(pages(), name); }
    // The keyboard on the field (on what its renderer holds), set there when Tab has not brought it.
    bool focusOn(const std::string& name) const {
        const auto inside = [](QWidget* w, QWidget* r) { return w && r && (w == r || r->isAncestorOf(w)); };
        return QTest::qWaitFor(
            [&] {
                ControlRenderer* r = field(name);
                if (!r || !r->focusTarget()) return false;
                if (!inside(QApplication::focusWidget(), r)) r->focusTarget()->setFocus(Qt::TabFocusReason);
                return inside(QApplication::focusWidget(), r);
            },
            5000);
    }

    SandboxHome home;
    std::unique_ptr<MainPage> window;

private:
    std::string dbName_;
    std::string prefixId_;
};

}  // namespace neska::test

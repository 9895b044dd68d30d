#pragma once

// What the keyboard tests of the program's window ask of its page stack: the page on top, its
// fields, and the main menu's entries reached by the keyboard.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <string>
#include <variant>

#include "screens/simple_form_generator/gen_form_arguments.h"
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

}  // namespace neska::test

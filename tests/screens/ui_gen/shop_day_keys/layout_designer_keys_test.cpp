#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTreeWidget>
#include <QString>
#include <QTest>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/main/main_page.h"
#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "logic/layout/layout_template.h"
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
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_designer_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/layout_designer_control.h"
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

    // A new local-only folder, its owner logged in, taken for a server's folder in developer
    // mode; Tools, Developer, Layout Designer by the keyboard: the list of layouts, empty but for
    // those stored first (code and text).
    void openLayoutList(const std::vector<std::pair<std::string, std::string>>& storedFirst = {}) {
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
        for (const auto& [code, text] : storedFirst) {
            LookupCode layout = LookupCodeLDAO::create();
            layout.valueAlphas.resize(6);
            layout.code = code;
            layout.valueAlphas[0] = code;
            layout.valueComment = text;
            ASSERT_EQ(SettingsLayoutStore().save(layout), "");
        }

        test::openMenuEntryByKeys(pages(), "Tools");
        if (HasFatalFailure()) return;
        keys::openTile(pages(), "Developer");
        if (HasFatalFailure()) return;
        keys::openTile(pages(), "Layout Designer");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return test::topTableOf(pages()) == GenListForms::layoutDesignerForm; }, 10000))
            << test::topTableOf(pages());
        ASSERT_TRUE(QTest::qWaitFor([&] { return cardCount() == static_cast<int>(storedFirst.size()); }, 10000))
            << cardCount();
    }
    // The search field, the code, Down and Return: that layout's designer, titled with its code.
    LayoutDesignerControl* openStored(const std::string& code, std::size_t listDepth) {
        GenListWidget* list = listWidget();
        if (!list) return nullptr;
        list->searchField()->setFocus(Qt::TabFocusReason);
        if (!QTest::qWaitFor([&] { return list->searchField()->hasFocus(); }, 2000)) return nullptr;
        list->searchField()->clear();
        QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(code));
        if (!QTest::qWaitFor([&] { return cardCount() == 1 && firstCardName() == code; }, 10000)) return nullptr;
        keys::press(Qt::Key_Down);
        keys::press(Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return pages()->size() == listDepth + 1 && topTitle() == "Layout Designer - " + code; },
                             10000))
            return nullptr;
        auto* control = qobject_cast<LayoutDesignerControl*>(test::topFormField(pages(), LayoutDesignerForm::kDesignerField));
        if (!control || !QTest::qWaitFor([&] { return control->designer() && control->designer()->isVisible(); }, 10000))
            return nullptr;
        return control;
    }
    static std::string storedText(const std::string& code) {
        const std::optional<LookupCode> layout = test::must(SettingsLayoutStore().dao().getByCode(code));
        return layout ? layout->valueComment.value_or("<none>") : "<gone>";
    }
    // "+", Space: the designer form on the default template, one page above the list.
    void addLayout(std::size_t listDepth) {
        GenListWidget* list = listWidget();
        ASSERT_TRUE(list && list->addButton());
        list->addButton()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->addButton()->hasFocus(); }, 2000));
        keys::press(Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return pages()->size() == listDepth + 1 && test::topFormField(pages(), LayoutDesignerForm::kDesignerField);
        }, 10000));
    }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
    test::LocalHttpServer rest;
};

TEST_F(LayoutDesignerKeysTest, ALayoutIsAddedFoundOpenedAndDeletedByTheKeyboard) {
    openLayoutList();
    if (HasFatalFailure()) return;
    const std::size_t listDepth = pages()->size();

    // "+", Space: the designer on the default template; Save stores it under a made name.
    addLayout(listDepth);
    if (HasFatalFailure()) return;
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

// The designer of a new layout by the keyboard alone: Tab to the hierarchy, the arrow keys to a
// text, Tab to its "Text Content", typing, Control+Z and Control+Shift+Z; the text editor screen
// cancelled, then saved; the form's Save by Tab and Return: the stored layout holds the text.
TEST_F(LayoutDesignerKeysTest, ATextTypedInTheDesignerIsUndoneRedoneAndSavedByTheKeyboard) {
    openLayoutList();
    if (HasFatalFailure()) return;
    const std::size_t listDepth = pages()->size();
    addLayout(listDepth);
    if (HasFatalFailure()) return;
    auto* control = qobject_cast<LayoutDesignerControl*>(test::topFormField(pages(), LayoutDesignerForm::kDesignerField));
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->designer() && control->designer()->isVisible(); }, 10000));
    LayoutDesignerWidget* designer = control->designer();
    ASSERT_FALSE(designer->options().imageEditingOnly);

    // Tab to the tree; the arrow keys go down it, opening what they pass, to the first text.
    QTreeWidget* tree = designer->hierarchy();
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w == tree; })) << keys::focusName();
    const auto walkTo = [&](const std::function<bool(QTreeWidgetItem*)>& reached) {
        keys::press(Qt::Key_Home);
        for (int i = 0; i < 300 && !(tree->currentItem() && reached(tree->currentItem())); ++i) {
            QTreeWidgetItem* item = tree->currentItem();
            keys::press(item && item->childCount() > 0 && !item->isExpanded() ? Qt::Key_Right : Qt::Key_Down);
        }
        return tree->currentItem() && reached(tree->currentItem());
    };
    ASSERT_TRUE(walkTo([](QTreeWidgetItem* item) { return item->text(0).startsWith("text: "); }));
    ASSERT_TRUE(designer->state().selectedElement);
    const std::string path = designer->state().pathOf(designer->state().selectedElement.get());
    const std::string before = designer->state().selectedElement->text("text");
    const std::string typed = before + " by keys";

    QWidget* content = nullptr;
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) {
        content = w && w->objectName() == "Text Content" ? w : nullptr;
        return content != nullptr;
    })) << keys::focusName();
    QTest::keyClick(content, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(content, " by keys");
    QApplication::processEvents();
    const auto valueHolds = [&](const std::string& text) {
        return control->currentText().find(Json(text).dump()) != std::string::npos;
    };
    ASSERT_TRUE(valueHolds(typed)) << control->currentText().substr(0, 300);
    keys::press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(valueHolds(typed));
    EXPECT_TRUE(valueHolds(before));
    keys::press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(valueHolds(typed));
    // The typed text had no counterpart in the undone tree: nothing is selected, the keys are in
    // the tree. The arrow keys select the text again.
    EXPECT_FALSE(designer->state().selectedElement);
    ASSERT_EQ(keys::focused(), tree) << keys::focusName();
    ASSERT_TRUE(walkTo([&](QTreeWidgetItem* item) { return item->data(0, Qt::UserRole).toString().toStdString() == path; }));
    ASSERT_TRUE(designer->state().selectedElement);
    EXPECT_EQ(designer->state().selectedElement->text("text"), typed);

    // The field's edit button, Space: the text editor screen on that text. Its Cancel hands
    // nothing back; its Save, the text typed there.
    const std::size_t formDepth = pages()->size();
    const auto openEditor = [&] {
        ASSERT_TRUE(keys::tabUntil([&](QWidget* w) {
            return w && w->objectName() == "layoutEditTextContent" && keys::inside(w, designer);
        })) << keys::focusName();
        keys::press(Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return pages()->size() == formDepth + 1 && test::topTableOf(pages()) == GenListForms::textContentEditorForm;
        }, 10000)) << test::topTableOf(pages());
        ASSERT_TRUE(QTest::qWaitFor([&] { return keys::editText(pages(), TextContentEditorForm::kTextField) == typed; }, 10000))
            << keys::editText(pages(), TextContentEditorForm::kTextField);
    };
    openEditor();
    if (HasFatalFailure()) return;
    keys::typeInto(pages(), TextContentEditorForm::kTextField, "Not kept");
    if (HasFatalFailure()) return;
    keys::pressButton(pages(), TextContentEditorForm::kCancelField);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == formDepth; }, 10000)) << keys::shownTexts(pages());
    QTest::qWait(100);
    EXPECT_TRUE(valueHolds(typed));
    openEditor();
    if (HasFatalFailure()) return;
    const std::string edited = "Edited by keys";
    keys::typeInto(pages(), TextContentEditorForm::kTextField, QString::fromStdString("  " + edited + "  "));
    if (HasFatalFailure()) return;
    keys::pressButton(pages(), TextContentEditorForm::kSaveField);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == formDepth && valueHolds(edited); }, 10000))
        << control->currentText().substr(0, 300);
    EXPECT_FALSE(valueHolds(typed));

    // The form's Save, by Tab and Return: the layout stored under a made name holds the text.
    auto* page = qobject_cast<GenPage*>(pages()->currentWidget());
    ASSERT_NE(page, nullptr);
    QWidget* save = page->scaffold()->titleBar()->findChild<QWidget*>("save");
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w == save; }, 300)) << keys::focusName();
    keys::press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listDepth && cardCount() == 1; }, 10000))
        << keys::shownTexts(pages());
    const std::vector<LookupCode> stored = test::must(SettingsLayoutStore().list());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].code.rfind("custom_layout_", 0), 0u) << stored[0].code;
    const std::optional<LookupCode> read = test::must(LookupCodeLDAO::getSync(stored[0].id));
    ASSERT_TRUE(read);
    const std::string text = read->valueComment.value_or("");
    EXPECT_NE(text.find(Json(edited).dump()), std::string::npos) << text.substr(0, 300);
    // Nothing else of the default template changed: the same elements, one of them with the text.
    EXPECT_EQ(readOnlyPageElements(text, "").size(), readOnlyPageElements(LayoutDesignerForm::starterTemplate(), "").size());
}

// Stored layouts the reader refuses, opened from the list: the designer shows why in place of its
// panels, and the form's Save is refused with the same text, the stored text kept byte for byte.
// A sound layout beside them opens its panels and saves.
TEST_F(LayoutDesignerKeysTest, AnUnreadableStoredLayoutIsShownAsSuchAndASaveKeepsIt) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string notJson = "define page = A4\n{\"type\": \"text\", \"text\": \"Hello\"";
    const std::string sound = "define red = #FF0000\n\n[{\"type\":\"text\",\"text\":\"Hello\"}]";
    openLayoutList({{"deep_one", deep}, {"broken_one", notJson}, {"sound_one", sound}});
    if (HasFatalFailure()) return;
    const std::size_t listDepth = pages()->size();
    for (const auto& [code, text] : {std::pair{"deep_one", deep}, std::pair{"broken_one", notJson}}) {
        SCOPED_TRACE(code);
        LayoutDesignerControl* control = openStored(code, listDepth);
        ASSERT_NE(control, nullptr) << keys::shownTexts(pages());
        LayoutDesignerWidget* designer = control->designer();
        const std::string why = unreadableLayoutText(InvoiceCanvasBuilder::parseInvoiceTemplateWithVariables(text).error);
        EXPECT_TRUE(designer->loadErrorLabel()->isVisible());
        EXPECT_EQ(designer->loadErrorLabel()->text().toStdString(), why);
        EXPECT_FALSE(designer->hierarchy()->isVisible());

        // Save: the same text in a message; closed by Return, the form stays and so does the layout.
        ASSERT_TRUE(pressTitleBar("save"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return keys::messageTexts().find(why) != std::string::npos; }, 10000))
            << keys::shownTexts(pages());
        QWidget* message = QApplication::activeModalWidget();
        QApplication::setActiveWindow(message);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : message, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
        QApplication::setActiveWindow(window.get());
        EXPECT_EQ(pages()->size(), listDepth + 1);
        EXPECT_TRUE(storedText(code) == text) << storedText(code).substr(0, 80);
        // The save's flow ends once its message has answered; till then the page takes no key.
        GenFormPage* form = test::topFormPage(pages());
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->pageRef().tryBeginAction().has_value(); }, 5000));

        ASSERT_TRUE(pressTitleBar("back"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listDepth; }, 10000)) << keys::shownTexts(pages());
    }
    EXPECT_TRUE(storedText("deep_one") == deep);

    LayoutDesignerControl* control = openStored("sound_one", listDepth);
    ASSERT_NE(control, nullptr) << keys::shownTexts(pages());
    EXPECT_FALSE(control->designer()->loadErrorLabel()->isVisible());
    EXPECT_TRUE(control->designer()->hierarchy()->isVisible());
    EXPECT_EQ(control->designer()->hierarchy()->topLevelItemCount(), 1);
    ASSERT_TRUE(pressTitleBar("save"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listDepth; }, 10000)) << keys::shownTexts(pages());
    EXPECT_EQ(storedText("sound_one"), sound);
    EXPECT_EQ(test::must(SettingsLayoutStore().list()).size(), 3u);
}

TEST_F(LayoutDesignerKeysTest, TheFullScreenDesignerOpensAtTheMainWindowsSize) {
    openLayoutList();
    if (HasFatalFailure()) return;
    const std::size_t listDepth = pages()->size();
    addLayout(listDepth);
    if (HasFatalFailure()) return;
    auto* control = qobject_cast<LayoutDesignerControl*>(test::topFormField(pages(), LayoutDesignerForm::kDesignerField));
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->designer() && control->designer()->isVisible(); }, 10000));
    // Its Full Screen button, by Tab and Space; no window manager sizes the dialog here.
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w == control->fullScreenButton(); })) << keys::focusName();
    keys::press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->fullScreenDialog() && control->fullScreenDialog()->isVisible(); },
                                5000));
    QDialog* full = control->fullScreenDialog();
    EXPECT_EQ(full->size(), window->size()) << full->width() << "x" << full->height();
    full->close();
}

}  // namespace layout_designer_keys_test
}  // namespace neska

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/main/main_page.h"
#include "logic/plugin/plugin_examples.h"
#include "logic/plugin/plugin_register.h"
#include "logic/plugin/runtime/compile_and_save_plugin_code.h"
#include "logic/services/login_service.h"
#include "model/om_api/item.h"
#include "model/om_client/neska_plugin.h"
#include "model/om_client/neska_plugin_source.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/shop_day_keys/settings_keys.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/dropdown_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {
namespace plugin_item_keys_test {

namespace keys = test::settings_keys;

// A plug-in record of the examples with its registrations as the registration screen writes
// them, its sources kept and compiled into the folder's PLUGINS.
void storePlugin(const std::string& code, const std::string& exampleType, const nlohmann::ordered_json& entries) {
    NeskaPlugin p = test::must(NeskaPluginLDAO::create());
    p.code = code;
    p.description = "the " + exampleType + " example";
    p.type = 2;
    p.isActive = true;
    p.memo = entries.dump();
    ASSERT_EQ(NeskaPluginLDAO::save(p), "");
    NeskaPluginSource s = test::must(NeskaPluginSourceLDAO::create());
    s.code = code;
    s.name = exampleType;
    s.isActive = true;
    s.memo = pluginExample(exampleType)->source;
    ASSERT_EQ(NeskaPluginSourceLDAO::save(s), "");
    ASSERT_EQ(PluginCompilation::compileAndSaveSourceCodes(code, {s.memo}), "OK");
}

nlohmann::ordered_json hook(const std::string& event, const std::string& uiType, const std::string& fieldName,
                            const std::string& methodName) {
    nlohmann::ordered_json e;
    e["event"] = event;
    e["tableName"] = GenListForms::item;
    e["description"] = "";
    e["parentId"] = 1;
    e["uiType"] = uiType;
    e["fieldName"] = fieldName;
    e["methodName"] = methodName;
    e["isActive"] = true;
    if (event == "validate") e["isBefore"] = true;
    return e;
}

// A local-only folder with the examples: a new item with an empty unit is refused by the keyboard's
// save with the example's message and nothing is stored; with a unit typed into its field and
// picked it is stored.
class PluginItemKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override { test::prepareProgramStart(); }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        LoginService::logout();
        GenListForm::clearRegisteredAll();
    }
    PageStack* pages() const { return window->pageStack(); }
    std::string topTable() const { return test::topTableOf(pages()); }
    GenListWidget* listWidget() const {
        auto* page = qobject_cast<GenListPage*>(pages()->currentWidget());
        return page && page->list() ? page->list()->list() : nullptr;
    }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

TEST_F(PluginItemKeysTest, AnItemWithoutUnitIsRefusedByTheExampleAndStoredOnceItHasOne) {
    // The folder is made by its first login; the examples go into it, and the next login loads them.
    test::chooseLocalOnlyFolder("examples", "EX");
    if (HasFatalFailure()) return;
    test::showProgramWindow(window);
    if (HasFatalFailure()) return;
    test::logInByKeys(*window, "first-Secret-1");
    if (HasFatalFailure()) return;
    storePlugin("VAL", "validate", nlohmann::ordered_json::array({hook("validate", "form", "@unit", "validBeforeSave")}));
    if (HasFatalFailure()) return;
    storePlugin("ABU", "afterBuildUI",
                nlohmann::ordered_json::array({hook("afterBuildUI", "form", "", "exampleAfterBuildUI")}));
    if (HasFatalFailure()) return;
    window.reset();
    QTest::qWait(0);
    LoginService::logout();
    ASSERT_FALSE(PluginRegister::isRegisteredValidate(GenListForms::item, "@unit", true));
    test::showProgramWindow(window);
    if (HasFatalFailure()) return;
    test::logInByKeys(*window, "first-Secret-1");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PluginRegister::isRegisteredValidate(GenListForms::item, "@unit", true));

    // Items, "+": the new item's form, the example's field after the code.
    test::openMenuEntryByKeys(pages(), "Items");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == GenListForms::item && listWidget(); }, 10000)) << topTable();
    const std::size_t listDepth = pages()->size();
    GenListWidget* list = listWidget();
    ASSERT_TRUE(list->addButton());
    list->addButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->addButton()->hasFocus(); }, 2000));
    keys::press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return pages()->size() == listDepth + 1 && test::topFormField(pages(), "@itemId");
    }, 10000)) << topTable();
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::topFormField(pages(), "exampleFieldName") != nullptr; }, 10000));

    // Code and name typed, the unit left empty, Save: the example's message, nothing stored.
    keys::typeInto(pages(), "@itemId", "bolt");
    if (HasFatalFailure()) return;
    keys::typeInto(pages(), "@names[0", "Hex bolt");
    if (HasFatalFailure()) return;
    keys::pressButton(pages(), "btnSave");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys::messageTexts().find("Unit is required") != std::string::npos; },
                                10000))
        << keys::shownTexts(pages());
    EXPECT_EQ(pages()->size(), listDepth + 1);
    EXPECT_FALSE(test::must(ItemLDAO::getByItemId("BOLT")).has_value());
    // Return closes the message; the unit's field has the focus.
    keys::press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    QApplication::setActiveWindow(window.get());  // no window manager hands it back offscreen

    // The unit typed into its field: the letter opens the units searched by it; Return on the card.
    auto* unit = qobject_cast<ChildTableDropdown*>(test::topFormField(pages(), "@unit"));
    ASSERT_TRUE(unit && unit->focusTarget());
    QWidget* unitField = unit->focusTarget();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys::inside(keys::focused(), unitField); }, 5000)) << keys::focusName();
    QTest::keyClicks(keys::focused(), "K");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return pages()->size() == listDepth + 2 && keys::cardList(pages()) &&
               keys::cardList(pages())->cardModel()->cardCount() > 0;
    }, 10000)) << topTable();
    CardListView* cards = keys::cardList(pages());
    if (!keys::inside(keys::focused(), cards))
        ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w == cards; }, 40)) << keys::focusName();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards->currentIndex().row() >= 0; }, 5000));
    for (int i = 0; i < cards->cardModel()->cardCount() &&
                    keys::cardText(cards, cards->currentIndex().row()).find("KG") == std::string::npos;
         ++i)
        keys::press(Qt::Key_Down);
    ASSERT_NE(keys::cardText(cards, cards->currentIndex().row()).find("KG"), std::string::npos);
    keys::press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listDepth + 1; }, 10000)) << topTable();

    // Save: back on the list, the item stored with its unit.
    keys::pressButton(pages(), "btnSave");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() == listDepth; }, 10000)) << keys::shownTexts(pages());
    const std::optional<Item> bolt = test::must(ItemLDAO::getByItemId("BOLT"));
    ASSERT_TRUE(bolt);
    EXPECT_EQ(bolt->unit, "KG");
}

}  // namespace plugin_item_keys_test
}  // namespace neska

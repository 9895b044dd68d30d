#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/main_page.h"
#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "logic/services/count.h"
#include "logic/services/login_service.h"
#include "logic/services/use.h"
#include "model/om_api/barcode.h"
#include "model/om_api/item.h"
#include "model/om_api/size_grid.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/list_page_model.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {
namespace item_preview_keys_test {

QWidget* keysFocused() { return QApplication::focusWidget(); }

void keysPress(Qt::Key key) {
    if (!keysFocused()) return;
    QTest::keyClick(keysFocused(), key);
    QApplication::processEvents();
}

// The control whose renderer holds the focused widget, else null.
GenControlPtr focusedControl() {
    for (QWidget* w = keysFocused(); w; w = w->parentWidget())
        if (auto* r = qobject_cast<ControlRenderer*>(w)) return r->control();
    return nullptr;
}

// Tab until the focused control is the one wanted; false after many presses.
[[nodiscard]] bool tabToControl(const std::function<bool(const GenControl&)>& wanted) {
    for (int i = 0; i < 80; ++i) {
        const GenControlPtr c = focusedControl();
        if (c && wanted(*c)) return true;
        if (!keysFocused()) return false;
        keysPress(Qt::Key_Tab);
        QTest::qWait(15);
    }
    const GenControlPtr c = focusedControl();
    return c && wanted(*c);
}

bool isIcon(const GenControl& c, const std::string& name) {
    return c.controlType == GenControlType::icon && c.value.is<GenIcon>() && c.value.get<GenIcon>().name == name;
}

// Whether one table of the controls holds all those texts.
bool tableHolds(const GenControls& controls, const std::vector<std::string>& texts) {
    for (const GenControlPtr& c : controls) {
        if (!c || !c->neskaSheet) continue;
        std::vector<std::string> cells;
        for (const SheetRow& row : c->neskaSheet->data())
            for (const SheetCell& cell : row) cells.push_back(NeskaSheet::plainText(cell));
        if (std::all_of(texts.begin(), texts.end(),
                        [&](const std::string& t) { return std::find(cells.begin(), cells.end(), t) != cells.end(); }))
            return true;
    }
    return false;
}

class ItemPreviewKeysTest : public ::testing::Test {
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
    GenListPage* listPage() const { return qobject_cast<GenListPage*>(pages()->currentWidget()); }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

// The item list from the menu, a sized item chosen in it, its barcode tab, "Edit barcodes", two
// barcodes typed and saved: the preview lists them. The keyboard alone, in the program's window.
TEST_F(ItemPreviewKeysTest, TwoBarcodesTypedFromThePreviewsBarcodeTab) {
    test::chooseLocalOnlyFolder("barcodes", "BC");
    if (HasFatalFailure()) return;
    test::showProgramWindow(window);
    if (HasFatalFailure()) return;
    test::logInByKeys(*window, "first-Secret-1");
    if (HasFatalFailure()) return;

    // A local-only preview ends with the history and shows no tab bar: the folder is taken for a
    // server's one, as the preview's own tests do, so that the barcode tab is offered.
    CloudDbAccess served = *SessionService::apiParam().cloudDbAccess;
    served.dbType = "logistics";
    SessionService::setCloudDbAccess(served);
    test::FolderTest::noAutomaticExport();
    for (const char* key : {"SIZE", "BARCODE"}) ASSERT_EQ(Use::save(key, true), "") << key;
    ASSERT_EQ(Count::saveSync("SIZE", 10), "");
    SizeGrid grid = test::must(SizeGridLDAO::create());
    grid.sizeGridId = "G2";
    grid.names = {"Two sizes"};
    grid.sizes[0] = "S";
    grid.sizes[1] = "M";
    ASSERT_EQ(SizeGridLDAO::justSaveSync(grid), "");
    for (const char* code : {"BOLT", "TEE"}) {
        Item made = test::must(ItemLDAO::create());
        made.itemId = code;
        made.names = {code == std::string("TEE") ? "Tee shirt" : "Bolt"};
        if (code == std::string("TEE")) made.sizeGridId = "G2";
        ASSERT_EQ(ItemLDAO::justSaveSync(made), "");
    }
    const Item tee = *test::must(ItemLDAO::getByItemIdSync("TEE"));

    // The list from the menu; Tab to its cards, Down to the tee shirt: its preview shows.
    test::openMenuEntryByKeys(pages(), "Items");
    if (HasFatalFailure()) return;
    GenListPage* items = nullptr;
    CardListView* cards = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        items = test::topTableOf(pages()) == "Item" ? listPage() : nullptr;
        GenListWidget* list = items && items->list() ? items->list()->list() : nullptr;
        cards = list ? list->cardView() : nullptr;
        return cards && cards->cardModel()->cardCount() == 2;
    }, 10000)) << test::topTableOf(pages()) << " " << (cards ? cards->cardModel()->cardCount() : -1) << " " << (items ? "list" : "no list");
    for (int i = 0; i < 30 && keysFocused() != cards; ++i) keysPress(Qt::Key_Tab);
    ASSERT_EQ(keysFocused(), cards);
    for (int i = 0; i < 2 && cards->cardModel()->cardAt(cards->currentIndex().row())->objectId != tee.id; ++i)
        keysPress(Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        ControlRenderer* code = items->preview() ? items->preview()->layoutWidget()->renderer("itemId") : nullptr;
        return code && code->control()->label == "TEE";
    }, 5000));

    // Tab into the preview, to the barcode tab; Space selects it.
    ASSERT_TRUE(tabToControl([](const GenControl& c) { return isIcon(c, "qr_code_scanner"); }));
    keysPress(Qt::Key_Space);
    const auto isEdit = [](const GenControl& c) {
        return c.controlType == GenControlType::button && c.label == "Edit barcodes";
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const GenControls& shown = items->model()->previewControls();
        return std::any_of(shown.begin(), shown.end(), [&](const GenControlPtr& c) { return c && isEdit(*c); });
    }, 5000));

    // "Edit barcodes" opens the item's barcode form.
    ASSERT_TRUE(tabToControl(isEdit));
    keysPress(Qt::Key_Space);
    const std::string small = "bc#0#TEE##S#0";
    const std::string medium = "bc#0#TEE##M#1";
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return test::topTableOf(pages()) == "ItemBarcode" && test::topFormField(pages(), medium);
    }, 5000)) << test::topTableOf(pages());

    // A barcode for each size, then Save.
    ASSERT_TRUE(tabToControl([&](const GenControl& c) { return c.fieldName == small; }));
    QTest::keyClicks(keysFocused(), "5400000000011");
    ASSERT_TRUE(tabToControl([&](const GenControl& c) { return c.fieldName == medium; }));
    QTest::keyClicks(keysFocused(), "5400000000028");
    ASSERT_TRUE(tabToControl([](const GenControl& c) { return c.fieldName == "btnSave"; }));
    keysPress(Qt::Key_Space);

    // Back on the list, whose preview lists both on its barcode tab.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listPage() == items; }, 10000)) << test::topTableOf(pages());
    std::vector<Barcode> stored;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        stored = test::must(BarcodeLDAO::getByItemIdSync("TEE"));
        return stored.size() == 2u;
    }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return tableHolds(items->model()->previewControls(), {"S", "5400000000011", "M", "5400000000028"});
    }, 5000));
}

}  // namespace item_preview_keys_test
}  // namespace neska

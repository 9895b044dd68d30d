#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/main_page.h"
#include "base/services/background_worker.h"
#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "base/services/timer_host.h"
#include "logic/business_logic/start_up/tasks_start_up.h"
#include "logic/services/login_service.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/lookup_code.h"
#include "model/om_client/item_order.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/menu_frame.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/shop_day_keys/settings_keys.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/base_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"

namespace neska {
namespace order_to_supplier_keys_test {

using test::must;
namespace keys = test::settings_keys;

constexpr const char* kReview = "process.OrderToSupplier";
constexpr const char* kParams = "process.OrderToSupplierParam";

// The orders to a supplier of a shop, by the keyboard in the program's window: the review from
// the process menu, its first computation started from the summary card, one more bolt added on
// its card, the supplier-order journal chosen, and the orders created.
class OrderToSupplierKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        test::prepareProgramStart();
        if (HasFatalFailure()) return;
        TasksStartUp::registerAll();
        TimerHost::install(std::make_shared<QtTimerHost>());
    }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        BackgroundWorker::waitAll();
        LoginService::logout();
        GenListForm::clearRegisteredAll();
        TimerHost::install(nullptr);
        // The program's own starter again, for the tests after this one in the process.
        if (programExports) UnitOfWork::setExportStarter(std::move(*programExports));
    }
    PageStack* pages() const { return window->pageStack(); }
    std::string topTable() const { return test::topTableOf(pages()); }

    // What the shop keeps: one warehouse, a supplier and its order journal, and two items of that
    // supplier below their minimum: bolts (1 of 5 in stock) and nuts (none of 3).
    void setUpShop() {
        for (const char* key : {"STOCK", "ORDER"}) ASSERT_EQ(Use::save(key, true), "") << key;
        LookupCode w1 = LookupCodeLDAO::create();
        w1.code = "W1";
        w1.valueAlphas[0] = "Main warehouse";
        ASSERT_EQ(LookupCodeLDAO("STOCK").save(w1), "");
        test::storeJournal("SOR", "SO");
        test::storeDocThirdParty("SUPA");
        for (const auto& [code, min] : std::map<std::string, double>{{"BOLT", 5}, {"NUT", 3}}) {
            Item it = must(ItemLDAO::create());
            it.itemId = code;
            it.names = {code == "BOLT" ? "Bolt M8" : "Nut M8"};
            it.stockMethod = 1;
            it.minStockQty = min;
            it.supplierThirdPartyId = "SUPA";
            it.purchasePrice = 0.5;
            ASSERT_EQ(ItemLDAO::justSaveSync(it), "");
        }
        Inventory stock;
        stock.itemId = "BOLT";
        stock.warehouseCode = "W1";
        stock.stockQty = 1;
        stock.sysUId = "uid-keys-stk-bolt";
        ASSERT_EQ(InventoryLDAO::justSaveSync(stock), "");
    }

    // The summary card above the review's cards.
    ControlRenderer* summaryCard() const {
        for (ControlRenderer* r : pages()->currentWidget()->findChildren<ControlRenderer*>())
            if (r->control() && r->control()->fieldName == "parameters" && r->isVisible()) return r;
        return nullptr;
    }
    // The summary card by Tab (or Shift+Tab from the cards), Return: the parameter screen.
    void openParameters() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == kReview && summaryCard(); }, 10000)) << topTable();
        ControlRenderer* card = summaryCard();
        for (int i = 0; i < 60 && !keys::inside(keys::focused(), card); ++i) keys::press(Qt::Key_Backtab);
        ASSERT_TRUE(keys::inside(keys::focused(), card)) << "focus on " << keys::focusName();
        keys::press(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return topTable() == kParams && test::topFormField(pages(), "btnFilters"); },
                                    10000))
            << topTable();
    }
    // A button of the parameter screen pressed, its run awaited: back on the review.
    void pressAndComeBack(const std::string& button) {
        const std::size_t depth = pages()->size();
        keys::pressButton(pages(), button);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->size() < depth && topTable() == kReview; }, 30000))
            << button << ": " << topTable() << " " << keys::shownTexts(pages());
    }
    CardListView* cards() const { return keys::cardList(pages()); }
    std::string buttonLabel(const std::string& name) const {
        ControlRenderer* r = test::topFormField(pages(), name);
        return r && r->control() ? r->control()->label : "(no " + name + ")";
    }
    static ItemOrder recordOf(const std::string& itemId) {
        for (ItemOrder& r : must(ItemOrderLDAO::getListSync()))
            if (r.itemId == itemId) return r;
        ADD_FAILURE() << "no ordering record of " << itemId;
        return ItemOrder(0, "", "", "");
    }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
    std::vector<std::string> exports;
    std::optional<std::function<void(const std::string&)>> programExports;
};

TEST_F(OrderToSupplierKeysTest, ReviewComputeAddOneOnACardAndCreateTheSupplierOrder) {
    test::chooseLocalOnlyFolder("shop", "SH");
    if (HasFatalFailure()) return;
    test::showProgramWindow(window);
    if (HasFatalFailure()) return;
    test::logInByKeys(*window, "first-Secret-1");
    if (HasFatalFailure()) return;
    setUpShop();
    if (HasFatalFailure()) return;
    // The process menu belongs to the full program: the folder is taken for a server's one, as
    // the item preview's keyboard test does, its exports noted instead of sent.
    CloudDbAccess served = *SessionService::apiParam().cloudDbAccess;
    served.dbType = "logistics";
    SessionService::setCloudDbAccess(served);
    test::FolderTest::noAutomaticExport();
    programExports = UnitOfWork::setExportStarter([this](const std::string& table) { exports.push_back(table); });
    MainMenuCache::drop();

    // Process, then its tile: the review, which asks for a first computation.
    test::openMenuEntryByKeys(pages(), "Process");
    if (HasFatalFailure()) return;
    keys::openTile(pages(), "Generate orders to suppliers");
    if (HasFatalFailure()) return;
    openParameters();
    if (HasFatalFailure()) return;
    EXPECT_EQ(buttonLabel("btnFilters"), "Save, recompute all items and review");
    EXPECT_TRUE(test::topFormField(pages(), "btnCreateOrders")->control()->isReadOnly);
    pressAndComeBack("btnFilters");
    if (HasFatalFailure()) return;

    // A card per item, in item order; on the bolts' card Right chooses its plus, Space presses it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards() && cards()->cardModel()->cardCount() == 2; }, 10000));
    const ItemOrder bolt = recordOf("BOLT");
    EXPECT_DOUBLE_EQ(bolt.orderQty, 4);
    EXPECT_DOUBLE_EQ(recordOf("NUT").orderQty, 3);
    // The page may draw its list again once the run's announcements arrive: it is looked up at
    // each step.
    ASSERT_TRUE(keys::tabUntil([&](QWidget* w) { return w && w == cards(); }, 40)) << "focus on " << keys::focusName();
    CardListView* list = cards();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->currentIndex().row() >= 0; }, 5000));
    for (int i = 0; i < 2 && list->cardModel()->cardAt(list->currentIndex().row())->objectId != bolt.id; ++i)
        keys::press(Qt::Key_Up);
    ASSERT_EQ(list->cardModel()->cardAt(list->currentIndex().row())->objectId, bolt.id);
    const std::string plus = "inc#" + std::to_string(bolt.id);
    keys::press(Qt::Key_Right);
    ASSERT_EQ(list->keyedControl(list->currentIndex().row())->fieldName, plus);
    keys::press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recordOf("BOLT").orderQty == 5; }, 5000)) << recordOf("BOLT").orderQty;
    EXPECT_DOUBLE_EQ(recordOf("NUT").orderQty, 3);

    // Back to the parameters: nothing changed, so Create is offered; the journal by its letter.
    openParameters();
    if (HasFatalFailure()) return;
    EXPECT_EQ(buttonLabel("btnFilters"), "Review items to order");
    EXPECT_EQ(buttonLabel("btnCreateOrders"), "Create orders");
    keys::chooseByLetter(pages(), "createToJournalId", 'S', "SOR");
    if (HasFatalFailure()) return;
    pressAndComeBack("btnCreateOrders");
    if (HasFatalFailure()) return;

    // One order to the supplier: five bolts and three nuts, at the purchase price.
    const std::vector<Doc> orders = must(DocListLDAO::getListFilter(
        0, {{"journalId", std::string("SOR")}, {"deleted", false}}, 0,
        std::vector<SqlSortProperty>{BaseLDAO::sqlSortAsc("id")}));
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].thirdPartyId, "SUPA");
    EXPECT_EQ(orders[0].journalType, "SO");
    std::vector<std::string> lines;
    for (const DocRow& r : must(DocRowLDAO::getListOfDoc(orders[0])))
        lines.push_back(r.itemId + " " + std::to_string(static_cast<int>(r.qty)) + " " + r.warehouseCode);
    EXPECT_EQ(lines, (std::vector<std::string>{"BOLT 5 W1", "NUT 3 W1"}));
    EXPECT_DOUBLE_EQ(must(DocRowLDAO::getListOfDoc(orders[0])).front().unitPrice, 0.5);
    EXPECT_EQ(exports, std::vector<std::string>{"dochead"}) << "one export after the orders";

    // The recompute after the orders counts them as supplier back orders: nothing left to order,
    // every item up to date, and the review shows it.
    for (const char* code : {"BOLT", "NUT"}) {
        SCOPED_TRACE(code);
        const ItemOrder after = recordOf(code);
        EXPECT_DOUBLE_EQ(after.supplierBOqty, code == std::string("BOLT") ? 5 : 3);
        EXPECT_DOUBLE_EQ(after.orderQty, 0);
        EXPECT_TRUE(must(ItemLDAO::getByItemIdSync(code))->isOrderComputed);
    }
    const std::int64_t boltNow = recordOf("BOLT").id;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        CardListView* shown = cards();
        if (!shown) return false;
        for (int row = 0; row < shown->cardModel()->cardCount(); ++row) {
            const GenCardPtr card = shown->cardModel()->cardAt(row);
            if (!card || card->objectId != boltNow) continue;
            for (const GenCardColumn& column : card->columns)
                for (const GenControlPtr& c : column.controls)
                    if (c->fieldName == "order#" + std::to_string(boltNow)) return c->label.empty();
        }
        return false;
    }, 10000)) << "the review does not show the bolts' new record";
}

}  // namespace order_to_supplier_keys_test
}  // namespace neska

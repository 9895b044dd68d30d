/*
 * Drives the program's window with simulated key presses through the partial delivery of a stored
 * order, then checks the saved records. The fixture starts each run in its own sandbox folder, and
 * setUpOrder writes the journals, item, stock, third party and order straight to the store once
 * the login is done. The test then tabs from control to control, changing 5 to 3 in the delivery
 * form before generating. Free helpers find the focused control and send keys, while idle() and
 * the timed waits let each page settle before the next key. The final checks read the store, not
 * the screen.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/main_page.h"
#include "logic/services/login_service.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {
namespace deliver_keys_test {

using test::must;

QWidget* deliverFocused() { return QApplication::focusWidget(); }

void deliverPress(Qt::Key key) {
    if (!deliverFocused()) return;
    // The focused widget is looked up at each press, since the previous key may have moved the
    // focus.
    QTest::keyClick(deliverFocused(), key);
    QApplication::processEvents();
}

GenControlPtr deliverFocusedControl() {
    // Keyboard focus can sit on an inner editor, so the walk climbs the parents until it meets the
    // ControlRenderer that holds it.
    for (QWidget* w = deliverFocused(); w; w = w->parentWidget())
        if (auto* r = qobject_cast<ControlRenderer*>(w)) return r->control();
    return nullptr;
}

// Tab until the focused control has that name; false after many presses.
[[nodiscard]] bool deliverTabTo(const std::string& fieldName) {
    // The name is checked before Tab is pressed, so a control that already has the focus costs no
    // key. The 120 presses bound the search when the focus cycles without meeting the name.
    for (int i = 0; i < 120; ++i) {
        const GenControlPtr c = deliverFocusedControl();
        if (c && c->fieldName == fieldName) return true;
        if (!deliverFocused()) return false;
        deliverPress(Qt::Key_Tab);
        QTest::qWait(10);
    }
    // The loop ends on a press, so the control reached by the 120th Tab still has to be checked.
    const GenControlPtr c = deliverFocusedControl();
    return c && c->fieldName == fieldName;
}

// An order of five boxes, delivered in part from its preview, by the keyboard, in the window.
class DeliverKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override { test::prepareProgramStart(); }
    void TearDown() override {
        // The window goes first, while the session and the registered forms it may use still
        // exist. The zero wait then lets pending events run before the logout.
        window.reset();
        QTest::qWait(0);
        LoginService::logout();
        GenListForm::clearRegisteredAll();
    }
    PageStack* pages() const { return window->pageStack(); }
    GenListPage* listPage() const { return qobject_cast<GenListPage*>(pages()->currentWidget()); }
    bool idle() const {
        // Keeps the event loop running for up to five seconds. The top host is fetched again at
        // each check because the page may change meanwhile, and having no host counts as not idle.
        return QTest::qWaitFor([&] { return pages()->topHost() && !pages()->topHost()->actions().busy(); }, 5000);
    }

    // What the shop keeps: orders and their deliveries, boxes in stock, one order of five.
    static Doc setUpOrder() {
        // Each tuple gives id, type, name and the journal whose orders it serves: "BL" points to
        // "OR", which is where the generated delivery is expected.
        for (const auto& [id, type, name, forOrders] :
             std::vector<std::tuple<std::string, std::string, std::string, std::string>>{
                 {"OR", "CO", "Orders", ""}, {"BL", "CD", "Deliveries", "OR"}}) {
            Journal j;
            j.journalId = id;
            j.type = type;
            j.name = name;
            j.names = {name};
            j.warehouseCode = "A";
            j.journalIdOrder = forOrders;
            j.sysUId = "uid-keys-jnl-" + id;
            // EXPECT is used because gtest's ASSERT macros need a function returning void, and
            // this one returns the order.
            EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
        }
        Item box;
        box.itemId = "BOX";
        box.names = {"Box"};
        box.stockMethod = 1;
        box.sysUId = "uid-keys-item-box";
        EXPECT_EQ(ItemLDAO::justSaveSync(box), "");
        Inventory stock;
        stock.itemId = "BOX";
        stock.warehouseCode = "A";
        // Ten in stock covers the five ordered.
        stock.stockQty = 10;
        stock.sysUId = "uid-keys-stk-box";
        EXPECT_EQ(InventoryLDAO::justSaveSync(stock), "");
        ThirdParty t;
        t.thirdPartyId = "C1";
        t.thirdPartyCode = "C1";
        t.name = "Garage Dupont";
        t.sysUId = "uid-keys-tp";
        EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        Doc order;
        order.docId = "KEYS-ORDER";
        order.sysUId = "uid-keys-order";
        order.journalId = "OR";
        order.journalType = "CO";
        order.number = 1;
        order.date = DateTime::local(2025, 3, 4, 10, 0);
        order.thirdPartyId = "C1";
        order.thirdPartyCode = "C1";
        order.thirdPartyName = "Garage Dupont";
        EXPECT_EQ(DocLDAO::justSaveSync(order), "");
        DocRow row;
        // Nothing above assigns order.id, so the order is saved before its row takes the id.
        row.doc_id = order.id;
        row.journalId = "OR";
        row.journalType = "CO";
        row.number = 1;
        row.date = order.date;
        row.rowOrder = 1;
        row.itemId = "BOX";
        row.name = "Box";
        row.qty = 5;
        row.unitPrice = 4;
        // This id returns in the test twice: as the end of the quantity field's name and as the
        // key that finds the delivery row.
        row.docRowId = "KEYS-ORDER-R1";
        row.sysUId = "uid-keys-row";
        EXPECT_EQ(DocRowLDAO::justSaveSync(row), "");
        return order;
    }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

TEST_F(DeliverKeysTest, FromTheOrdersPreviewDeliverAChangedQuantityAndGenerate) {
    test::chooseLocalOnlyFolder("orders", "OD");
    // A fatal failure inside a helper ends only that helper, so the test checks for it after each
    // one.
    if (HasFatalFailure()) return;
    test::showProgramWindow(window);
    if (HasFatalFailure()) return;
    test::logInByKeys(*window, "first-Secret-1");
    if (HasFatalFailure()) return;
    const Doc order = setUpOrder();
    if (HasFatalFailure()) return;

    // The document list from the menu, with the order's preview beside it.
    test::openMenuEntryByKeys(pages(), Use::isLightVersion() ? "Invoices & credit notes" : "Sales, purchases, stock ...");
    if (HasFatalFailure()) return;
    // Set again at each poll; once the wait succeeds it is the page whose preview has the button,
    // hence not null.
    GenListPage* docs = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        docs = listPage();
        ControlsToWidget* preview = docs ? docs->preview() : nullptr;
        return preview && preview->layoutWidget() && preview->layoutWidget()->renderer("btnTransform");
    }, 10000)) << test::topTableOf(pages());
    CardListView* cards = docs->list()->list()->cardView();
    // At most 40 Tabs lead to the card list, from which the search for the preview's button
    // starts.
    for (int i = 0; i < 40 && deliverFocused() != cards; ++i) deliverPress(Qt::Key_Tab);
    ASSERT_EQ(deliverFocused(), cards);

    // Deliver: the order's delivery form proposes the five boxes.
    ASSERT_TRUE(deliverTabTo("btnTransform"));
    deliverPress(Qt::Key_Space);
    // A box has no unit: two decimals.
    const std::string quantity = "fqty-KEYS-ORDER-R1";
    // The form can be on top before its quantity field exists, so both are awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return test::topTableOf(pages()) == GenListForms::docDeliver && test::topFormField(pages(), quantity);
    }, 10000)) << test::topTableOf(pages());
    ASSERT_TRUE(idle());
    EXPECT_EQ(test::topFormField(pages(), quantity)->control()->value.toText(), "5.00");

    // Three of them, then Generate delivery.
    ASSERT_TRUE(deliverTabTo(quantity));
    // Selecting all makes the typed 3 replace "5.00" instead of being added to it.
    QTest::keyClick(deliverFocused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(deliverFocused(), "3");
    // Tab leaves the field, and the idle wait lets any action this starts finish before the button
    // is sought.
    deliverPress(Qt::Key_Tab);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(deliverTabTo("genDelivery"));
    deliverPress(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::topTableOf(pages()) != GenListForms::docDeliver; }, 10000))
        << GenListForm::getRegistered(GenListForms::docDeliver)->lastError;

    // The delivery of three boxes, linked to the order row, which counts them as delivered.
    std::vector<DocRow> orderRows;
    // Polled because leaving the form does not prove that the order row is updated. The last rows
    // read stay in orderRows for the status check at the end.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        orderRows = must(DocRowLDAO::getListOfDoc(order));
        return orderRows.size() == 1u && orderRows[0].dlv == 3;
    }, 10000));
    // Exactly one row must refer to the order row; two would mean the delivery was generated
    // twice.
    const std::vector<DocRow> made = must(DocRowLDAO::getByDocRowId2Sync("KEYS-ORDER-R1"));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].qty, 3);
    EXPECT_EQ(made[0].itemId, "BOX");
    const Doc delivery = *must(DocLDAO::getSync(made[0].doc_id));
    EXPECT_EQ(delivery.journalId, "BL");
    EXPECT_EQ(delivery.journalType, "CD");
    const Doc after = *must(DocLDAO::getSync(order.id));
    // Three of five delivered leaves two, so the order has to stay open.
    EXPECT_EQ(after.isClosed, 0);
    EXPECT_EQ(after.status, "PD");
    EXPECT_EQ(orderRows[0].status, "");
}

}  // namespace deliver_keys_test
}  // namespace neska

/*
 * Prepares four pictures of the item preview beside the item list, three for the tabs of a cloud
 * folder and one for a local-only folder. The opener fills the demo folder with one polo shirt and
 * its stock and document rows, sets the folder kind, the preview's static switches and a fixed
 * clock, and only then builds the window. The records refer to each other by plain codes such as
 * POLO-01, NAVY, SML and MAIN, so a code changed in one helper has to change in the others too.
 */
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/color.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/size_grid.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/ui_gen/gen_item/item_preview.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/color_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"

namespace neska {
namespace item_preview_states {

void ipvMust(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// The code is written twice, as the record's code and as its first text value, with the name as
// the second. The availability flag is the second boolean; the first stays false for both
// warehouses.
void ipvWarehouse(const char* code, const char* name, bool notAvailable) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    c.valueAlphas[0] = code;
    c.valueAlphas[1] = name;
    c.valueBooleans = {false, notAvailable};
    ipvMust(LookupCodeLDAO("STOCK").save(c), "a warehouse");
}

// The quantities go by position in the size grid, so {2, 5, 4} means 2 of S, 5 of M and 4 of L,
// with a total of 11.
void ipvStock(const char* color, const char* warehouse, std::vector<double> qtys) {
    Inventory i;
    i.itemId = "POLO-01";
    i.colorId = color;
    i.warehouseCode = warehouse;
    // The total is summed before the vector is moved into the record, since the moved-from vector
    // could no longer be relied on for the sum.
    for (double q : qtys) i.stockQty += q;
    i.stockQtys = std::move(qtys);
    ipvMust(InventoryLDAO::justSaveSync(i), "a stock record");
}

// One document row in short form, filled as an aggregate in member order. The two defaults let a
// row leave out its status and its warehouse; a row that needs another warehouse must also give a
// status, as that comes first.
struct IpvRow {
    const char* journal;
    std::int64_t number;
    const char* color;
    std::vector<double> qtys;
    double dlv;
    double price;
    DateTime date;
    const char* status = "";
    const char* warehouse = "MAIN";
};

// The total quantity and both amounts are derived from the sizes, so a row cannot contradict
// itself. For order 104 the sizes 0, 2 and 2 give 4 pieces, an amount of 4 x 24.90 = 99.60 and
// 99.60 x 1.21 = 120.516 with VAT. The journal code serves as the journal type as well.
void ipvRow(const IpvRow& r) {
    Result<DocRow> made = DocRowLDAO::create();
    ipvMust(made.ok() ? "" : made.error(), "a document row");
    DocRow row = made.value();
    row.itemId = "POLO-01";
    row.journalId = r.journal;
    row.journalType = r.journal;
    row.number = r.number;
    row.colorId = r.color;
    row.qtys = r.qtys;
    for (double q : r.qtys) row.qty += q;
    row.dlv = r.dlv;
    row.amount = row.qty * r.price;
    row.amountVatIncluded = row.amount * 1.21;
    row.date = r.date;
    row.status = r.status;
    row.warehouseCode = r.warehouse;
    ipvMust(DocRowLDAO::justSaveSync(row), "a document row");
}

// A polo shirt in two colours and three sizes, kept in stock in two warehouses (the repair one
// not available), with open orders of customers and to a supplier and some history.
void ipvStore() {
    ipvMust(Count::saveSync("SIZE", 10), "the size count");
    // The key doubles as the text of the error, so a failed option is named in the exception.
    for (const char* key : {"STOCK", "ORDER", "SIZE", "COLOR", "ART_SALE_PRICE"}) ipvMust(Use::saveSync(key, true), key);
    for (const char* key : {"ART_FINAL_PRICE", "BARCODE", "ARTPART", "ACCOUNT", "TAX", "INTRASTAT", "TARIF"})
        ipvMust(Use::saveSync(key, false), key);
    ipvWarehouse("MAIN", "Main warehouse", false);
    ipvWarehouse("REPAIR", "Repairs", true);

    Result<SizeGrid> grid = SizeGridLDAO::create();
    ipvMust(grid.ok() ? "" : grid.error(), "the size grid");
    SizeGrid g = grid.value();
    g.sizeGridId = "SML";
    g.names = {"S to L"};
    // The sizes end at the first empty name.
    g.sizes = {"S", "M", "L", "", "XXL"};
    ipvMust(SizeGridLDAO::justSaveSync(g), "the size grid");
    // The size grid and the colours are stored under the ids that the item refers to further down:
    // SML, BASIC, NAVY and WHITE.
    for (const auto& [id, name, rgb] : {std::tuple{"NAVY", "Navy", 0x1F2A44}, std::tuple{"WHITE", "White", 0xFFFFFF}}) {
        Result<Color> c = ColorLDAO::create();
        ipvMust(c.ok() ? "" : c.error(), "a colour");
        Color color = c.value();
        color.colorGridId = "BASIC";
        color.colorId = id;
        // The new colour may come without a name slot, and writing names[0] needs one.
        if (color.names.empty()) color.names.resize(1);
        color.names[0] = name;
        color.rgb = rgb;
        ipvMust(ColorLDAO::justSaveSync(color), "a colour");
    }
    Result<Item> made = ItemLDAO::create();
    ipvMust(made.ok() ? "" : made.error(), "the item");
    Item polo = made.value();
    polo.itemId = "POLO-01";
    polo.names = {"Polo shirt pique"};
    polo.salePrice = 24.90;
    polo.sizeGridId = "SML";
    polo.colorGridId = "BASIC";
    // Repeats the two colour records as id, name and colour number, one per line. The number is
    // the rgb value in decimal: 0x1F2A44 is 2042436 and 0xFFFFFF is 16777215, so a changed colour
    // above needs its number changed here.
    polo.colorList = "NAVY-Navy-2042436\r\nWHITE-White-16777215";
    polo.stockMethod = 1;
    ipvMust(ItemLDAO::justSaveSync(polo), "the item");

    // The main warehouse holds 11 navy and 6 white shirts, and the repair warehouse one more navy
    // M, which lies in the warehouse marked as not available.
    ipvStock("NAVY", "MAIN", {2, 5, 4});
    ipvStock("WHITE", "MAIN", {0, 3, 3});
    ipvStock("NAVY", "REPAIR", {0, 1, 0});

    const auto day = [](int month, int d) { return DateTime::local(2026, month, d, 10, 0, 0); };
    // The first three rows have an empty status and a dlv below their quantity, such as 1 of 4 for
    // order 104. The last three have status C and a dlv equal to it, such as 12 of 12 for order
    // 27. They are not stored in date order, so the history tab's newest-first order does not
    // simply follow the order of saving.
    for (const IpvRow& r : {
             IpvRow{"CO", 104, "NAVY", {0, 2, 2}, 1, 24.90, day(11, 28)},
             IpvRow{"CO", 109, "WHITE", {1, 1, 0}, 0, 24.90, day(12, 3)},
             IpvRow{"SO", 31, "NAVY", {4, 4, 2}, 0, 11.20, day(11, 30)},
             IpvRow{"SO", 27, "WHITE", {0, 6, 6}, 12, 11.20, day(10, 12), "C"},
             IpvRow{"INV", 2211, "NAVY", {0, 1, 1}, 2, 24.90, day(12, 1), "C"},
             IpvRow{"INV", 2188, "WHITE", {0, 0, 1}, 1, 24.90, day(11, 14), "C"},
         })
        ipvRow(r);
}

// The folder kind the preview's variants follow; the database stays the same.
void ipvFolderKind(const char* dbType) {
    // Changes a copy of the session's folder access and hands it back, so a folder must be open
    // already; otherwise there is no access to change and it throws.
    std::optional<CloudDbAccess> access = SessionService::apiParam().cloudDbAccess;
    if (!access) throw std::runtime_error("no folder access");
    access->dbType = dbType;
    SessionService::setCloudDbAccess(*access);
    // Nothing is exported while the pictures are made.
    ipvMust(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(int64_t{1})), "no export");
}

// The item list, wide enough for the preview of its first card on that tab; localOnly keeps the
// folder local-only, which shows no tabs.
std::function<std::unique_ptr<QWidget>()> ipvOpen(ItemPreviewPage tab, bool localOnly) {
    // Both arguments are captured by value, as the function runs after ipvOpen has returned. The
    // order inside matters: the folder comes first because the rest writes to it or reads its
    // access, and the window last because it is built on what was prepared.
    return [tab, localOnly]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        ipvStore();
        ipvMust(CurrencyLDAO::init(), "the currencies");
        if (!localOnly) ipvFolderKind("logistics");
        // These two are static and outlive a single picture, so both are set on each opening;
        // otherwise a value left by another state would show up here.
        UiGenItemPreview::itemPreviewPage = tab;
        UiGenItemPreview::showItemPicture = false;
        // The preview's time line reads 0 ms.
        LogService::setSteadyClockForTest([] { return int64_t{0}; });
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1600, 1000);
        GenListArguments args;
        args.tableName = GenListForms::item;
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

// Waits for one card, the number of items that ipvStore saves.
std::string ipvShown(QWidget& w) { return waitForShownCards(w, 1, true); }

}  // namespace item_preview_states

// The three tab states share the same data and differ only in the tab they open on. The local-only
// state passes the stock tab too, although that folder shows no tabs.
std::vector<ScreenState> itemPreviewStates() {
    using namespace item_preview_states;
    return {
        {"item-preview-stock", "the preview of a polo shirt in two colours and three sizes: the stock overview "
                               "above the tab bar, the stock tab per colour, size and warehouse",
         ipvOpen(ItemPreviewPage::stock, false), ipvShown},
        {"item-preview-history", "the same preview on the history tab: every row by colour, newest first, with a "
                                 "column per size",
         ipvOpen(ItemPreviewPage::history, false), ipvShown},
        {"item-preview-back-orders", "the same preview on the order tab: the open customer orders, then the open "
                                     "supplier orders",
         ipvOpen(ItemPreviewPage::order, false), ipvShown},
        {"item-preview-local-only", "the preview in a local-only folder: no tabs, no time line",
         ipvOpen(ItemPreviewPage::stock, true), ipvShown},
    };
}

}  // namespace neska

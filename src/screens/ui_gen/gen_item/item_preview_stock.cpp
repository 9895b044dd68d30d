// The quantity views of the item preview: the stock overview above the tabs, the stock detail and
// the open orders of customers and to suppliers.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/result.h"
#include "logic/services/use.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/services/maps.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/gen_item/item_preview.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_codes/warehouse_ldao.h"

namespace neska {

namespace {

constexpr ArgbColor kStockBlue = 0xFF1967D2;
constexpr ArgbColor kStockWhite = 0xFFFFFFFF;

// Takes the controls by value and moves each pointer over, so a freshly built list can be passed
// straight in.
void stockAppend(GenControls& list, GenControls more) {
    for (GenControlPtr& c : more) list.push_back(std::move(c));
}

// The message lands in the same list as the view, so controls added before the failure stay and
// the error follows them. It returns void, which lets the void callers write it as their return
// statement.
void stockError(GenControls& list, const std::string& error) { stockAppend(list, UiTools::genFormError(error)); }

// The map's keys are text, so the number is turned into text once and compared with each key in
// turn. A method the map does not hold still gets a label, the "not defined" one.
std::string stockMethodLabel(std::int64_t method) {
    const std::string code = std::to_string(method);
    for (const auto& [key, label] : Maps::stockTypes())
        if (key == code) return label;
    return TS::l("490^Stock management not defined");
}

}  // namespace

// Method 2 means no quantities here, the same test addStockOverview makes before it reads any
// stock. addBackOrderView uses the answer to decide on its warehouse column.
bool UiGenItemPreview::isStockManaged(const Item& item) { return Use::get("STOCK") && item.stockMethod != 2; }

std::string UiGenItemPreview::overviewQuantity(double value) {
    // A whole number still shows its fraction: 12 is "12.0".
    std::string text = NumericTools::formatShortest(value);
    // Text with a point is left alone, and so is text with an exponent or the capitals N or I,
    // where a trailing ".0" would spoil the number: "1e+20" must not become "1e+20.0".
    if (text.find_first_of(".eNI") == std::string::npos) text += ".0";
    // Pads on the left to eight characters: "12.0" gets four spaces in front. Longer text is kept
    // whole, and the size test also keeps the unsigned subtraction from wrapping round.
    if (text.size() < 8) text.insert(0, 8 - text.size(), ' ');
    return text;
}

// Puts the stock method's label first, then the quantity sheet if there is something to show. The
// reads run one after another, and the first that fails ends the method with its error below the
// label.
void UiGenItemPreview::addStockOverview(GenControls& list, const Item& item, const std::string& colorId) {
    if (!Use::get("STOCK")) return;
    stockAppend(list, iconText("warehouse", stockMethodLabel(item.stockMethod)));
    if (item.stockMethod == 2) return;

    // Two warehouse lists give two totals for the same item and colour: one over the warehouses in
    // inventory, one over those whose stock counts as available.
    Result<std::vector<std::string>> inInventory = WarehouseLDAO::getListInInventory();
    if (!inInventory.ok()) return stockError(list, inInventory.error());
    Result<std::vector<std::string>> available = WarehouseLDAO::getListAvailable();
    if (!available.ok()) return stockError(list, available.error());
    Result<double> inventoryQty = InventoryLDAO::itemStock(item.itemId, colorId, inInventory.value());
    if (!inventoryQty.ok()) return stockError(list, inventoryQty.error());
    Result<double> availableQty = InventoryLDAO::itemStock(item.itemId, colorId, available.value());
    if (!availableQty.ok()) return stockError(list, availableQty.error());
    // Both kinds of orders in one read: an item may have a long history.
    Result<std::map<std::string, double>> open =
        DocRowLDAO::getItemTotalQtyBackOrdersByTypeSync(item.itemId, {"CO", "SO"}, colorId);
    if (!open.ok()) return stockError(list, open.error());
    // A type without open orders may have no entry in the map, and at() would throw on it, so a
    // missing entry counts as 0.
    const double customer = open->contains("CO") ? open->at("CO") : 0.0;
    const double supplier = open->contains("SO") ? open->at("SO") : 0.0;
    // Starts from the available quantity, not the inventory one: 10 available, 4 ordered by
    // customers and 6 from suppliers give 12. It can go below zero: 3 available with 5 ordered
    // gives -2.
    const double future = availableQty.value() - customer + supplier;
    // With nothing in stock and nothing on order the sheet is left out, and only the method label
    // remains.
    if (inventoryQty.value() == 0 && availableQty.value() == 0 && customer == 0 && supplier == 0 && future == 0)
        return;

    Rows rows{{TS::l("491^Stock overview"), TS::l("492^Quantity")}};
    // The inventory row appears only when it differs from the available quantity, as it would
    // otherwise repeat the next row.
    if (inventoryQty.value() != availableQty.value())
        rows.push_back({TS::l("424^Inventory"), overviewQuantity(inventoryQty.value())});
    rows.push_back({TS::l("493^Available"), overviewQuantity(availableQty.value())});
    rows.push_back({TS::l("494^- customer orders"), overviewQuantity(customer)});
    rows.push_back({TS::l("495^+ supplier orders"), overviewQuantity(supplier)});
    rows.push_back({TS::l("496^Future"), overviewQuantity(future)});
    UiTools::SheetArgs args;
    args.countTitle = 1;
    args.icon = "warehouse";
    args.color = kStockWhite;
    args.isLeftAligned = {true, false};
    stockAppend(list, UiTools::arrayToNeskaSheet(rows, args));
}

void UiGenItemPreview::addStockDetail(GenControls& list, const Item& item) {
    Result<Rows> rows = InventoryLDAO::getItemStock(item);
    if (!rows.ok()) return stockError(list, rows.error());
    // The first row's width sets the number of alignment flags below, and back() needs at least
    // one flag, so an empty first row has to stop here.
    if (rows->empty() || rows->front().empty()) return;
    UiTools::SheetArgs args;
    args.countTitle = 1;
    args.isLeftAligned = std::vector<bool>(rows->front().size(), true);
    args.isLeftAligned.back() = false;
    stockAppend(list, UiTools::arrayToNeskaSheet(rows.value(), args));
}

void UiGenItemPreview::addBackOrderView(GenControls& list, const Item& item, const std::string& journalType,
                                        const std::string& colorId) {
    Result<std::vector<DocRow>> rows = DocRowLDAO::getItemBackOrdersSync(item.itemId, journalType, colorId);
    if (!rows.ok()) return stockError(list, rows.error());
    if (rows->empty()) return;
    // Any journal type other than "CO" gets the supplier icon and heading.
    const bool customer = journalType == "CO";
    stockAppend(list, iconText(customer ? "output" : "input",
                               TS::l(customer ? "497^Customer orders" : "498^Supplier orders"), kStockBlue,
                               TextStyle{.color = 0xFF000000, .fontSize = 13, .fontWeight = 700}));

    const bool color = ItemLDAO::isColor(item);
    const bool warehouse = isStockManaged(item);
    std::vector<std::string> titles;
    std::vector<SheetColumnType> types;
    // Adds title and type together, so the two lists stay the same length and in the same order.
    auto column = [&](const char* title, SheetColumnType type) {
        titles.push_back(TS::l(title));
        types.push_back(type);
    };
    // The colour and warehouse columns are optional, so the sheet has four to six columns. The row
    // loop below must test the same two flags and push its cells in this same order, or values end
    // up under the wrong title.
    if (color) column("283^Color", SheetColumnType::String);
    column("499^Doc", SheetColumnType::String);
    column("500^BO", SheetColumnType::Int);
    column("501^Vat excl.", SheetColumnType::Double);
    column("502^Vat incl.", SheetColumnType::Double);
    if (warehouse) column("353^Warehouse", SheetColumnType::String);
    Result<NeskaSheet> made = NeskaSheet::create(
        {.titles = std::move(titles), .types = std::move(types), .titleTextStyle = SheetTextStyle{.fontSize = 11}});
    if (!made.ok()) return stockError(list, made.error());
    auto sheet = std::make_shared<NeskaSheet>(std::move(made).value());
    for (const DocRow& row : rows.value()) {
        SheetRow cells;
        if (color) cells.push_back(row.colorId);
        cells.push_back(row.journalId + " " + std::to_string(row.number));
        // More delivered than ordered shows as a negative quantity.
        cells.push_back(std::to_string(NumericTools::toInt(row.qty - row.dlv)));
        cells.push_back(NumericTools::formatFixed(row.amount, 2));
        cells.push_back(NumericTools::formatFixed(row.amountVatIncluded, 2));
        if (warehouse) cells.push_back(row.warehouseCode);
        // A row the sheet refuses ends the view with the error under the heading; the viewer is
        // added only after the loop, so a half-filled table is not shown.
        if (std::string e = sheet->addData(std::move(cells)); !e.empty()) return stockError(list, e);
    }
    sheet->computeColumnsPixelWidths();
    list.push_back(GenControl::neskaSheetViewer(sheet, ""));
}

}  // namespace neska

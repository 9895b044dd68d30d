/*
 * Works out how much of each item to order from suppliers so that stock reaches its minimum or
 * maximum, and stores the result as ordering records. A run enters through _isolate or
 * computeOrderToSupplier, selects items and handles them in transactions through recomputeItem,
 * which has computeItem build the records, saves them and then sets the item's flag. Quantities
 * are derived only once minimums, open back orders and stock have all been collected. Helpers in
 * the anonymous namespace mostly report failure by throwing; the public methods turn that into a
 * Result, an error text or a process status. The optional sheet is built from the stored records
 * at the end.
 */
#include "logic/business_logic/menu_process/order_to_supplier.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <any>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/stack_trace.h"
#include "base/tools/string_tools.h"
#include "logic/business_logic/menu_process/order_to_supplier_lock.h"
#include "logic/services/use.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item_min_stock.h"
#include "model/sheet/neska_sheet.h"
#include "store/dao_client/base_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_min_stock_ldao.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/services/lock_waits.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

constexpr const char* kLogPrefix = "ProcessOrderToSupplier: ";
constexpr const char* kNoWarehouse = "??";
constexpr const char* kSumWarehouse = "∑";

// Guards the function held by batchHook(): both the setter and the caller take this mutex, so the
// hook can be replaced from one thread while a run on another is about to call it.
std::mutex hookMutex;
std::function<void(int64_t)>& batchHook() {
    static std::function<void(int64_t)> hook;
    return hook;
}

// Copies the hook under the mutex and calls the copy after releasing it. The mutex is not
// recursive, so a hook that itself called setBatchHookForTest would deadlock if it ran with the
// lock held.
void callBatchHook(int64_t done) {
    std::function<void(int64_t)> hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = batchHook();
    }
    if (hook) hook(done);
}

// Bridges the two error styles: the store calls return a Result, while the helpers here throw, so
// that one catch in computeItem or computeOrderToSupplier covers a whole chain of calls.
template <typename T>
T orThrow(Result<T> r) {
    if (!r.ok()) throw std::runtime_error(r.error());
    return std::move(r).value();
}

// The same bridge for calls that report by text, where an empty string means success.
void orThrow(const std::string& e) {
    if (!e.empty()) throw std::runtime_error(e);
}

bool contains(const std::vector<std::string>& list, const std::string& code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

// Extended with zeros to at least n entries.
void extend(std::vector<double>& list, size_t n) {
    if (list.size() < n) list.resize(n, 0.0);
}

// Reads past the end count as 0, so the per-size lists may have different lengths and need not be
// padded before they are compared.
double at(const std::vector<double>& list, size_t i) { return i < list.size() ? list[i] : 0.0; }

// A warehouse takes part in the back orders unless the settings keep it out ("∑" takes part).
bool inBackOrders(const std::string& warehouse, const SettingsOrders& settings) {
    return warehouse.empty() || !contains(settings.warehousesNotInBackOrders, warehouse);
}

// The records of one item while they are collected.
class ItemRecords {
public:
    // Keeps references to the item and the settings, so both must outlive this object. A negative
    // size count is treated as 0.
    ItemRecords(const Item& item, int64_t sizeCount, const SettingsOrders& settings)
        : item_(item), n_(static_cast<size_t>(std::max<int64_t>(0, sizeCount))), settings_(settings) {}

    // Decides between the two ways of counting used throughout: one quantity per record, or one
    // per size with the record's plain quantity as the total. An item whose grid has no sizes is
    // handled as one without sizes.
    bool hasSizes() const { return !item_.sizeGridId.empty() && n_ > 0; }
    size_t sizeCount() const { return n_; }

    // The record of a source line: its warehouse decided by the settings, the warnings noted.
    ItemOrder& recordFor(const std::string& colorId, const std::string& givenWarehouse, int64_t base) {
        std::string warehouse;
        int64_t warning = 0;
        if (!settings_.hasSeveralWarehouses) {
            warehouse = settings_.defaultWarehouse;
        } else if (settings_.isBackOrderByWarehouse) {
            warehouse = givenWarehouse.empty() ? kNoWarehouse : givenWarehouse;
            if (givenWarehouse.empty()) warning = base + 1;
        } else {
            warehouse = givenWarehouse;
            if (base == 200 && !givenWarehouse.empty()) warning = 202;
        }
        // The reference returned points into a vector that the next recordFor may reallocate.
        // Callers use it only until their next call and must not hold two records at once.
        ItemOrder& record = find(colorId, warehouse);
        addError(record, warning);
        // The item's own minimum and maximum are single figures that cannot be split over sizes,
        // so an item with a size grid gets the warning for sizes without quantities per size.
        if (base == 100 && !item_.sizeGridId.empty()) addError(record, 103);
        // Only an item that has a colour list can lack a colour: a customer back order line
        // without one gives 304, and the line still counts, on the record of the empty colour.
        if (item_.colorList && !item_.colorList->empty() && colorId.empty()) addError(record, base + 4);
        return record;
    }

    std::vector<ItemOrder>& list() { return records_; }

    ItemOrder make(const std::string& colorId, const std::string& warehouse) const {
        ItemOrder record(item_.id, item_.itemId, colorId, warehouse);
        record.supplierThirdPartyId = item_.supplierThirdPartyId;
        record.analyticsIds = item_.analyticsIds;
        record.familyCode = item_.familyCode;
        record.sizeGridId = item_.sizeGridId;
        return record;
    }

private:
    // Each code is kept once per record, so ten stock lines with the same defect give one warning.
    // Code 0 stands for no warning and is dropped.
    static void addError(ItemOrder& record, int64_t code) {
        if (code != 0 && std::find(record.errors.begin(), record.errors.end(), code) == record.errors.end())
            record.errors.push_back(code);
    }

    // Colour and warehouse together identify a record, which is how lines from different sources
    // meet on the same one. The record is created at its first line, so a combination that no
    // source mentions has none.
    ItemOrder& find(const std::string& colorId, const std::string& warehouse) {
        for (ItemOrder& r : records_)
            if (r.colorId == colorId && r.warehouseCode == warehouse) return r;
        records_.push_back(make(colorId, warehouse));
        return records_.back();
    }

    const Item& item_;
    size_t n_;
    const SettingsOrders& settings_;
    std::vector<ItemOrder> records_;
};

SqlFilterMap sourceFilter(const Item& item, const ProcessOrderToSupplierParameters& p) {
    // Shared by the minimum stock and the inventory, so both are restricted to the same
    // warehouses. An empty computeWarehouseCodes means no restriction.
    SqlFilterMap filters{{"itemId", item.itemId}, {"deleted", false}};
    if (!p.computeWarehouseCodes.empty()) filters.set("warehouseCode", p.computeWarehouseCodes);
    return filters;
}

void addMinStock(ItemRecords& records, const Item& item, const ProcessOrderToSupplierParameters& p) {
    // The item's own minimum belongs to no warehouse, so it is left out when the computation is
    // restricted to certain warehouses.
    if ((item.minStockQty > 0 || item.maxStockQty > 0) && p.computeWarehouseCodes.empty()) {
        ItemOrder& r = records.recordFor("", "", 100);
        r.stockMin = item.minStockQty;
        r.stockMax = item.maxStockQty;
    }
    const size_t n = records.sizeCount();
    for (const ItemMinStock& m : orThrow(ItemMinStockLDAO::getListFilter(0, sourceFilter(item, p)))) {
        ItemOrder& r = records.recordFor(m.colorId, m.warehouseCode, 200);
        if (!records.hasSizes()) {
            // Assigned, not added: where this line lands on the record that already holds the
            // item's own minimum, it takes its place. With a single warehouse whose default code
            // is empty, an item minimum of 5 followed by a line with 8 leaves 8, not 13.
            r.stockMin = m.minQty;
            r.stockMax = m.maxQty;
            continue;
        }
        extend(r.stockMins, n);
        extend(r.stockMaxs, n);
        // Reset before the sizes are totalled, so that the item's own minimum, if it was put on
        // this same record, does not get added to the per-size figures.
        r.stockMin = 0;
        r.stockMax = 0;
        for (size_t i = 0; i < n && i < m.minQtys.size(); ++i) {
            r.stockMins[i] = m.minQtys[i];
            r.stockMaxs[i] = at(m.maxQtys, i);
            r.stockMin += r.stockMins[i];
            r.stockMax += r.stockMaxs[i];
        }
    }
}

void addBackOrders(ItemRecords& records, const Item& item, const ProcessOrderToSupplierParameters& p,
                   const std::string& journalType) {
    // "CO" fills the customer quantities and "SO" the supplier ones. The journal restriction is
    // applied to customer orders only; supplier back orders are read with an empty journal list.
    const bool customer = journalType == "CO";
    const std::vector<std::string> journals = customer ? p.computeCustomerOrderJournalIds : std::vector<std::string>{};
    const size_t n = records.sizeCount();
    for (const DocRow& row : orThrow(
             DocRowLDAO::getItemBackOrdersSync(item.itemId, journalType, "", journals, p.computeWarehouseCodes))) {
        ItemOrder& r = records.recordFor(row.colorId, row.warehouseCode, customer ? 300 : 400);
        double& total = customer ? r.customerBOqty : r.supplierBOqty;
        std::vector<double>& sizes = customer ? r.customerBOqtys : r.supplierBOqtys;
        if (!records.hasSizes()) {
            // A line delivered beyond its quantity counts as 0 and does not reduce the others: 10
            // ordered with 12 delivered leaves 0 open, not -2.
            total += std::max(0.0, row.qty - row.dlv);
            continue;
        }
        extend(sizes, n);
        // A size counts only where the line has both an ordered and a delivered figure for it, and
        // sizes beyond the grid are ignored. The floor at 0 applies size by size, so an excess in
        // one size does not hide an open quantity in another.
        for (size_t i = 0; i < n && i < row.qtys.size() && i < row.dlvs.size(); ++i) {
            const double open = std::max(0.0, row.qtys[i] - row.dlvs[i]);
            sizes[i] += open;
            total += open;
        }
    }
}

void addInventory(ItemRecords& records, const Item& item, const ProcessOrderToSupplierParameters& p,
                  const SettingsOrders& settings) {
    const size_t n = records.sizeCount();
    for (const Inventory& stock : orThrow(InventoryLDAO::getListFilter(0, sourceFilter(item, p)))) {
        ItemOrder& r = records.recordFor(stock.colorId, stock.warehouseCode, 500);
        // The stock of a warehouse not for sale stays out of the order, also where a single sale
        // warehouse takes every source.
        const bool notAvailable = contains(settings.warehousesNotAvailableForSales, r.warehouseCode) ||
                                  contains(settings.warehousesNotAvailableForSales, stock.warehouseCode);
        // Stock not available for sale is kept on the record for information, but computeOne does
        // not read it, so it never lowers the quantity to order.
        double& total = notAvailable ? r.stockNotAvailableQty : r.stockAvailableQty;
        std::vector<double>& sizes = notAvailable ? r.stockNotAvailableQtys : r.stockAvailableQtys;
        if (!records.hasSizes()) {
            total += stock.stockQty;
            continue;
        }
        for (size_t i = 0; i < n && i < stock.stockQtys.size(); ++i) {
            // The list grows only as far as the stock line reaches; computeOne reads it through
            // at(), which takes the missing sizes as 0.
            extend(sizes, i + 1);
            sizes[i] += stock.stockQtys[i];
            total += stock.stockQtys[i];
        }
    }
}

void computeOne(ItemOrder& r, bool hasSizes, size_t n, const SettingsOrders& settings) {
    // Marks the record as one on which the order is decided, even when the quantity ends up at 0.
    // fillSheet uses it to restrict the sheet, so such records stay listed without a shortfall.
    r.isRowToOrder = true;
    const bool backOrders = inBackOrders(r.warehouseCode, settings);
    if (!hasSizes) {
        double future = r.stockAvailableQty;
        if (backOrders) future += r.supplierBOqty - r.customerBOqty;
        r.stockFutureQty = future;
        // The target is the larger of minimum and maximum, so the order fills up to the maximum
        // when one is set and to the minimum otherwise. With 4 available, 3 coming from suppliers,
        // 5 owed to customers, a minimum of 6 and a maximum of 10, the future stock is 4 + 3 - 5 =
        // 2 and the order is 8.
        const double shortfall = std::max(r.stockMin, r.stockMax) - future;
        if (shortfall > ProcessOrderToSupplier::kShortfallTolerance) {
            r.toOrderQty = shortfall;
            r.orderQty = shortfall;
        }
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        double future = at(r.stockAvailableQtys, i);
        if (backOrders) future += at(r.supplierBOqtys, i) - at(r.customerBOqtys, i);
        const double shortfall = std::max(at(r.stockMins, i), at(r.stockMaxs, i)) - future;
        // Sizes are judged one by one, so a surplus in one never covers a lack in another.
        // Maximums {5, 0} with {1, 7} available order 4 of the first size and skip the second. A
        // skipped size adds nothing to the future stock either, so with sizes stockFutureQty
        // totals only the sizes being ordered.
        if (shortfall <= ProcessOrderToSupplier::kShortfallTolerance) continue;
        extend(r.stockFutureQtys, i + 1);
        extend(r.toOrderQtys, i + 1);
        extend(r.orderQtys, i + 1);
        r.stockFutureQtys[i] = future;
        r.toOrderQtys[i] = shortfall;
        r.orderQtys[i] = shortfall;
        r.stockFutureQty += future;
        r.toOrderQty += shortfall;
        r.orderQty += shortfall;
    }
}

void addList(std::vector<double>& sum, const std::vector<double>& added) {
    extend(sum, added.size());
    for (size_t i = 0; i < added.size(); ++i) sum[i] += added[i];
}

void addToSum(ItemOrder& sum, const ItemOrder& r, const SettingsOrders& settings) {
    // These sums include the computed quantities, which are filled only if computeOne already ran
    // on r. That is why computeToOrder calls it first when back orders are kept by warehouse.
    sum.stockMin += r.stockMin;
    sum.stockMax += r.stockMax;
    sum.stockAvailableQty += r.stockAvailableQty;
    sum.stockNotAvailableQty += r.stockNotAvailableQty;
    sum.stockFutureQty += r.stockFutureQty;
    sum.toOrderQty += r.toOrderQty;
    sum.orderQty += r.orderQty;
    addList(sum.stockMins, r.stockMins);
    addList(sum.stockMaxs, r.stockMaxs);
    addList(sum.stockAvailableQtys, r.stockAvailableQtys);
    addList(sum.stockNotAvailableQtys, r.stockNotAvailableQtys);
    addList(sum.stockFutureQtys, r.stockFutureQtys);
    addList(sum.toOrderQtys, r.toOrderQtys);
    addList(sum.orderQtys, r.orderQtys);
    // Back orders of an excluded warehouse must be dropped here: once merged into the sum they can
    // no longer be told apart, and computeOne tests only the sum's own "∑" code.
    if (inBackOrders(r.warehouseCode, settings)) {
        sum.customerBOqty += r.customerBOqty;
        sum.supplierBOqty += r.supplierBOqty;
        addList(sum.customerBOqtys, r.customerBOqtys);
        addList(sum.supplierBOqtys, r.supplierBOqtys);
    }
}

// Per colour: one warehouse is computed alone; several get a "∑" record, which carries the
// order when back orders are not kept per warehouse and only totals the warehouses otherwise.
void computeToOrder(ItemRecords& records, const SettingsOrders& settings) {
    // Example without sizes or back orders: warehouse A has a minimum of 5 and 2 in stock, B a
    // minimum of 5 and 9 in stock. Kept by warehouse, A orders 3, B nothing, and "∑" shows the
    // total of 3. Otherwise only "∑" is computed: minimum 10 against 11 in stock, so nothing is
    // ordered, because B's surplus covers A.
    std::vector<ItemOrder>& list = records.list();
    if (list.empty()) return;
    const bool hasSizes = records.hasSizes();
    const size_t n = records.sizeCount();
    if (list.size() == 1) {
        computeOne(list.front(), hasSizes, n, settings);
        return;
    }
    std::vector<std::string> colors;
    for (const ItemOrder& r : list)
        if (!contains(colors, r.colorId)) colors.push_back(r.colorId);
    // Sums are gathered apart and appended after the loop. Pushing them into list at once could
    // reallocate it under the reference first.
    std::vector<ItemOrder> sums;
    for (const std::string& color : colors) {
        std::vector<size_t> of;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].colorId == color) of.push_back(i);
        if (of.size() == 1) {
            computeOne(list[of.front()], hasSizes, n, settings);
            continue;
        }
        // All records in the list come from one item, so the first one can supply the item-level
        // fields of the sum.
        const ItemOrder& first = list[of.front()];
        ItemOrder sum(first.item_id, first.itemId, color, kSumWarehouse);
        sum.supplierThirdPartyId = first.supplierThirdPartyId;
        sum.analyticsIds = first.analyticsIds;
        sum.familyCode = first.familyCode;
        sum.sizeGridId = first.sizeGridId;
        for (size_t i : of) {
            if (settings.isBackOrderByWarehouse) computeOne(list[i], hasSizes, n, settings);
            addToSum(sum, list[i], settings);
        }
        // Runs after every warehouse has been added, since it needs the complete totals. The
        // warehouse records themselves stay uncomputed in this mode, so the order is not counted
        // twice.
        if (!settings.isBackOrderByWarehouse) computeOne(sum, hasSizes, n, settings);
        sums.push_back(std::move(sum));
    }
    for (ItemOrder& sum : sums) list.push_back(std::move(sum));
}

// The size count of a grid, read once per run.
class SizeCounts {
public:
    int64_t of(const std::string& sizeGridId) {
        auto it = counts_.find(sizeGridId);
        if (it != counts_.end()) return it->second;
        // A failed read throws before the count is stored, so an error is not cached and the next
        // request for that grid reads again.
        const int64_t n = orThrow(SizeGridLDAO::countSizeSync(sizeGridId));
        counts_.emplace(sizeGridId, n);
        return n;
    }
    void clear() { counts_.clear(); }

private:
    std::map<std::string, int64_t> counts_;
};

// One cache per thread, so no lock is needed. run() clears it at its start, because the thread may
// still hold counts from an earlier run whose grids have changed since.
thread_local SizeCounts sizeCounts;

// Accepts the record itself or its JSON text. An absent or empty argument leaves out as the caller
// built it, that is with its defaults; any other type gives an error text.
std::string paramsOrDefault(const IsolateArgs& args, ProcessOrderToSupplierParameters& out) {
    auto it = args.find("parameters");
    if (it == args.end() || !it->second.has_value()) return "";
    if (const auto* p = std::any_cast<ProcessOrderToSupplierParameters>(&it->second)) {
        out = *p;
        return "";
    }
    if (const auto* text = std::any_cast<std::string>(&it->second)) return out.fromJson(*text);
    return "ProcessOrderToSupplier: \"parameters\" is not a parameters record";
}

std::string wholeNumber(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

// The slash tells a maximum from a minimum: 5 and 20 give "5/20", a maximum alone gives "/20", a
// minimum alone gives "5", and neither gives an empty text. Figures are rounded to whole numbers,
// halves away from zero.
std::string minMaxText(const ItemOrder& r) {
    std::string text = r.stockMin > 0 ? wholeNumber(r.stockMin) : "";
    if (r.stockMax > 0) text += "/" + wholeNumber(r.stockMax);
    return text;
}

NeskaSheet makeSheet() {
    NeskaSheetArgs sheet;
    // The columns and their types must stay in the same order as the cells fillSheet puts in each
    // row, including the colour column, which both add on the same "COLOR" setting.
    const bool color = Use::get("COLOR");
    sheet.titles = {TS::l("285^Item"), TS::l("140^Name")};
    sheet.types = {SheetColumnType::String, SheetColumnType::String};
    if (color) {
        sheet.titles.push_back(TS::l("283^Color"));
        sheet.types.push_back(SheetColumnType::String);
    }
    for (const char* t : {"1478^WH"}) {
        sheet.titles.push_back(TS::l(t));
        sheet.types.push_back(SheetColumnType::String);
    }
    for (const char* t : {"1201^Stock", "1479^- cust.BO", "1480^+ sup.BO", "496^Future"}) {
        sheet.titles.push_back(TS::l(t));
        sheet.types.push_back(SheetColumnType::Double);
    }
    sheet.titles.push_back(TS::l("1481^Min/max"));
    sheet.types.push_back(SheetColumnType::String);
    sheet.titles.push_back(TS::l("1482^Order"));
    sheet.types.push_back(SheetColumnType::Double);
    sheet.titles.push_back(TS::l("1483^Warnings"));
    sheet.types.push_back(SheetColumnType::String);
    sheet.keyColumnCount = 0;
    return orThrow(NeskaSheet::create(std::move(sheet)));
}

// Ends the run through noData when there is no record; false then.
bool fillSheet(ProcessBL& process, bool onlyToOrder) {
    if (!process.sheet) {
        process.errorMessage = "sheet is not initialized";
        throw std::runtime_error(process.errorMessage);
    }
    Perf perf;
    const std::vector<ItemOrder> records = orThrow(ItemOrderLDAO::getListSync());
    perf.print(kLogPrefix + std::to_string(records.size()) + " items - orders - stocks");
    if (records.empty()) {
        process.sheet.reset();
        BaseBL::noData(process);
        return false;
    }
    orThrow(ProcessLDAO::nextStepSync(process, static_cast<int64_t>(records.size())));
    const bool color = Use::get("COLOR");
    std::optional<Item> item;
    for (const ItemOrder& r : records) {
        // Counted before the record can be skipped, because the step was announced with the total
        // number of records, skipped ones included.
        orThrow(ProcessLDAO::updateSubStepSync(process, 100));
        if (r.item_id == 0) continue;
        // The item is read again only when the id changes, so consecutive records of the same item
        // share one read. A record whose item no longer exists gives no row.
        if (!item || item->id != r.item_id) item = orThrow(ItemLDAO::getSync(r.item_id));
        if (!item) continue;
        if (onlyToOrder && !r.isRowToOrder) continue;
        std::vector<std::string> warnings;
        for (int64_t code : r.errors) warnings.push_back(OrderError::message(code));
        SheetRow row{r.itemId, item->names.empty() ? std::string() : item->names.front()};
        if (color) row.emplace_back(r.colorId);
        row.emplace_back(r.warehouseCode);
        row.emplace_back(r.stockAvailableQty);
        row.emplace_back(r.customerBOqty);
        row.emplace_back(r.supplierBOqty);
        row.emplace_back(r.stockFutureQty);
        row.emplace_back(minMaxText(r));
        row.emplace_back(r.orderQty);
        row.emplace_back(StringTools::join(warnings, " - "));
        orThrow(process.addRow(std::move(row)));
    }
    // With every record filtered out, the sheet is not saved, yet true is returned and the run
    // still ends normally.
    if (process.sheet->rowCount() > 0) orThrow(ProcessLDAO::sheetSave(process));
    return true;
}

// One transaction over a batch: the sources read, the records replaced and the flags set
// together, so that a save between two of them never leaves a flag set over stale records.
// A writer that met the batch's lock retries kRetryPauseMs later: the pause after the batch lets
// it in, where back-to-back batches would leave it only the short gaps between two of them.
void runBatch(const std::function<void()>& work) {
    // The wait counter is compared before and after the transaction, so the pause is taken only
    // when a wait was counted meanwhile. It is 50 ms longer than the retry pause, which gives the
    // waiting writer time to wake before the next batch takes the lock.
    const int64_t waitsBefore = sqliteLockWaits();
    orThrow(UnitOfWork::run([&]() -> std::string {
        // work reports failure by throwing, so returning "" only says that it ran to its end.
        work();
        return "";
    }));
    if (sqliteLockWaits() != waitsBefore)
        std::this_thread::sleep_for(std::chrono::milliseconds(SqliteService::kRetryPauseMs + 50));
}

void stepDone(ProcessBL& process, int64_t items, int64_t& done) {
    // Called once the batch's transaction is over, so the stored progress covers finished work
    // only. The hook comes last and sees that progress already saved.
    process.subStep += items;
    done += items;
    orThrow(ProcessLDAO::saveSync(process));
    callBatchHook(done);
}

SqlFilterMap getFilters(const ProcessOrderToSupplierParameters& p) {
    // The default run asks only for the flag. Any other run takes its filters from the parameters,
    // which also leave out hidden and deleted items.
    if (p.recomputeAll || p.recomputeOnlyFiltered) return ProcessOrderToSupplier::getFiltersFromParameters(p);
    return {{"isOrderComputed", false}};
}

void run(ProcessBL& process, const ProcessOrderToSupplierParameters& p) {
    Perf perf;
    process.parameters = p.toJson();
    orThrow(ProcessLDAO::saveSync(process));
    LogService::info(std::string("ProcessOrderToSupplier:\n") + process.parameters);
    ProcessLDAO::startSync(process);
    if (p.showNeskaSheet) process.sheet = makeSheet();
    sizeCounts.clear();

    // With the filters, only the filtered items lose their records: each item's records are
    // replaced when it is recomputed.
    if (p.recomputeAll && !p.recomputeOnlyFiltered) orThrow(ItemOrderLDAO::deleteAllSync());

    // Unless everything is recomputed, the walk is every item whose flag is off, whatever its
    // state: a hidden or deleted one loses its records as a full run would leave it without.
    SqlFilterMap filters = getFilters(p);
    const int64_t count = orThrow(ItemLDAO::getCountFilter(filters));
    perf.print(kLogPrefix + std::to_string(count) + " items to recompute");
    std::vector<int64_t> candidates;
    bool candidateWalk = false;
    if (p.recomputeAll && !p.recomputeOnlyFiltered) {
        candidates = orThrow(ItemOrderLDAO::getListItem_idToCompute());
        perf.print(kLogPrefix + std::to_string(candidates.size()) + " items - orders - stocks to recompute");
        // The candidate list is walked unless the filtered items number less than half of it: with
        // 1000 candidates, 600 items choose the candidates and 400 choose the pages. A candidate
        // costs one read per item, whereas a page loads up to 500 items in one query.
        candidateWalk = static_cast<double>(count) >= static_cast<double>(candidates.size()) / 2.0;
    }
    // The total must match the walk chosen, as stepDone advances by candidates in one case and by
    // items read in the other.
    orThrow(ProcessLDAO::nextStepSync(process, candidateWalk ? static_cast<int64_t>(candidates.size()) : count));
    SettingsOrders settings;
    // Loaded once, so that all items of the run are computed under the same settings.
    settings.init();

    int64_t done = 0;
    if (candidateWalk) {
        for (size_t from = 0; from < candidates.size(); from += ProcessOrderToSupplier::kItemsPerTransaction) {
            const size_t to = std::min(candidates.size(), from + ProcessOrderToSupplier::kItemsPerTransaction);
            runBatch([&] {
                for (size_t i = from; i < to; ++i) {
                    const std::optional<Item> item = orThrow(ItemLDAO::getSync(candidates[i]));
                    if (item) orThrow(ProcessOrderToSupplier::recomputeItem(*item, p, settings));
                }
            });
            stepDone(process, static_cast<int64_t>(to - from), done);
        }
        perf.print(kLogPrefix + std::to_string(candidates.size()) + " items - orders - stocks recomputed");
    } else if (count > 0) {
        // Pages by item code: the flags set on the way change what an offset would count.
        std::string after;
        bool first = true;
        for (;;) {
            std::vector<Item> page;
            runBatch([&] {
                SqlFilterMap pageFilters = filters;
                // Each page starts strictly after the last code of the page before, so the sort on
                // itemId is required. An item skipped by the analytics test keeps its flag off,
                // but the advancing code prevents it from being read again.
                if (!first) pageFilters.set("itemId>", after);
                page = orThrow(ItemLDAO::getListFilter(static_cast<int64_t>(ProcessOrderToSupplier::kItemsPerTransaction),
                                                       pageFilters, 0,
                                                       std::vector<SqlSortProperty>{BaseLDAO::sqlSortAsc("itemId")}));
                for (const Item& item : page) {
                    if (item.itemId.empty()) continue;
                    // Analytics are not part of the SQL filter, so they are tested here on the
                    // loaded item. Items that fail still count as done, because count included
                    // them too.
                    if (p.recomputeOnlyFiltered && !ProcessOrderToSupplier::matchesAnalytics(item, p.filterAnalyticsIds))
                        continue;
                    orThrow(ProcessOrderToSupplier::recomputeItem(item, p, settings));
                }
            });
            // Reached when the number of items is an exact multiple of the page size: 1000 items
            // give two full pages, then an empty one. With 1200, the third page holds 200 and the
            // size test below ends the loop instead.
            if (page.empty()) break;
            first = false;
            after = page.back().itemId;
            stepDone(process, static_cast<int64_t>(page.size()), done);
            if (page.size() < ProcessOrderToSupplier::kItemsPerTransaction) break;
        }
        perf.print(kLogPrefix + std::to_string(done) + " items recomputed");
    }
    perf.print(kLogPrefix + std::to_string(count) + " items recomputed");

    // fillSheet returns false when noData has already ended the process, so endSync must not run a
    // second time.
    if (p.showNeskaSheet && !fillSheet(process, p.filterShowOnlyToOrder)) return;
    ProcessLDAO::endSync(process, 2);
}

}  // namespace

std::string OrderError::message(int64_t code) {
    if (code == 0) return "";
    std::string source;
    int64_t base = 0;
    // Tested from the highest base down, so the first match is the right one: 304 gives base 300
    // and kind 4, a customer back order without a colour. A code below 100 has no source, and a
    // kind outside 1 to 4 falls to the unknown error text.
    if (code >= 500) {
        source = TS::l("1485^the inventory"), base = 500;
    } else if (code >= 400) {
        source = TS::l("1486^some supplier BO"), base = 400;
    } else if (code >= 300) {
        source = TS::l("1487^some customer BO"), base = 300;
    } else if (code >= 200) {
        source = TS::l("1488^the stock min/max by warehouse"), base = 200;
    } else if (code >= 100) {
        source = "the stock min/max of the item", base = 100;
    }
    const int64_t rest = code - base;
    switch (rest) {
        case 1:
            return TS::lArgs("1489^Order settings manages back orders by warehouse but the warehouse is empty in {0}",
                             {DynValue(source)});
        case 2:
            return TS::lArgs(
                "1490^Order settings manages back orders not by warehouse but the warehouse is not empty in {0}",
                {DynValue(source)});
        case 3:
            return TS::lArgs("1491^Item has sizes but no qty per size in {0}", {DynValue(source)});
        case 4:
            return TS::lArgs("1492^Item has colors but no color specified in {0}", {DynValue(source)});
        default:
            return TS::lArgs("1493^Unknown error {0}", {DynValue(rest)});
    }
}

BaseBL ProcessOrderToSupplier::definition(bool showNeskaSheet) {
    BaseBL bl;
    bl.isolate = &ProcessOrderToSupplier::_isolate;
    bl.processType = 0;
    bl.taskCode = showNeskaSheet ? kTaskCodeBrowse : kTaskCode;
    // The label and the steps are functions, so their texts are translated when they are asked for
    // and not when the definition is built.
    bl.taskLabel = [showNeskaSheet] {
        return TS::lArgs("1472^Generate orders to suppliers{0}",
                         {DynValue(showNeskaSheet ? " (" + TS::l("1473^browse") + ")" : std::string())});
    };
    bl.steps = [showNeskaSheet] {
        std::vector<std::string> steps{TS::l("1474^Selecting items to recompute"), TS::l("1475^Computing items status")};
        if (showNeskaSheet) {
            steps.push_back(TS::l("1476^Selecting the proposal"));
            steps.push_back(TS::l("1477^Computing the proposal"));
        }
        return steps;
    };
    return bl;
}

void ProcessOrderToSupplier::_isolate(IsolateArgs& args) {
    ProcessBL process = BaseBL::getProcessAndRestoreEnvironment(args);
    ProcessOrderToSupplierParameters parameters;
    // Unusable parameters end the process with status 3 here, before the lock is taken, so such a
    // call does not wait for another run.
    if (std::string e = paramsOrDefault(args, parameters); !e.empty()) {
        process.errorMessage = e;
        process.resultSummary += "\n" + e;
        ProcessLDAO::endSync(process, 3);
        return;
    }
    computeOrderToSupplier(process, parameters);
}

void ProcessOrderToSupplier::computeOrderToSupplier(ProcessBL& process,
                                                    const ProcessOrderToSupplierParameters& parameters) {
    try {
        // Taken inside the try, so a failure to obtain it also ends the process with status 3. It
        // is held for the whole run, and on an exception it is released before the handler below
        // stores the failure.
        const OrderToSupplierLock lock;
        run(process, parameters);
    } catch (const std::exception& e) {
        const std::string trace = currentStackTrace();
        process.errorMessage = std::string(e.what()) + "\n" + trace;
        process.resultSummary += "\n" + std::string(e.what());
        LogService::exception(std::string(kLogPrefix) + e.what(), trace);
        ProcessLDAO::endSync(process, 3);
    }
}

Result<std::vector<ItemOrder>> ProcessOrderToSupplier::computeItem(const Item& item, int64_t sizeCount,
                                                                   const ProcessOrderToSupplierParameters& parameters,
                                                                   const SettingsOrders& settings) {
    try {
        ItemRecords records(item, sizeCount, settings);
        addMinStock(records, item, parameters);
        addBackOrders(records, item, parameters, "CO");
        addBackOrders(records, item, parameters, "SO");
        addInventory(records, item, parameters, settings);
        // Must come after all four sources: it compares the totals, and a source added later would
        // be missing from the quantities to order.
        computeToOrder(records, settings);
        return std::move(records.list());
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

std::string ProcessOrderToSupplier::recomputeItem(const Item& item, const ProcessOrderToSupplierParameters& parameters,
                                                  const SettingsOrders& settings) {
    // The flag is read from the item as loaded. A run that recomputes everything ignores it.
    if (item.isOrderComputed && !parameters.recomputeAll) return "";
    std::vector<ItemOrder> records;
    // An excluded item skips the computation but not the save below: the empty list replaces its
    // old records, and its flag is set so that the next default run does not select it again.
    if (!item.deleted && !item.isHidden && item.stockMethod != 0 && item.stockMethod != 2) {
        // The size count comes from a helper that throws, while this method reports errors as
        // text, so the exception is converted here.
        Result<int64_t> n = [&]() -> Result<int64_t> {
            try {
                return sizeCounts.of(item.sizeGridId);
            } catch (const std::exception& e) {
                return failure(e.what());
            }
        }();
        if (!n.ok()) return n.error();
        Result<std::vector<ItemOrder>> computed = computeItem(item, n.value(), parameters, settings);
        if (!computed.ok()) return computed.error();
        records = std::move(computed).value();
    }
    // The records are saved before the flag is set, and a failed save returns early. The flag
    // therefore stays off and the item remains due for the next run.
    if (std::string e = ItemOrderLDAO::saveListSync(records, item.id); !e.empty()) return e;
    return ItemLDAO::setOrderComputedSync(item.id, true);
}

SqlFilterMap ProcessOrderToSupplier::getFiltersFromParameters(const ProcessOrderToSupplierParameters& p) {
    // Both item bounds are inclusive, and an empty filter field restricts nothing. The analytics
    // filter is not expressed here; run() applies it through matchesAnalytics after loading.
    SqlFilterMap filters{{"deleted", false}, {"isHidden", false}};
    if (!p.recomputeAll) filters.set("isOrderComputed", false);
    if (p.recomputeOnlyFiltered) {
        if (!p.filterItemIdFrom.empty()) filters.set("itemId>=", p.filterItemIdFrom);
        if (!p.filterItemIdTo.empty()) filters.set("itemId<=", p.filterItemIdTo);
        if (!p.filterFamilyCodes.empty()) filters.set("familyCode", p.filterFamilyCodes);
        if (!p.filterSupplierThirdPartyIds.empty()) filters.set("supplierThirdPartyId", p.filterSupplierThirdPartyIds);
    }
    return filters;
}

bool ProcessOrderToSupplier::matchesAnalytics(const Item& item, const std::vector<std::string>& analyticsIds) {
    // Every non-empty code must be present. An empty one asks for nothing, so {"", "A"} requires
    // only "A", and an empty filter accepts every item.
    for (const std::string& code : analyticsIds)
        if (!code.empty() && !contains(item.analyticsIds, code)) return false;
    return true;
}

void ProcessOrderToSupplier::setBatchHookForTest(std::function<void(int64_t)> hook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    // Passing an empty function removes the hook, as callBatchHook tests it before calling.
    batchHook() = std::move(hook);
}

}  // namespace neska

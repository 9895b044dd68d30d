/*
 * Applies document rows to stock positions and answers questions about stock. A position is one
 * Inventory record, found by item, colour, warehouse and batch or serial number. Movements pass
 * through runStockMoves, which opens one write transaction and hands a StockReads cache to the
 * helpers; these find or build the position, fit its size list to the item's grid, add the signed
 * quantities and save. The sign comes from a coefficient, and a movement is undone by running it
 * again with the coefficient negated. Questions read through InventoryOps without changing stock.
 */
#include "store/dao_client/inventory_ldao.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/inventory_sdao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/sqlite_record_map.h"
#include "store/objectdb_dao/inventory_idao.h"
#include "store/objectdb_dao/object_db.h"
#include "model/dictionary/tables/dic_inventory.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "store/services/sqlite_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "base/tools/record_id.h"

namespace neska {

namespace {

// Items with this stock method are never moved: updateStockWith returns before it reads a
// position, and updateStockRowWith also clears the row's warehouses.
constexpr int kStockMethodNotManaged = 2;

struct InventoryOps : TableLDAO<InventoryOps, Inventory, InventorySDAO, InventoryIDAO> {
    static constexpr const char* kClassName = "InventoryLDAO";
    static constexpr const char* kCollection = "inventorys";

    // The same four fields, in the same order, as the lookup in byFourTexts, so the records of one
    // item stand together and, within it, those of one colour.
    static std::vector<SqlSortProperty> fixedSort() {
        return {BaseLDAO::sqlSortAsc("itemId"), BaseLDAO::sqlSortAsc("colorId"), BaseLDAO::sqlSortAsc("warehouseCode"),
                BaseLDAO::sqlSortAsc("batchSerialNumber")};
    }
    static Result<std::optional<Inventory>> byFourTexts(const std::string& itemId, const std::string& colorId,
                                                        const std::string& warehouseCode,
                                                        const std::string& batchSerialNumber) {
        return read("getByItemColorWarehouseBatchSerial", [&](const auto& s) {
            return s.getByItemColorWarehouseBatchSerialSync(itemId, colorId, warehouseCode, batchSerialNumber);
        });
    }
};

// What a movement needs of an item: its code, size grid and stock method.
using StockItem = ItemSDAO::StockFields;

// Cuts a full item down to what the store read also gives, so both sources can fill the same
// cache.
StockItem stockItemOf(const Item& item) { return {item.itemId, item.sizeGridId, item.stockMethod}; }

// What one call reads, each once (a document's rows often repeat an item), and the movement
// lines it reports after its commit. Kept for one call only, so that no change of an item is
// ever missed.
class StockReads {
public:
    // The item of that code, null when there is none; the error when it cannot be read.
    Result<const StockItem*> item(const std::string& itemId) {
        // A row without an item is no error: the answer is null and the store is not asked.
        if (itemId.empty()) return static_cast<const StockItem*>(nullptr);
        auto it = items_.find(itemId);
        // A code the store does not know is kept as an empty optional, so further rows with it
        // cost no read. A failed read is not kept and would be tried again.
        if (it == items_.end()) {
            Result<std::optional<StockItem>> found = ItemLDAO::getStockFieldsSync(itemId);
            if (!found.ok()) {
                LogService::error("InventoryLDAO: " + found.error());
                return failure(found.error());
            }
            it = items_.emplace(itemId, std::move(found).value()).first;
        }
        // The pointer leads into the map. std::map leaves its nodes in place while others are
        // added, so it stays valid as long as this StockReads does.
        return it->second ? &*it->second : nullptr;
    }
    // The item as the caller read it, for the rest of the call.
    void know(const Item& item) { items_.insert_or_assign(item.itemId, stockItemOf(item)); }
    // The sizes of the item's grid (1 without a grid); none when the grid is not found.
    Result<std::optional<int64_t>> sizeCount(const StockItem& item) {
        if (item.sizeGridId.empty()) return std::optional<int64_t>{1};
        // The cached value can itself be empty, meaning that the grid was looked for and not
        // found.
        if (auto it = counts_.find(item.sizeGridId); it != counts_.end()) return it->second;
        Result<std::optional<SizeGrid>> grid = SizeGridLDAO::getBySizeGridIdSync(item.sizeGridId);
        if (!grid.ok()) return failure(grid.error());
        std::optional<int64_t> count;
        if (grid.value()) count = SizeGridLDAO::countSizeOf(*grid.value());
        counts_.emplace(item.sizeGridId, count);
        return count;
    }

    // The option "SIZE", read once (an option not stored is asked of the store each time).
    bool sizesOn() {
        // The optional tells "not asked yet" from "off". With one answer for the whole call, the
        // resize and the adding of sizes in updateStockWith cannot disagree.
        if (!sizesOn_) sizesOn_ = FolderHooks::use("SIZE");
        return *sizesOn_;
    }

    // Filled by updateStockWith after each saved position and emptied by runStockMoves at the
    // start of each run.
    std::vector<std::string> lines;

private:
    std::map<std::string, std::optional<StockItem>> items_;
    std::map<std::string, std::optional<int64_t>> counts_;
    std::optional<bool> sizesOn_;
};

// Changes the record in memory only, and nothing when the option "SIZE" is off. An item or grid
// that is not found is logged and answered with "", so a movement still goes on with the list as
// it was; a failed read or a failed resize is returned as an error and stops it.
std::string resizeStockWith(Inventory& record, StockReads& reads) {
    if (!reads.sizesOn()) return "";
    const auto start = std::chrono::steady_clock::now();
    const StockItem* item = nullptr;
    if (!record.itemId.empty()) {
        Result<const StockItem*> found = reads.item(record.itemId);
        if (!found.ok()) return found.error();
        if (!found.value()) {
            LogService::error("InventoryLDAO.resize(" + record.toString() + ") : item '" + record.itemId +
                              "' not found");
            return "";
        }
        item = found.value();
    }
    // Holds for a record without an item and for an item without a grid: both keep a single
    // quantity.
    int64_t count = 1;
    const bool hasGrid = item && !item->sizeGridId.empty();
    if (hasGrid) {
        Result<std::optional<int64_t>> sizes = reads.sizeCount(*item);
        if (!sizes.ok()) return sizes.error();
        if (!sizes.value()) {
            LogService::error("InventoryLDAO.resize(" + record.toString() + ") : sizeGrid '" + item->sizeGridId +
                              "' of item '" + item->itemId + "' not found");
            return "";
        }
        count = *sizes.value();
    }
    if (std::string e = DicInventory().resize(record, {{"SIZE", count}}); !e.empty()) return e;
    // With a grid the sizes decide: quantities {2, 0, 3} make the total 5, whatever was stored.
    // Without one the total decides and is copied into the first entry. This must follow the
    // resize, which may change the list being summed.
    if (hasGrid) {
        record.stockQty = 0;
        for (double q : record.stockQtys) record.stockQty += q;
    } else if (!record.stockQtys.empty()) {
        record.stockQtys[0] = record.stockQty;
    }
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    LogService::verbose("resize inventory '" + record.itemId + "' to " + std::to_string(count) + " sizes -> " +
                        std::to_string(micros) + " us");
    return "";
}

// Resized like a position that was read, so callers meet the same form of list in both cases.
Result<Inventory> createStockWith(StockReads& reads) {
    Result<Inventory> made = InventoryOps::createBase();
    if (!made.ok()) return made;
    if (std::string e = resizeStockWith(made.value(), reads); !e.empty()) return failure(e);
    return made;
}

// Answers a usable record whether or not the position exists. It does not save what it builds; for
// a movement updateStockWith does that, while a mere question just drops the record.
Result<Inventory> stockPositionWith(const std::string& itemId, const std::string& colorId,
                                    const std::string& warehouseCode, const std::string& batchSerialNumber,
                                    StockReads& reads) {
    Result<std::optional<Inventory>> found =
        InventoryOps::byFourTexts(itemId, colorId, warehouseCode, batchSerialNumber);
    if (!found.ok()) return failure(found.error());
    Inventory record;
    if (found.value()) {
        record = std::move(*found.value());
    } else {
        Result<Inventory> made = InventoryOps::createBase();
        if (!made.ok()) return made;
        record = std::move(made).value();
        // The fields of the key are set before the resize below, which needs itemId to find the
        // grid.
        record.itemId = itemId;
        record.colorId = colorId;
        record.warehouseCode = warehouseCode;
        record.batchSerialNumber = batchSerialNumber;
    }
    // Stored positions are fitted too, since the item's grid may have changed after their last
    // save.
    if (std::string e = resizeStockWith(record, reads); !e.empty()) return failure(e);
    return record;
}

// One past the last quantity that is not 0; 0 when all are.
size_t stockLengthLastNotZero(const std::vector<double>& qtys) {
    // i runs one above the index, so the unsigned counter stops at 0 without wrapping. For {0, 3,
    // 0} the answer is 2.
    for (size_t i = qtys.size(); i > 0; --i)
        if (qtys[i - 1] != 0) return i;
    return 0;
}

// The total with two decimals, then each size as a whole number: a total of 5 over {2, 3} reads
// like "5.00 2 3".
std::string printStockQty(const std::vector<double>& qtys, double qty) {
    std::string text = NumericTools::formatFixed(qty, 2);
    for (double q : qtys) text += " " + std::to_string(NumericTools::toInt(q));
    return text;
}

// The total alone is not enough: a row with sizes {1, -1} has total 0 and still moves stock from
// one size to another.
bool anyStockQtyNotZero(double qty, const std::vector<double>& qtys) {
    return qty != 0 || std::any_of(qtys.begin(), qtys.end(), [](double q) { return q != 0; });
}

// The movement of one position; runs inside the write transaction of runStockMoves, which holds
// the read and the write of the position together.
std::string updateStockWith(const std::string& batchSerialNumber, int coefficient, const std::string& colorId,
                            const StockItem& item, const std::vector<double>& qtys, const std::string& warehouseCode,
                            double qty, StockReads& reads) {
    // The test for an empty warehouse lets updateStockRowWith call this for both of a row's
    // warehouses when just one is filled in.
    if (!anyStockQtyNotZero(qty, qtys) || warehouseCode.empty() || item.stockMethod == kStockMethodNotManaged ||
        coefficient == 0)
        return "";
    // Positions are read anew for each movement and not kept in StockReads. Two rows of one
    // document on the same position therefore add up, as the second starts from what the first
    // saved.
    Result<Inventory> found = stockPositionWith(item.itemId, colorId, warehouseCode, batchSerialNumber, reads);
    if (!found.ok()) return found.error();
    Inventory record = std::move(found).value();
    if (record.deleted) {
        // Its quantities were no stock while it was deleted: it starts again from nothing.
        record.deleted = false;
        // A position deleted while it held 4 and now receiving 2 ends at 2, not 6.
        record.stockQty = 0;
        std::fill(record.stockQtys.begin(), record.stockQtys.end(), 0.0);
    }
    if (reads.sizesOn()) {
        // Trailing zeros are left out, so a row with a longer list than the position is no reason
        // to lengthen it unless a quantity really stands there.
        const size_t n = stockLengthLastNotZero(qtys);
        // The list can still be too short here, for example when resizeStockWith did not find the
        // grid and left it alone. It is lengthened so that no moved quantity is lost.
        if (record.stockQtys.size() < n) {
            LogService::warning("InventoryLDAO.update(" + warehouseCode + " " + item.itemId + " " + colorId + " " +
                                batchSerialNumber + ") : inventory.stockQtys.length (" +
                                std::to_string(record.stockQtys.size()) + ") < qtys.length.notZero() (" +
                                std::to_string(n) + ")");
            record.stockQtys.resize(n, 0.0);
        }
        // With coefficient -1, the row quantities {1, 0, 2} turn {5, 5, 5} into {4, 5, 3}.
        for (size_t i = 0; i < n; ++i) record.stockQtys[i] += qtys[i] * coefficient;
    }
    // The total moves by the row's own qty, not by the sum of its sizes. For an item with a grid,
    // the next read through stockPositionWith sums the sizes again.
    const double change = coefficient * qty;
    record.stockQty += change;
    if (std::string e = InventoryLDAO::save(record); !e.empty()) return e;
    // Only collected here: a later movement of the same call may fail and undo this one.
    reads.lines.push_back("      Update stock " + warehouseCode + " " + item.itemId + " " + colorId + " " +
                          batchSerialNumber + " " + NumericTools::formatShortest(change) + " -> " +
                          printStockQty(record.stockQtys, record.stockQty));
    return "";
}

// Moves warehouseCode by the coefficient and warehouseCodeTo by its opposite. With coefficient -1
// and quantity 3, the first loses 3 and the second gains 3, which makes a transfer. The row is
// passed by reference because its warehouses may be cleared.
std::string updateStockRowWith(DocRow& row, int coefficient, StockReads& reads) {
    if (row.itemId.empty() || coefficient == 0) return "";
    Result<const StockItem*> item = reads.item(row.itemId);
    if (!item.ok()) return item.error();
    // An unknown item is treated like one without stock management. Clearing both warehouses keeps
    // the row from naming a place where no stock was moved.
    if (!item.value() || item.value()->stockMethod == kStockMethodNotManaged) {
        row.warehouseCode.clear();
        row.warehouseCodeTo.clear();
        return "";
    }
    if (row.warehouseCode.empty() && row.warehouseCodeTo.empty()) return "";
    const StockItem& it = *item.value();
    if (std::string e = updateStockWith(row.batchSerialNumber, coefficient, row.colorId, it, row.qtys,
                                        row.warehouseCode, row.qty, reads);
        !e.empty())
        return e;
    // Runs only after the first movement succeeded; if this one fails, the error makes the
    // transaction undo both.
    return updateStockWith(row.batchSerialNumber, -coefficient, row.colorId, it, row.qtys, row.warehouseCodeTo, row.qty,
                           reads);
}

// The movements in one write transaction (BEGIN IMMEDIATE): what they read cannot change before
// they write, and all of them stay or none. Their lines are logged once it has committed, in one
// entry (the log opens its file per entry).
// On the object database they are one write transaction of the thread's database, which the
// reads of the positions read through.
std::string runStockMoves(const std::function<std::string(StockReads&)>& moves) {
    // Declared outside the work, so items and grids already read serve a repeated run as well.
    StockReads reads;
    // The folder's list counts that the positions' reads fit them to, asked once for the call.
    RecordReadBatch counts;
    // Asked once, so that the transaction and the report after its commit go to the same engine.
    const bool sqlite = SessionService::isSqlite();
    auto work = [&]() -> std::string {
        reads.lines.clear();  // a run again after a lock (or a grown map) starts afresh
        // Returning the error before the report is registered means that a refused call logs no
        // movements.
        if (std::string e = moves(reads); !e.empty()) return e;
        if (!reads.lines.empty()) {
            // The text is joined now and owned by the lambda, so the report does not depend on
            // reads still existing at the commit.
            auto report = [text = StringTools::join(reads.lines, "\n\n")] { LogService::info(text); };
            if (sqlite) SqliteService::afterCommit(report);
            else ObjectDb::afterCommit(report);
        }
        return "";
    };
    return sqlite ? SqliteService::runInTransaction(work) : UnitOfWork::run(work);
}

}  // namespace

// --- Movements ---

std::string InventoryLDAO::updateRow(DocRow& row, int coefficient) {
    // Tested ahead of the transaction, so a row that cannot move stock does not take the write
    // lock.
    if (row.itemId.empty() || coefficient == 0) return "";
    return runStockMoves([&](StockReads& reads) { return updateStockRowWith(row, coefficient, reads); });
}

// Takes the stored row out and puts the new one in, as one step. With coefficient -1 on both
// sides, a change from 5 to 3 adds 5 and then removes 3, leaving 2 more in stock. The two
// coefficients are separate because they may differ.
std::string InventoryLDAO::replaceRow(const DocRow& stored, int storedCoefficient, DocRow& row, int coefficient) {
    return runStockMoves([&](StockReads& reads) {
        // A copy, since updateStockRowWith may clear the warehouses of the row it gets; made
        // inside the work, it is also intact for a repeated run.
        DocRow out = stored;
        if (std::string e = updateStockRowWith(out, -storedCoefficient, reads); !e.empty()) return e;
        return updateStockRowWith(row, coefficient, reads);
    });
}

// Moves a single warehouse, without the opposite movement of a row. The stock method is taken from
// the given item, while the size grid is looked up in the store by the item's code.
std::string InventoryLDAO::update(const std::string& batchSerialNumber, int coefficient, const std::string& colorId,
                                  const Item& item, const std::vector<double>& qtys, const std::string& warehouseCode,
                                  double qty) {
    return runStockMoves([&](StockReads& reads) {
        return updateStockWith(batchSerialNumber, coefficient, colorId, stockItemOf(item), qtys, warehouseCode, qty,
                               reads);
    });
}

// The journal decides; the type written on the document serves only when the journal does not
// exist. A journal that cannot be read is an error and does not fall back to the type.
Result<int> InventoryLDAO::getStockCoefficientOfDoc(const Doc& doc) {
    Result<std::optional<Journal>> journal = JournalLDAO::getByJournalIdSync(doc.journalId);
    if (!journal.ok()) return failure(journal.error());
    if (journal.value()) return JournalLDAO::getStockCoefficient(*journal.value());
    return JournalLDAO::getStockCoefficientFromType(doc.journalType);
}

std::string InventoryLDAO::addRowsStock(const Doc& doc, std::vector<DocRow>& rows) {
    return addRowsStock(doc, rows, {});
}

std::string InventoryLDAO::addRowsStock(const Doc& doc, std::vector<DocRow>& rows, const std::vector<Item>& items) {
    Result<int> coefficient = getStockCoefficientOfDoc(doc);
    if (!coefficient.ok()) return coefficient.error();
    // A document that does not move stock ends here, before any transaction, and its rows keep
    // their warehouses.
    if (coefficient.value() == 0) return "";
    return runStockMoves([&](StockReads& reads) -> std::string {
        // Has to come before the rows: the first row of an item would otherwise read it from the
        // store.
        for (const Item& item : items) reads.know(item);
        for (DocRow& row : rows)
            if (std::string e = updateStockRowWith(row, coefficient.value(), reads); !e.empty()) return e;
        return "";
    });
}

// The reverse of addRowsStock: rows that took 3 out with coefficient -1 now put 3 back. It works
// from the stored rows, so it must run while getListOfDoc still returns them.
std::string InventoryLDAO::removeRowsStock(const Doc& doc) {
    Result<int> coefficient = getStockCoefficientOfDoc(doc);
    if (!coefficient.ok()) return coefficient.error();
    if (coefficient.value() == 0) return "";
    return runStockMoves([&](StockReads& reads) -> std::string {
        // Read inside: the rows taken out are those stored when the stock moves.
        Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDoc(doc);
        if (!rows.ok()) return rows.error();
        // These rows are local copies, so a cleared warehouse does not reach the stored rows from
        // here.
        for (DocRow& row : rows.value())
            if (std::string e = updateStockRowWith(row, -coefficient.value(), reads); !e.empty()) return e;
        return "";
    });
}

// --- Positions ---

Result<Inventory> InventoryLDAO::getByItemColorWarehouseBatchSerial(const std::string& itemId,
                                                                    const std::string& colorId,
                                                                    const std::string& warehouseCode,
                                                                    const std::string& batchSerialNumber) {
    // A missing position comes back as a new record with the four fields set, not as an error. A
    // caller that must know whether it exists uses getLocalObject.
    StockReads reads;
    return stockPositionWith(itemId, colorId, warehouseCode, batchSerialNumber, reads);
}

Result<Inventory> InventoryLDAO::createSync() {
    StockReads reads;
    return createStockWith(reads);
}

std::string InventoryLDAO::resizeSync(Inventory& inventory) {
    // A new cache for each call, so a grid changed since the last call is seen.
    StockReads reads;
    return resizeStockWith(inventory, reads);
}

std::string InventoryLDAO::save(Inventory& inventory) { return InventoryOps::save(inventory, false, false); }
std::string InventoryLDAO::justSaveSync(Inventory& inventory) { return InventoryOps::justSaveSync(inventory); }
std::string InventoryLDAO::justSaveAllSync(std::vector<Inventory>& inventories) {
    return InventoryOps::justSaveAllSync(inventories);
}

Result<std::optional<Inventory>> InventoryLDAO::getSync(int64_t id) {
    Result<std::optional<Inventory>> found = InventoryOps::getSync(id);
    // An id without a record is passed on as an empty optional; only a record that was found is
    // resized, and in memory alone.
    if (!found.ok() || !found.value()) return found;
    if (std::string e = resizeSync(*found.value()); !e.empty()) return failure(e);
    return found;
}

// --- Stock questions ---

Result<double> InventoryLDAO::getStockQuantitySync(const Inventory& inventory, const DocRow& row) {
    // A stored position is read again, so the answer does not rest on the caller's possibly older
    // copy. A new record, or one no longer found, falls through to the sum further down.
    if (!isNewRecordId(inventory.id)) {
        Result<std::optional<Inventory>> fresh = getSync(inventory.id);
        if (!fresh.ok()) return failure(fresh.error());
        if (fresh.value()) {
            const Inventory& f = *fresh.value();
            if (f.deleted) return 0.0;
            // indexOfSize counts from 1. For quantities {4, 0, 7}, index 3 answers 7, while 0 or 4
            // lies outside the list and answers the total.
            if (row.indexOfSize < 1 || row.indexOfSize > static_cast<int64_t>(f.stockQtys.size())) return f.stockQty;
            return f.stockQtys[static_cast<size_t>(row.indexOfSize - 1)];
        }
    }
    Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(row.itemId);
    if (!item.ok()) return failure(item.error());
    if (!item.value()) return 0.0;
    // The batch or serial number is not passed, so the sum is over item, colour and warehouse.
    return InventoryOps::guarded<double>("getStockQuantitySum", [&](const auto& s) {
        return s.getStockQuantitySum(item.value()->itemId, inventory.colorId, inventory.warehouseCode);
    });
}

Result<Inventory> InventoryLDAO::getTotalStock(const DocRow& row, const std::string& warehouseCode) {
    Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(row.itemId);
    if (!item.ok()) return failure(item.error());
    // An unknown item has no stock: the answer is an empty record, not an error.
    if (!item.value()) return Inventory();
    return getTotalStock(row, warehouseCode, *item.value());
}

Result<Inventory> InventoryLDAO::getTotalStock(const DocRow& row, const std::string& warehouseCode, const Item& it) {
    // An item with batches or serial numbers can have many positions in one warehouse, and all are
    // needed for the sum. For other items a single record is asked for and returned as it is.
    const bool batches = ItemLDAO::isBatchSerial(it);
    Result<std::vector<Inventory>> found = InventoryOps::list("getTotalStock", [&](const auto& s) {
        return s.getListFilterSync({.count = batches ? 0 : 1,
                                    .filters = {{"itemId", it.itemId},
                                                {"colorId", row.colorId},
                                                {"warehouseCode", warehouseCode},
                                                {"deleted", false}}});
    });
    if (!found.ok()) return failure(found.error());
    if (!batches && !found->empty()) return std::move(found->front());
    // Built in memory to carry the sum and not saved. When nothing is found it is returned with
    // its quantities untouched.
    Inventory total;
    total.itemId = it.itemId;
    total.colorId = row.colorId;
    total.warehouseCode = warehouseCode;
    if (!batches) return total;
    for (const Inventory& one : found.value()) {
        total.stockQty += one.stockQty;
        // The lists may differ in length, so the total grows to the longest: {1, 2} and {0, 0, 3}
        // give {1, 2, 3}.
        if (total.stockQtys.size() < one.stockQtys.size()) total.stockQtys.resize(one.stockQtys.size(), 0.0);
        for (size_t i = 0; i < one.stockQtys.size(); ++i) total.stockQtys[i] += one.stockQtys[i];
    }
    return total;
}

Result<double> InventoryLDAO::itemStock(const std::string& itemId, const std::string& colorId,
                                        const std::vector<std::string>& warehouseCodes) {
    if (itemId.empty()) return 0.0;
    return InventoryOps::guarded<double>(
        "itemStock", [&](const auto& s) { return s.getItemStockSum(itemId, colorId, warehouseCodes); });
}

// Builds a table of texts for display: a header first, then a row for each quantity that is not 0.
// The item's features decide which columns appear, while warehouse and quantity are always there.
Result<std::vector<std::vector<std::string>>> InventoryLDAO::getItemStock(const Item& item) {
    Result<std::vector<Inventory>> records = InventoryOps::list("getItemStock", [&](const auto& s) {
        return s.getListFilterSync(
            {.filters = {{"itemId", item.itemId}, {"deleted", false}},
             .sortProperties = {BaseLDAO::sqlSortAsc("warehouseCode"), BaseLDAO::sqlSortAsc("colorId"),
                                BaseLDAO::sqlSortDesc("batchSerialNumber")}});
    });
    if (!records.ok()) return failure(records.error());
    const bool isColor = ItemLDAO::isColor(item);
    const bool isSize = ItemLDAO::isSize(item);
    const bool isBatch = ItemLDAO::isBatch(item);
    const bool isSerial = ItemLDAO::isSerial(item);

    // The order of these columns must stay the same as in rowOf, or values would stand under the
    // wrong heading.
    std::vector<std::string> header;
    if (isColor) header.push_back(TS::l("283^Color"));
    if (isSize) header.push_back(TS::l("470^Size"));
    if (isSerial) header.push_back(TS::l("1198^Serial nr"));
    if (isBatch) header.push_back(TS::l("1199^Batch nr"));
    header.push_back(TS::l("353^Warehouse"));
    header.push_back(TS::l("492^Quantity"));
    std::vector<std::vector<std::string>> table{header};
    // As wide as the header, which has at least two columns, so row[0] always exists.
    auto noStockRow = [&] {
        std::vector<std::string> row(header.size());
        row[0] = TS::l("1200^no stock");
        return row;
    };
    if (records->empty()) {
        table.push_back(noStockRow());
        return table;
    }
    // sizeLabel is null when the table has no size column; a pointer tells this apart from a label
    // that is empty.
    auto rowOf = [&](const Inventory& r, const std::string* sizeLabel, double qty) {
        std::vector<std::string> row;
        if (isColor) row.push_back(r.colorId);
        if (sizeLabel) row.push_back(*sizeLabel);
        if (isBatch || isSerial) row.push_back(r.batchSerialNumber);
        row.push_back(r.warehouseCode);
        row.push_back(NumericTools::formatFixed(qty, 0));
        return row;
    };
    if (isSize) {
        Result<std::optional<SizeGrid>> grid = SizeGridLDAO::getBySizeGridIdSync(item.sizeGridId);
        if (!grid.ok()) return failure(grid.error());
        auto label = [&](size_t i) {
            // A grid that is missing or has fewer names than the position has quantities is no
            // error: the quantity is still shown, under a numbered label.
            if (grid.value() && i < grid.value()->sizes.size()) return grid.value()->sizes[i];
            return TS::lArgs("186^Size {0}", {static_cast<int64_t>(i)});
        };
        for (const Inventory& r : records.value())
            for (size_t i = 0; i < r.stockQtys.size(); ++i) {
                // A position with {0, 4, 0} gives one row, for its second size.
                if (r.stockQtys[i] == 0) continue;
                const std::string l = label(i);
                table.push_back(rowOf(r, &l, r.stockQtys[i]));
            }
    } else {
        for (const Inventory& r : records.value())
            if (r.stockQty != 0) table.push_back(rowOf(r, nullptr, r.stockQty));
    }
    // Only the header is there: positions exist but all hold 0, and this reads the same as having
    // none.
    if (table.size() == 1) table.push_back(noStockRow());
    return table;
}

Result<std::vector<std::string>> InventoryLDAO::getListItemIdInInventorySync() {
    return InventoryOps::guarded<std::vector<std::string>>(
        "getListItemIdInInventorySync", [](const auto& s) { return s.getListItemIdInInventorySync(); });
}

// --- The import and the table browser ---

Result<std::optional<Inventory>> InventoryLDAO::getLocalObject(const Inventory& imported) {
    // An imported record is matched by its four fields, not by its id, and is not resized. Empty
    // means that the position does not exist locally.
    return InventoryOps::byFourTexts(imported.itemId, imported.colorId, imported.warehouseCode,
                                     imported.batchSerialNumber);
}
Result<int64_t> InventoryLDAO::countAll() { return InventoryOps::countAll(); }
Result<int64_t> InventoryLDAO::getLastExternalIntId() { return InventoryOps::getLastExternalIntId(); }
Result<std::vector<Inventory>> InventoryLDAO::getListFilter(int64_t count, const SqlFilterMap& filters,
                                                            int64_t offset) {
    return InventoryOps::getListFilter(count, filters, offset);
}
// Takes the same kind of filters as getListFilter, so the size of a list can be asked without
// reading its records.
Result<int64_t> InventoryLDAO::getCountFilter(const SqlFilterMap& filters) {
    return InventoryOps::getCountFilter(filters);
}

}  // namespace neska

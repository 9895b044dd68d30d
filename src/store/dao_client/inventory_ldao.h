#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/inventory.h"
#include "model/om_api/list_kinds.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

struct Doc;
struct DocRow;
struct Item;

// The stock of the folder: one position per item, colour, warehouse and batch or serial number,
// with a total and one quantity per size. Every movement passes through updateRow (or update).
//
// A movement reads and writes its position inside one write transaction (BEGIN IMMEDIATE), so
// that two workers moving the same item both count; a row's two warehouses, a changed row's undo
// and apply, and a document's rows each move together or not at all.
//
// Deleted positions hold no stock: every total, sum and table here leaves them out. A movement
// that meets the deleted position of its key takes it up again, from zero, so that a key never
// has two records and no movement lands where the totals do not look.
//
// Local movements are stamped but never marked for export. Reads answer a Result; movements and
// saves answer "" or the error (nothing of a failed movement stays).
class InventoryLDAO {
public:
    using InventorySortOrder = neska::InventorySortOrder;
    // The order of the stock table of the item preview.
    static constexpr InventorySortOrder sortOrder = InventorySortOrder::warehouseColorBatch;

    // --- Movements ---

    // One document row: coefficient x quantity in the row's warehouse, the opposite in its
    // destination (a transfer). Nothing for an empty item code or a coefficient of 0; an unknown
    // item, or one whose stock is not managed, loses its warehouse codes (in memory) instead.
    [[nodiscard]] static std::string updateRow(DocRow& row, int coefficient);
    // A changed row: the stored one taken out with its coefficient and the new one put in with
    // its own, in one transaction.
    [[nodiscard]] static std::string replaceRow(const DocRow& stored, int storedCoefficient, DocRow& row,
                                                int coefficient);
    // Quantities applied to one position (the argument order of the movements).
    [[nodiscard]] static std::string update(const std::string& batchSerialNumber, int coefficient,
                                            const std::string& colorId,
                              const Item& item, const std::vector<double>& qtys, const std::string& warehouseCode,
                              double qty);
    // The rows with the coefficient of the document's journal, in one transaction; nothing when
    // it is 0.
    [[nodiscard]] static std::string addRowsStock(const Doc& doc, std::vector<DocRow>& rows);
    // The same with the rows' items as the caller read them (a row of another item reads it).
    [[nodiscard]] static std::string addRowsStock(const Doc& doc, std::vector<DocRow>& rows,
                                                  const std::vector<Item>& items);
    // Every stored row of the document taken out, in one transaction; nothing when the
    // coefficient is 0.
    [[nodiscard]] static std::string removeRowsStock(const Doc& doc);
    // How the document's journal moves stock (the journal's type, else the document's).
    static Result<int> getStockCoefficientOfDoc(const Doc& doc);

    // --- Positions ---

    // The position of the four texts, deleted or not, else a new unsaved one with them; sized.
    static Result<Inventory> getByItemColorWarehouseBatchSerial(const std::string& itemId, const std::string& colorId,
                                                                const std::string& warehouseCode,
                                                                const std::string& batchSerialNumber);
    // A new unsaved position with a fresh sysUId, sized.
    static Result<Inventory> createSync();
    // With the option "SIZE" on: the per-size list sized to the item's grid, the total the sum of
    // the cells (grid) or cell 0 the total (no grid). An unknown item or grid is logged and
    // leaves the record as it is; "" then too, the error only when a read cannot run.
    [[nodiscard]] static std::string resizeSync(Inventory& inventory);
    // Stamped (not marked for export) and stored; "" or the error.
    [[nodiscard]] static std::string save(Inventory& inventory);
    [[nodiscard]] static std::string justSaveSync(Inventory& inventory);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<Inventory>& inventories);
    // By local id, sized.
    static Result<std::optional<Inventory>> getSync(int64_t id);

    // --- Stock questions ---

    // What a row can draw from: a stored position's cell of the row's size (its total when the
    // row has no size or one beyond the cells); for a position not stored (a sum of
    // getTotalStock), the total of the row's item, colour and warehouse over every batch.
    static Result<double> getStockQuantitySync(const Inventory& inventory, const DocRow& row);
    static Result<double> getStockQuantity(const Inventory& inventory, const DocRow& row) {
        return getStockQuantitySync(inventory, row);
    }
    // The stock of the row's item and colour in one warehouse, as one unsaved record (batch items:
    // every batch added up, cell by cell).
    static Result<Inventory> getTotalStock(const DocRow& row, const std::string& warehouseCode);
    // The same for the row's item as the caller read it (a form that reads the items of many rows
    // at once).
    static Result<Inventory> getTotalStock(const DocRow& row, const std::string& warehouseCode, const Item& item);
    // The total of an item, of that colour unless empty, in those warehouses unless none; 0 for
    // an empty item code.
    static Result<double> itemStock(const std::string& itemId, const std::string& colorId,
                                    const std::vector<std::string>& warehouseCodes);
    // The stock table of the item preview: a header, then one row per non-zero quantity (per
    // size for a size item), or the "no stock" row.
    static Result<std::vector<std::vector<std::string>>> getItemStock(const Item& item);
    // The item codes that have a position.
    static Result<std::vector<std::string>> getListItemIdInInventorySync();

    // --- The import and the table browser ---

    // The local position of the imported one's four texts, deleted or not (no match by server id).
    static Result<std::optional<Inventory>> getLocalObject(const Inventory& imported);
    static Result<int64_t> countAll();
    static Result<int64_t> getLastExternalIntId();
    // By item, colour, warehouse and batch; count 0: all.
    static Result<std::vector<Inventory>> getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
};

}  // namespace neska

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

struct Doc;

// The document rows: creation, reads, saving with the stock and order effects, deletion and
// the import matching.
//
// Stock: a row carries isStockApplied, true while its STORED state is counted in the stock.
// Every write that moves stock goes through syncStockEffect inside the transaction of the row
// write, so an unchanged row moves nothing, a changed one moves the difference, and a refused or
// failed write moves nothing.
class DocRowLDAO {
public:
    // --- New rows (not stored) ---

    // A fresh row: a checked sysUId and docRowId, sized.
    static Result<DocRow> createSync();
    static Result<DocRow> create() { return createSync(); }
    // The same with the item's code.
    static Result<DocRow> createWithItem(const Item* item);
    // A fresh row placed after the document's last row (counted, never read).
    static Result<DocRow> newWithDoc(const Doc& doc, const Item* item = nullptr);
    // A row of quantity 1 for the item in that colour, size and batch or serial number, with
    // the journal's warehouse (none for an item not kept in stock) and, in a transfer, the
    // destination warehouse of the document's third party. Prices and amounts are the caller's.
    static Result<DocRow> createWithItemSizeColorBatchSerial(const Doc& doc, const Item& item,
                                                             const std::string& colorId, const std::string& size,
                                                             const std::string& batchSerialNumber);

    // --- Reads ---

    // The row of that local id, deleted or not, sized.
    static Result<std::optional<DocRow>> getSync(int64_t id);
    static Result<std::optional<DocRow>> get(int64_t id) { return getSync(id); }
    // The first not-deleted row with that key, sized.
    static Result<std::optional<DocRow>> getByDocRowIdSync(const std::string& docRowId);
    // The row with that server id, deleted or not.
    static Result<std::optional<DocRow>> getByExternalIdSync(int64_t externalIntId);
    // The not-deleted rows derived from the row of that key.
    static Result<std::vector<DocRow>> getByDocRowId2Sync(const std::string& docRowId);
    // The document's not-deleted rows by rowOrder, renumbered 1..n where needed: only the rows
    // that moved are written.
    static Result<std::vector<DocRow>> getListOfDocSync(const Doc& doc);
    // The number of the document's not-deleted rows (0 for a document never stored).
    static Result<int64_t> countSync(const Doc& doc);
    static Result<int64_t> count(const Doc& doc) { return countSync(doc); }
    static Result<bool> isEmptySync(const Doc& doc);
    static Result<int64_t> countAll();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);

    // --- Writes ---

    // Stores the row as it is (stamped first when asked): no check, no stock effect.
    [[nodiscard]] static std::string justSaveSync(DocRow& row, bool timeStamp = false);
    // All rows in one transaction, or none.
    [[nodiscard]] static std::string justSaveAllSync(std::vector<DocRow>& rows);
    // The audit fields, and a sysUId when it has none; isToSynchronize is left alone.
    static void updateTimeStamp(DocRow& row);
    // The document's date and journal type copied, checked (when asked) and stored stamped. With
    // doUpdateStockOrder the stock effect follows the row and the order rows it points to (the
    // one before and the one now) are recounted, all in one transaction with the write.
    [[nodiscard]] static std::string save(DocRow& row, const Doc& doc, bool callCanSave = true,
                                          bool doUpdateStockOrder = false);
    // "" or why the row cannot be saved: its item unknown, a colour or a batch/serial number missing.
    [[nodiscard]] static std::string canSave(const DocRow& row);
    // The row form's save: the document stored first when new, the row checked against its
    // item, its amounts recomputed, then the row with its stock and order effects, then the
    // document again (totals), all in one transaction: on failure nothing of it stays and both
    // objects are as they came.
    [[nodiscard]] static std::string saveDocAndRow(Doc& doc, DocRow& row, const Item* item);
    // Soft deletion: kept with deleted set and isToSynchronize cleared; an applied stock effect
    // is taken out in the same transaction.
    [[nodiscard]] static std::string delete_(DocRow& row);
    // Makes the stock count the row as it is about to be stored, given its stored version:
    // the stored effect undone when it was applied and differs (or the row is deleted), the
    // row's effect applied when it differs or was not applied. Sets row.isStockApplied. Must run
    // in the transaction of the row write.
    [[nodiscard]] static std::string syncStockEffect(DocRow& row, const Doc& doc, const std::optional<DocRow>& stored);
    // The row written with its stock effect in one transaction (delivery generation,
    // transformation, the document imports): "" or the error, nothing moved then.
    [[nodiscard]] static std::string justSaveWithStockSync(DocRow& row, const Doc& doc, bool timeStamp = true);
    static void deleteAllSync();
    // Removes the row for good (the DBF import's removal of replaced rows); a failure is logged.
    static void deleteSync(int64_t id);

    // --- Server import ---

    // The local row that an imported one updates: by server id unless that row has another
    // sysUId (logged), else by docRowId; a deleted import by server id alone.
    static Result<std::optional<DocRow>> getLocalObject(const DocRow& imported);
    // Links the imported row to its local document and its transfer rows. Its stock came with
    // the server's stock table, so it is stored as already applied. "" or the error of a
    // document look-up that could not run.
    [[nodiscard]] static std::string importBeforeSave(DocRow& imported, const std::optional<DocRow>& local);

    // A page of the rows that the filter map selects (count 0: all). No sort keys given: newest
    // date first; an empty list: in storage order.
    static Result<std::vector<DocRow>> getListFilter(
        const SqlFilterMap& filters, int64_t count = 0, int64_t offset = 0,
        const std::optional<std::vector<SqlSortProperty>>& sortProperties = std::nullopt);

    // The documents whose not-deleted rows hold the item's code, oldest first: up to three
    // "journal - number" joined by ", ", then ", ..." when there are more; "" when none.
    static Result<std::string> getDocUsingItem(const Item& item);
    // The stored, not-deleted rows of the document, in row order (getListOfDocSync); none for a
    // document never stored.
    static Result<std::vector<DocRow>> getListOfDoc(const Doc& doc);
    // The item codes of the open rows (not deleted, no status) of those journal types, each
    // once, ascending; rows without an item are left out.
    static Result<std::vector<std::string>> getListItemIdInBackOrdersSync(const std::vector<std::string>& journalTypes);

    // Sizes the row's lists: the per-size ones to its item's size grid, the discounts and
    // analytics to their configured counts, and the single values kept in step with the sizes.
    // "" or why it could not (a missing item or grid is logged and leaves the row as it was).
    [[nodiscard]] static std::string resizeSync(DocRow& row);

    // --- Prices and amounts (doc_row_amounts.cpp). Each changes the row object only; the
    // caller stores it. The text ones answer "" or the error of a read they needed. ---

    struct InitOptions {
        bool initDiscount = true;
        bool initPrice = true;
        bool initVat = true;
    };
    // Fills price, discount and VAT as asked (a missing VAT code always), then the amounts.
    [[nodiscard]] static std::string rowComputePriceDiscountVatAmounts(const Doc& doc, const Item* item, DocRow& row,
                                                         const InitOptions& options);
    [[nodiscard]] static std::string rowComputePriceDiscountVatAmounts(const Doc& doc, const Item* item, DocRow& row) {
        return rowComputePriceDiscountVatAmounts(doc, item, row, InitOptions{});
    }
    [[nodiscard]] static std::string initializePrice(const Doc& doc, DocRow& row, const Item* item, double netPrice);
    [[nodiscard]] static std::string initializeDiscount(const Doc& doc, DocRow& row, double criteriaDiscountPc);
    [[nodiscard]] static std::string initializeVatCodePercentage(const Doc& doc, DocRow& row, const Item* item);
    [[nodiscard]] static std::string updateAmount(const Doc& doc, DocRow& row, const Item* item);
    static void rowUpdateAmountNoSize(DocRow& row, int64_t sizeCount, bool isVatIncluded);
    [[nodiscard]] static std::string rowUpdateAmountSize(const Doc& doc, DocRow& row, const Item& item,
                                                         int64_t sizeCount,
                                           bool isVatIncluded);
    static void rowUpdateAmountSizePriceUnique(DocRow& row, int64_t sizeCount, bool isVatIncluded);
    static void rowUpdateAmountSizePricePerSize(DocRow& row, int64_t sizeCount, bool isVatIncluded);
    static void rowUpdateIndexOfSize(DocRow& row, int64_t sizeCount);
    static void rowUpdateAmount(DocRow& row, bool isVatIncluded);
    static double rowComputeAmount(double qty, double unitPrice, double discountPc);

    // --- Editing by position, and row queries (doc_row_edit.cpp) ---
    // A position is the rowOrder of a not-deleted row, from 1. Each edit writes the rows and the
    // document (saved with its totals) in ONE transaction: on failure nothing stays and the
    // document object is as it came.

    // The not-deleted row at that position, as stored (not sized); "*** ERROR *** rowGetByIndex(...)
    // : INDEX NOT FOUND" when there is none.
    static Result<DocRow> getByIndex(const Doc& doc, int64_t position);
    // A blank row stored at the position (1..count + 1), the rows from there on moved down by one.
    static Result<DocRow> rowInsertBlank(Doc& doc, int64_t position);
    // The row at `from` placed at `to`, the rows between shifted by one. "" or the error.
    [[nodiscard]] static std::string rowMove(Doc& doc, int64_t from, int64_t to);
    // The row at the position deleted with its stock effect (delete_), the others renumbered,
    // the document saved and the order row it delivered recounted. "" or the error.
    [[nodiscard]] static std::string rowDelete(Doc& doc, int64_t position);
private:
    // Writes the rowOrder 1..count of the document's not-deleted rows where it differs.
    [[nodiscard]] static std::string _updateRowOrder(const Doc& doc);
public:
    // "3 x A  \n1 x B   ...": a line for each of the first 2 rows with a name and a quantity,
    // " ..." when there is a third; "" when none.
    static Result<std::string> getFirstRows(const Doc& doc);
    // The non-empty docRowId2 of the document's not-deleted rows: the order rows it delivers.
    static Result<std::vector<std::string>> getListRowId2(int64_t docLocalId);
    // --- Back orders (doc_row_back_orders.cpp) ---

    // The item's open rows (not deleted, no status) of that journal type; the colour, journals and
    // warehouses restrict only when given.
    static Result<std::vector<DocRow>> getItemBackOrdersSync(const std::string& itemId, const std::string& journalType,
                                                             const std::string& colorId = "",
                                                             const std::vector<std::string>& journals = {},
                                                             const std::vector<std::string>& warehouses = {});
    // The quantity still to deliver over those rows: the sum of qty - dlv where it is positive.
    static Result<double> getItemTotalQtyBackOrdersSync(const std::string& itemId, const std::string& journalType,
                                                        const std::string& colorId = "");
    // Per journal type of those, the quantity still to deliver of the item's open rows (as
    // getItemTotalQtyBackOrdersSync, in one read); a type without open rows is left out.
    static Result<std::map<std::string, double>> getItemTotalQtyBackOrdersByTypeSync(
        const std::string& itemId, const std::vector<std::string>& journalTypes, const std::string& colorId = "");
    // The item's not-deleted rows, by colour first when asked, then newest date first.
    static Result<std::vector<DocRow>> getDocRowsByItemIdSync(const std::string& itemId, bool sortByColorId = false);
    static Result<std::vector<DocRow>> getDocRowsByItemId(const std::string& itemId, bool sortByColorId = false) {
        return getDocRowsByItemIdSync(itemId, sortByColorId);
    }
    // Those rows by colour then newest first, holding only colour, date, journal, number, size,
    // quantity and per size, warehouse: what a history shows.
    static Result<std::vector<DocRow>> getItemHistorySync(const std::string& itemId);
    // The same rows handed one by one to eachRow without building records (a long history reads
    // in a fraction of the time); restart runs before a read repeated after a lock. The number of
    // rows, or the error.
    static Result<int64_t> scanItemHistorySync(const std::string& itemId, const std::function<void()>& restart,
                                               const std::function<void(const DocRowSDAO::HistoryRow&)>& eachRow);
    // The not-deleted rows of those journals dated from..to (both included); none for no journal.
    static Result<std::vector<DocRow>> getListForJournals(const std::vector<std::string>& journals,
                                                          const DateTime& from, const DateTime& to);
    // The same rows handed one by one, by document (each document's rows together), none kept:
    // a long period reads in bounded memory. eachRow answers false to stop; restart runs before a
    // read repeated after a lock. The number of rows handed (none for no journal), or the error.
    static Result<int64_t> scanForJournals(const std::vector<std::string>& journals, const DateTime& from,
                                           const DateTime& to, const std::function<void()>& restart,
                                           const std::function<bool(DocRow&)>& eachRow);
    // The same, each row read from those columns only (every one when empty): the others keep
    // their new-row values.
    static Result<int64_t> scanColumnsForJournals(const std::vector<std::string>& journals, const DateTime& from,
                                                  const DateTime& to, const std::vector<std::string>& columns,
                                                  const std::function<void()>& restart,
                                                  const std::function<bool(DocRow&)>& eachRow);
    // The not-deleted rows of those journal types handed one by one, by item code, then colour
    // when asked, then newest date first; restart runs before a read repeated after a lock.
    static Result<int64_t> scanByItem(const std::vector<std::string>& journalTypes, bool sortByColorId,
                                      const std::function<void()>& restart,
                                      const std::function<bool(DocRow&)>& eachRow);
    // How many rows getListForJournals gives and the item codes they name, each once, in code
    // order: one read where a report needs both.
    static Result<DocRowSDAO::RowsAndItems> getItemIdsForJournals(const std::vector<std::string>& journals,
                                                                  const DateTime& from, const DateTime& to);
    // How many rows getListForJournals gives.
    static Result<int64_t> countForJournals(const std::vector<std::string>& journals, const DateTime& from,
                                            const DateTime& to);

    // --- Document totals, without reading the rows as records (doc_row_totals.cpp) ---

    // The document's not-deleted rows summed per VAT code and rate, in first-occurrence order by
    // rowOrder; none for a document never stored.
    static Result<std::vector<DocRowSDAO::VatSum>> getVatSumsOfDoc(const Doc& doc);
    // The document's not-deleted rows whose date, journal type or third party differ from the
    // head's, or whose rowOrder is not their place 1..n; none for a document never stored.
    static Result<std::vector<DocRowSDAO::RowToAlign>> getRowsToAlignOfDoc(const Doc& doc);
    // The head's date given at once to the document's not-deleted rows that have another, as
    // aligning them one by one would (a new ticket is dated again at each scan: one statement
    // then instead of a write per row). SQLite only: on the object database the rows to align
    // take it. "" or the error.
    [[nodiscard]] static std::string alignRowDatesOfDoc(const Doc& doc);
    // The quantities of the document's rows summed per item code, in one grouped query; none for
    // a document never stored.
    static Result<std::vector<std::pair<std::string, double>>> getQtyByItemOfDoc(const Doc& doc);
    // Both in one pass: the VAT sums, and whether getRowsToAlignOfDoc would find any row.
    static Result<DocRowSDAO::RowTotals> getRowTotalsOfDoc(const Doc& doc);
    // The rows of getListOfDoc with only the fields a line of an outgoing e-invoice shows, read
    // without changing anything; none for a document never stored.
    static Result<std::vector<DocRow>> getLineFieldsOfDoc(const Doc& doc);
};


}  // namespace neska

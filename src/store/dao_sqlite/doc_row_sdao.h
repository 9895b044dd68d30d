#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/doc_row.h"
#include "store/dao_sqlite/base_sdao.h"
#include "store/services/sqlite_service.h"

namespace neska {

extern template class BaseSDAO<DocRow>;

// The document rows. The queries by document go through the index on (doc_id, rowOrder).
class DocRowSDAO : public BaseSDAO<DocRow> {
public:
    // The amounts of a document's rows of one VAT code at one rate, summed unrounded.
    struct VatSum {
        std::string vatCode;
        double vatPc = 0.0;
        double amount = 0.0;
        double amountVatIncluded = 0.0;
    };
    // The VAT sums of rows handed one by one, as both engines' stores count them: per (code, rate),
    // each sum carrying its rounding error (Neumaier) so that a thousand rows add up to the same
    // cents in any order, in the order of each pair's first rowOrder (ties: the first handed).
    class VatSumsOfRows {
    public:
        void add(std::string_view code, double rate, double amount, double amountVatIncluded, double rowOrder);
        void clear() { groups_.clear(); }
        std::vector<VatSum> take();

    private:
        struct ExactSum {
            double sum = 0.0;
            double carry = 0.0;
            void add(double x);
            double value() const { return sum + carry; }
        };
        struct Group {
            std::string code;
            double rate = 0.0;
            ExactSum amount;
            ExactSum amountVatIncluded;
            double firstRowOrder = 0.0;
        };
        // A few VAT codes per document: a short list searched in order beats any map.
        std::vector<Group> groups_;
    };
    // The figures a document save needs of its rows, from one pass over them.
    struct RowTotals {
        std::vector<VatSum> vatSums;  // as getVatSumsSync
        // Every row follows the head and the rowOrder are 1..n: getRowsToAlignSync has nothing.
        bool inPlace = true;
    };
    // A row that a document save must write again, and the place it takes among the rows (1..n).
    struct RowToAlign {
        DocRow row;
        int64_t position = 0;
    };

    DocRowSDAO();

    // The not-deleted rows of the document of that local id, by rowOrder.
    Result<std::vector<DocRow>> getListOfDocSync(int64_t docId) const;
    // The not-deleted rows derived from the row of that key, in storage order.
    Result<std::vector<DocRow>> getByDocRowId2Sync(const std::string& docRowId) const;
    // The number of not-deleted rows of the document of that local id.
    Result<int64_t> countSync(int64_t docId) const;
    // Whether the document of that local id has no not-deleted row (stops at the first).
    Result<bool> isEmptySync(int64_t docId) const;

    // --- Row queries (doc_row_queries.cpp). A list of codes is sent in chunks of
    // kCodesPerQuery bound values, below SQLite's limit on the variables of one statement. ---

    static constexpr size_t kCodesPerQuery = 500;
    // The first not-deleted row of the document at that position (rowOrder).
    Result<std::optional<DocRow>> getByIndexSync(int64_t docId, int64_t position) const;
    // The quantity below which (either sign) a row counts as of no quantity.
    static constexpr double kZeroQty = 0.00001;
    // Up to count not-deleted rows with a name and a quantity beyond 0.00001 either way, by rowOrder.
    Result<std::vector<DocRow>> getFirstRowsSync(int64_t docId, int64_t count) const;
    // The non-empty docRowId2 of the document's not-deleted rows, in storage order, duplicates kept.
    Result<std::vector<std::string>> getListRowId2(int64_t docId) const;
    // The open rows (not deleted, no status) of the item in journals of that type, in storage
    // order within each piece of the lists; the colour, warehouses and journals restrict only
    // when given.
    Result<std::vector<DocRow>> getItemBackOrdersSync(const std::string& itemId, const std::string& journalType,
                                                      const std::string& colorId,
                                                      const std::vector<std::string>& journals,
                                                      const std::vector<std::string>& warehouses) const;
    // The distinct non-empty item codes of the open rows of those journal types, ascending.
    Result<std::vector<std::string>> getListItemIdInBackOrdersSync(const std::vector<std::string>& types) const;
    // The item's not-deleted rows: by colour first when asked, then newest date first.
    Result<std::vector<DocRow>> getDocRowsByItemIdSync(const std::string& itemId, bool sortByColorId) const;
    // The same rows by colour then newest first, with only what a history shows of them: colour,
    // date, journal, number, size, quantity and per size, warehouse (a long history reads in a
    // fraction of the time of whole rows).
    Result<std::vector<DocRow>> getItemHistorySync(const std::string& itemId) const;
    // One row of that history as read, without the record around it; the quantities per size
    // as stored (trailing zeros may be left out).
    struct HistoryRow {
        std::string colorId;
        std::optional<DateTime> date;
        std::string journalId;
        int64_t number = 0;
        std::string size;
        double qty = 0.0;
        std::string warehouseCode;
        std::vector<double> qtys;
    };
    // The rows of getItemHistorySync in the same order, each handed to eachRow (the same object
    // refilled, valid during the call); restart runs before a read repeated after a lock. The
    // number of rows, or the error: a value of the wrong kind fails the read as for a record.
    Result<int64_t> scanItemHistorySync(const std::string& itemId, const std::function<void()>& restart,
                                        const std::function<void(const HistoryRow&)>& eachRow) const;
    // Per journal type, of the item's open rows of those types (of that colour unless empty): the
    // sum of qty - dlv where it is positive. A type without open rows is left out.
    Result<std::map<std::string, double>> getItemOpenQtyByTypeSync(const std::string& itemId,
                                                                   const std::vector<std::string>& types,
                                                                   const std::string& colorId) const;
    // The not-deleted rows of those journals dated from..to (both included), no order.
    Result<std::vector<DocRow>> getListForJournalsSync(const std::vector<std::string>& journals, const DateTime& from,
                                                       const DateTime& to) const;
    // The same rows handed one by one to eachRow (see scanListFilterSync), by document then local
    // id within each piece of the journal list, so that a reader of their documents holds one at
    // a time; eachRow answers false to stop. The number of rows handed, or the error.
    Result<int64_t> scanForJournalsSync(const std::vector<std::string>& journals, const DateTime& from,
                                        const DateTime& to, const std::function<void()>& restart,
                                        const std::function<bool(DocRow&)>& eachRow) const;
    // The same, each row read from those columns only (every one when empty; see
    // SqlListQuery::columns): a report that sums a few figures of many rows.
    Result<int64_t> scanColumnsForJournalsSync(const std::vector<std::string>& journals, const DateTime& from,
                                               const DateTime& to, const std::vector<std::string>& columns,
                                               const std::function<void()>& restart,
                                               const std::function<bool(DocRow&)>& eachRow) const;
    // The not-deleted rows of those journal types handed one by one, by item code, then by colour
    // when asked, then newest date first (an item's rows in getDocRowsByItemIdSync's order): the
    // rows of every item in one ordered read. eachRow answers false to stop. The number of rows
    // handed (none for no type), or the error.
    Result<int64_t> scanByItemSync(const std::vector<std::string>& journalTypes, bool sortByColorId,
                                   const std::function<void()>& restart,
                                   const std::function<bool(DocRow&)>& eachRow) const;
    // How many rows getListForJournalsSync gives, and the item codes they name, each once, in
    // code order ("" left out).
    struct RowsAndItems {
        int64_t rowCount = 0;
        std::vector<std::string> itemIds;
    };
    Result<RowsAndItems> getItemIdsForJournalsSync(const std::vector<std::string>& journals, const DateTime& from,
                                                   const DateTime& to) const;
    // How many rows getListForJournalsSync gives.
    Result<int64_t> countForJournalsSync(const std::vector<std::string>& journals, const DateTime& from,
                                         const DateTime& to) const;
    // The first not-deleted row with that item code of each document, up to count documents,
    // oldest first.
    Result<std::vector<DocRow>> getDocUsingItemSync(const std::string& itemId, int64_t count) const;

    // The not-deleted rows of the document summed per VAT code and rate, in the order each pair
    // first occurs by rowOrder (a missing code counts as "", a missing rate as 0). Rows sharing a
    // rowOrder are not told apart: a document save renumbers them first (getRowsToAlignSync).
    Result<std::vector<VatSum>> getVatSumsSync(int64_t docId) const;
    // The quantities of the document's not-deleted rows of a non-zero qty, summed per item code
    // ("" for rows without item), in ascending code order: one grouped pass over its rows.
    Result<std::vector<std::pair<std::string, double>>> getQtyByItemSync(int64_t docId) const;
    // Both of the above in one pass over the document's rows: the save of a ticket of a thousand
    // rows reads them once and sorts nothing.
    // The rows of the last document counted or summed are kept on this thread (with their figures
    // while they are in line): while only a few of the table's rows change on this connection
    // (SqliteService::rowsChangedSince), this and countSync answer from them after reading those
    // rows alone.
    Result<RowTotals> getRowTotalsSync(int64_t docId, const std::optional<DateTime>& date,
                                       const std::string& journalType, const std::string& thirdPartyId) const;
    // The fields that a line of an outgoing e-invoice shows (item, name, comment, quantity, unit
    // price, discount, amount, VAT code and rate, row order) of the document's not-deleted rows,
    // in row order; every other field keeps its default. Reads only: nothing is renumbered.
    Result<std::vector<DocRow>> getLineFieldsSync(int64_t docId) const;
    // The head's date given to every not-deleted row of the document that has another, in one
    // statement: what saving each of them with the head's date stores. The number of rows changed.
    Result<int64_t> alignDatesSync(int64_t docId, const std::optional<DateTime>& date) const;
    // The not-deleted rows of the document that differ from its head (date, journal type, third
    // party) or stand out of the numbering 1..n by rowOrder, in row order.
    Result<std::vector<RowToAlign>> getRowsToAlignSync(int64_t docId, const std::optional<DateTime>& date,
                                                       const std::string& journalType,
                                                       const std::string& thirdPartyId) const;

    struct KeptRows;

private:
    // The kept rows of the document brought up to date, or null when none are kept or they
    // cannot be brought up to date (then dropped).
    const KeptRows* keptRowsOf(int64_t docId) const;
    // One changed row read again into the kept rows; false when it cannot be read.
    bool takeInRow(int64_t rowId) const;
};


}  // namespace neska

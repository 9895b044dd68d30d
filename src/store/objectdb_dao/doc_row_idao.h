#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/om_api/doc_row.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/objectdb_dao/base_idao.h"
#include "store/objectdb_dao/object_db.h"

namespace neska {

extern template class BaseIDAO<DocRow>;

// The document rows in the object database: the twin of DocRowSDAO, with its operations under
// the same names, arguments and answers (its result types too). The rows of a document are found
// through the index doc_id_rowOrder (the document's local id, then the position: they come by
// position, ties by local id), the rows of an item through itemId_journalType_status (each
// hashed: the item alone, or the item, the journal type and the empty status of an open row),
// the keys through docRowId and docRowId2.
//
// Sound where the two engines could differ, on both:
// - a row stored without doc_id reads 0 (the record's default), so no document (local ids from
//   1) ever lists it;
// - the first rows of a document leave out a quantity within 0.00001 of 0, as the filter's
//   tolerance of a decimal.
class DocRowIDAO : public BaseIDAO<DocRow> {
public:
    using VatSum = DocRowSDAO::VatSum;
    using RowTotals = DocRowSDAO::RowTotals;
    using RowToAlign = DocRowSDAO::RowToAlign;
    using HistoryRow = DocRowSDAO::HistoryRow;
    using RowsAndItems = DocRowSDAO::RowsAndItems;

    DocRowIDAO();

    // The quantity below which (either sign) a row counts as of no quantity (DocRowSDAO's).
    static constexpr double kZeroQty = DocRowSDAO::kZeroQty;

    // The not-deleted rows of the document of that local id, by rowOrder (ties by local id).
    Result<std::vector<DocRow>> getListOfDocSync(int64_t docId) const;
    // The not-deleted rows derived from the row of that key, by local id.
    Result<std::vector<DocRow>> getByDocRowId2Sync(const std::string& docRowId) const;
    Result<int64_t> countSync(int64_t docId) const;
    Result<bool> isEmptySync(int64_t docId) const;

    // The first not-deleted row of the document at that position, by local id.
    Result<std::optional<DocRow>> getByIndexSync(int64_t docId, int64_t position) const;
    // Up to count not-deleted rows with a name and a quantity beyond 0.00001 either way, by rowOrder.
    Result<std::vector<DocRow>> getFirstRowsSync(int64_t docId, int64_t count) const;
    // The non-empty docRowId2 of the document's not-deleted rows, by local id, duplicates kept.
    Result<std::vector<std::string>> getListRowId2(int64_t docId) const;
    // The open rows (not deleted, no status) of the item in journals of that type, by local id;
    // the colour, warehouses and journals restrict only when given.
    Result<std::vector<DocRow>> getItemBackOrdersSync(const std::string& itemId, const std::string& journalType,
                                                      const std::string& colorId,
                                                      const std::vector<std::string>& journals,
                                                      const std::vector<std::string>& warehouses) const;
    // The distinct non-empty item codes of the open rows of those journal types, ascending; none
    // for no type.
    Result<std::vector<std::string>> getListItemIdInBackOrdersSync(const std::vector<std::string>& types) const;
    // The item's not-deleted rows: by colour first when asked, then newest date first.
    Result<std::vector<DocRow>> getDocRowsByItemIdSync(const std::string& itemId, bool sortByColorId) const;
    // The same rows by colour then newest first (whole rows: the history reads its fields of them).
    Result<std::vector<DocRow>> getItemHistorySync(const std::string& itemId) const;
    Result<int64_t> scanItemHistorySync(const std::string& itemId, const std::function<void()>& restart,
                                        const std::function<void(const HistoryRow&)>& eachRow) const;
    // Per journal type of those, the sum over the item's open rows (of that colour unless empty)
    // of qty - dlv where it is positive; a type without open rows is left out.
    Result<std::map<std::string, double>> getItemOpenQtyByTypeSync(const std::string& itemId,
                                                                   const std::vector<std::string>& types,
                                                                   const std::string& colorId) const;
    // The not-deleted rows of those journals dated from..to (both included), by local id; none
    // for no journal, without a read.
    Result<std::vector<DocRow>> getListForJournalsSync(const std::vector<std::string>& journals, const DateTime& from,
                                                       const DateTime& to) const;
    // The same rows handed one by one, by document then local id; eachRow answers false to stop.
    Result<int64_t> scanForJournalsSync(const std::vector<std::string>& journals, const DateTime& from,
                                        const DateTime& to, const std::function<void()>& restart,
                                        const std::function<bool(DocRow&)>& eachRow) const;
    // Records are read whole here: the columns matter only to SQLite's statement.
    Result<int64_t> scanColumnsForJournalsSync(const std::vector<std::string>& journals, const DateTime& from,
                                               const DateTime& to, const std::vector<std::string>& columns,
                                               const std::function<void()>& restart,
                                               const std::function<bool(DocRow&)>& eachRow) const;
    // The not-deleted rows of those journal types by item code, colour when asked, newest date
    // first, then local id; none for no type.
    Result<int64_t> scanByItemSync(const std::vector<std::string>& journalTypes, bool sortByColorId,
                                   const std::function<void()>& restart,
                                   const std::function<bool(DocRow&)>& eachRow) const;
    Result<RowsAndItems> getItemIdsForJournalsSync(const std::vector<std::string>& journals, const DateTime& from,
                                                   const DateTime& to) const;
    Result<int64_t> countForJournalsSync(const std::vector<std::string>& journals, const DateTime& from,
                                         const DateTime& to) const;
    // The first not-deleted row with that item code of each document (journal and number), up
    // to count documents, oldest first.
    Result<std::vector<DocRow>> getDocUsingItemSync(const std::string& itemId, int64_t count) const;

    // --- The aggregate reads of a document save, each one walk of the document's rows ---

    // Per VAT code and rate, in the order each pair first occurs by rowOrder, summed unrounded.
    Result<std::vector<VatSum>> getVatSumsSync(int64_t docId) const;
    // The quantities of rows of a non-zero qty summed per item code ("" without item), by code.
    Result<std::vector<std::pair<std::string, double>>> getQtyByItemSync(int64_t docId) const;
    Result<RowTotals> getRowTotalsSync(int64_t docId, const std::optional<DateTime>& date,
                                       const std::string& journalType, const std::string& thirdPartyId) const;
    // The fields of an e-invoice line of the document's rows, in row order; the rest default.
    Result<std::vector<DocRow>> getLineFieldsSync(int64_t docId) const;
    // The rows that differ from the head (date to the millisecond, journal type, third party) or
    // stand out of the numbering 1..n (by rowOrder, ties by local id), with their place.
    Result<std::vector<RowToAlign>> getRowsToAlignSync(int64_t docId, const std::optional<DateTime>& date,
                                                       const std::string& journalType,
                                                       const std::string& thirdPartyId) const;

    // The sums of getRowTotalsSync for one question, kept with the committed state they hold in
    // (per thread): the walk's last entry (deleted ones in it) and the highest local id it met
    // tell which rows a later commit adds at the end.
    struct KnownTotals {
        std::pair<uint64_t, uint64_t> state{};
        int64_t docId = 0;
        std::optional<DateTime> date;
        std::string journalType;
        std::string thirdPartyId;
        DocRowSDAO::VatSumsOfRows groups;
        bool inPlace = true;
        int64_t position = 0;  // the live rows
        bool any = false;      // an entry met
        int64_t lastRowOrder = 0;
        int64_t lastId = 0;
        int64_t maxId = 0;

        bool sameQuestion(int64_t doc, const std::optional<DateTime>& d, const std::string& type,
                          const std::string& party) const {
            return state.first != 0 && docId == doc && date == d && journalType == type && thirdPartyId == party;
        }
    };

private:
    // The document's not-deleted rows, by rowOrder then local id, as stored (not sized).
    Result<std::vector<DocRow>> rowsOfDoc(const char* operation, int64_t docId, bool fit) const;
    // The known sums brought to the committed state when this thread's commit just after theirs
    // only added rows at the document's end (summed through sumEntry); none otherwise.
    std::optional<KnownTotals> followOwnCommit(
        const KnownTotals& known, const std::vector<std::string>& carried,
        const std::function<void(KnownTotals&, const ObjectDb::CarriedEntry&)>& sumEntry) const;
};

}  // namespace neska

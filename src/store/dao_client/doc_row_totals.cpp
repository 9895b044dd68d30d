/*
 * Asks the store for the sums, line fields and misplaced rows of one document, for callers such as
 * DocLDAO::computeTotals. Each function first settles the case of a document with a new record id,
 * which has no stored rows: an empty result, or no error for the date alignment. Otherwise a
 * generic lambda goes to RowTotalsOps, so one body serves either row store. Nothing is kept here
 * between calls, so sums taken before a row is rewritten must be asked for again.
 */
#include "store/dao_client/doc_row_ldao.h"

#include <cstdint>
#include <type_traits>

#include "base/tools/record_id.h"
#include "model/om_api/doc.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/objectdb_dao/doc_row_idao.h"

// The document's totals from its rows, summed by the store without reading the rows as records.

namespace neska {

namespace {

struct RowTotalsOps : TableLDAO<RowTotalsOps, DocRow, DocRowSDAO, DocRowIDAO> {
    static constexpr const char* kClassName = "DocRowLDAO";
};

}  // namespace

Result<std::vector<DocRowSDAO::VatSum>> DocRowLDAO::getVatSumsOfDoc(const Doc& doc) {
    if (isNewRecordId(doc.id)) return std::vector<DocRowSDAO::VatSum>{};
    return RowTotalsOps::guarded<std::vector<DocRowSDAO::VatSum>>(
        "getVatSumsOfDoc", [&](const auto& s) { return s.getVatSumsSync(doc.id); });
}

Result<std::vector<std::pair<std::string, double>>> DocRowLDAO::getQtyByItemOfDoc(const Doc& doc) {
    using Sums = std::vector<std::pair<std::string, double>>;
    if (isNewRecordId(doc.id)) return Sums{};
    return RowTotalsOps::guarded<Sums>("getQtyByItemOfDoc", [&](const auto& s) { return s.getQtyByItemSync(doc.id); });
}

// The head's date, journal type and third party go with the id: computeTotals reads inPlace from
// this answer and asks for the rows to align only when it is false.
Result<DocRowSDAO::RowTotals> DocRowLDAO::getRowTotalsOfDoc(const Doc& doc) {
    if (isNewRecordId(doc.id)) return DocRowSDAO::RowTotals{};
    return RowTotalsOps::guarded<DocRowSDAO::RowTotals>("getRowTotalsOfDoc", [&](const auto& s) {
        return s.getRowTotalsSync(doc.id, doc.date, doc.journalType, doc.thirdPartyId);
    });
}

Result<std::vector<DocRow>> DocRowLDAO::getLineFieldsOfDoc(const Doc& doc) {
    if (isNewRecordId(doc.id)) return std::vector<DocRow>{};
    return RowTotalsOps::guarded<std::vector<DocRow>>(
        "getLineFieldsOfDoc", [&](const auto& s) { return s.getLineFieldsSync(doc.id); });
}

Result<std::vector<DocRowSDAO::RowToAlign>> DocRowLDAO::getRowsToAlignOfDoc(const Doc& doc) {
    if (isNewRecordId(doc.id)) return std::vector<DocRowSDAO::RowToAlign>{};
    return RowTotalsOps::guarded<std::vector<DocRowSDAO::RowToAlign>>("getRowsToAlignOfDoc", [&](const auto& s) {
        return s.getRowsToAlignSync(doc.id, doc.date, doc.journalType, doc.thirdPartyId);
    });
}

std::string DocRowLDAO::alignRowDatesOfDoc(const Doc& doc) {
    if (isNewRecordId(doc.id)) return "";
    Result<int64_t> changed = RowTotalsOps::number("alignRowDatesOfDoc", [&](const auto& s) -> Result<int64_t> {
        // Decided at compile time, so a store other than DocRowSDAO needs no alignDatesSync; it
        // reports 0 rows changed, and the dates are left to the row loop of computeTotals.
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, DocRowSDAO>) return s.alignDatesSync(doc.id, doc.date);
        else return int64_t{0};
    });
    return changed.ok() ? "" : changed.error();
}

}  // namespace neska

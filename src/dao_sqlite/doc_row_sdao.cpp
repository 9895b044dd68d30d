#include "dao_sqlite/doc_row_sdao.h"

#include "dictionary/tables/dic_doc_row.h"

namespace neska {

template class BaseSDAO<DocRow>;

DocRowSDAO::DocRowSDAO() : BaseSDAO(std::make_shared<DicDocRow>(), [] { return DocRow(); }) {}

Result<std::vector<DocRow>> DocRowSDAO::getListOfDocSync(int64_t docId) const {
    return getListFilterSync(
        {.filters = {{"doc_id", docId}, {"deleted", false}}, .sortProperties = {SqlSortProperty::asc("rowOrder")}});
}

Result<std::vector<DocRow>> DocRowSDAO::getByDocRowId2Sync(const std::string& docRowId) const {
    return getListFilterSync({.filters = {{"docRowId2", docRowId}, {"deleted", false}}});
}

Result<int64_t> DocRowSDAO::countSync(int64_t docId) const {
    return getCountFilterSync({{"doc_id", docId}, {"deleted", false}});
}

Result<std::vector<DocRowSDAO::VatSum>> DocRowSDAO::getVatSumsSync(int64_t docId) const {
    Result<SqlRows> rows = selectRows(
        "SELECT IFNULL([vatCode], '') AS [code_], IFNULL([vatPc], 0.0) AS [rate_], TOTAL([amount]) AS [base_], "
        "TOTAL([amountVatIncluded]) AS [total_] FROM " +
            quotedTable() + " WHERE [doc_id] = ? AND [deleted] = 0 GROUP BY [code_], [rate_] ORDER BY MIN([rowOrder])",
        {docId});
    if (!rows.ok()) return failure(rows.error());
    std::vector<VatSum> out;
    out.reserve(rows->size());
    for (const SqlRow& row : rows.value())
        out.push_back({row.text("code_"), row.real("rate_"), row.real("base_"), row.real("total_")});
    return out;
}

Result<std::vector<DocRowSDAO::RowToAlign>> DocRowSDAO::getRowsToAlignSync(int64_t docId,
                                                                           const std::optional<DateTime>& date,
                                                                           const std::string& journalType,
                                                                           const std::string& thirdPartyId) const {
    // Mostly every row is in its place and follows the head: one pass over the index of the
    // document's rows tells so without ordering them. The places are 1 to n when n whole numbers
    // lie between 1 and n and differ.
    Result<SqlRows> check = selectRows(
        "SELECT COUNT(*) AS [n_], IFNULL(MIN([rowOrder]), 0) AS [lo_], IFNULL(MAX([rowOrder]), 0) AS [hi_], "
        "COUNT(DISTINCT [rowOrder]) AS [distinct_], TOTAL(typeof([rowOrder]) <> 'integer' OR [date] IS NOT ? OR "
        "IFNULL([journalType], '') <> ? OR IFNULL([thirdPartyId], '') <> ?) AS [off_] FROM " +
            quotedTable() + " WHERE [doc_id] = ? AND [deleted] = 0",
        {date, journalType, thirdPartyId, docId});
    if (!check.ok()) return failure(check.error());
    if (check->size() == 1) {
        const SqlRow& c = check->front();
        const int64_t n = c.integer("n_");
        if (n == 0 || (c.integer("lo_") == 1 && c.integer("hi_") == n && c.integer("distinct_") == n &&
                       c.real("off_") == 0.0))
            return std::vector<RowToAlign>{};
    }
    // The places and the fields compared come from the index of the document's rows alone (the
    // "+" keeps the planner from the index on (doc_id, rowOrder), which would read every row for
    // its order); only the rows that qualify are read whole. Ties of rowOrder go by id.
    Result<SqlRows> rows = selectRows(
        "SELECT r.*, p.[position_] FROM (SELECT [rowId_], [position_] FROM (SELECT [id] AS [rowId_], [rowOrder], "
        "[date], [journalType], [thirdPartyId], ROW_NUMBER() OVER (ORDER BY +[rowOrder], +[id]) AS [position_] FROM " +
            quotedTable() +
            " WHERE [doc_id] = ? AND [deleted] = 0) WHERE [position_] <> [rowOrder] OR [date] IS NOT ? OR "
            "IFNULL([journalType], '') <> ? OR IFNULL([thirdPartyId], '') <> ?) p JOIN " +
            quotedTable() + " r ON r.[id] = p.[rowId_] ORDER BY p.[position_]",
        {docId, date, journalType, thirdPartyId});
    if (!rows.ok()) return failure(rows.error());
    std::vector<RowToAlign> out;
    out.reserve(rows->size());
    for (const SqlRow& row : rows.value()) {
        Result<DocRow> record = toRecord(row);
        if (!record.ok()) return failure(record.error());
        out.push_back({std::move(record).value(), row.integer("position_")});
    }
    return out;
}

Result<bool> DocRowSDAO::isEmptySync(int64_t docId) const {
    Result<int64_t> n = getCountFilterSync({{"doc_id", docId}, {"deleted", false}}, 1);
    if (!n.ok()) return failure(n.error());
    return n.value() == 0;
}

}  // namespace neska

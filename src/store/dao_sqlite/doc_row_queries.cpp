#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

// The list cut in pieces of at most `size` codes; an empty list gives no piece.
std::vector<std::vector<std::string>> rowQueryChunks(const std::vector<std::string>& codes, size_t size) {
    std::vector<std::vector<std::string>> chunks;
    for (size_t start = 0; start < codes.size(); start += size) {
        const size_t end = std::min(codes.size(), start + size);
        chunks.emplace_back(codes.begin() + static_cast<std::ptrdiff_t>(start),
                            codes.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return chunks;
}

// " AND [column] IN (?, ?)" with the codes added to the values.
std::string rowQueryIn(const char* column, const std::vector<std::string>& codes, SqlValues& values) {
    std::string marks;
    for (const std::string& code : codes) {
        marks += marks.empty() ? "?" : ", ?";
        values.emplace_back(code);
    }
    return std::string(" AND [") + column + "] IN (" + marks + ")";
}

}  // namespace

Result<std::optional<DocRow>> DocRowSDAO::getByIndexSync(int64_t docId, int64_t position) const {
    return first("SELECT * FROM " + quotedTable() + " WHERE [doc_id] = ? AND [rowOrder] = ? AND [deleted] = 0 "
                 "ORDER BY [id] LIMIT 1",
                 {docId, position});
}

Result<std::vector<DocRow>> DocRowSDAO::getFirstRowsSync(int64_t docId, int64_t count) const {
    return getListFilterSync({.count = count,
                              .filters = {{"doc_id", docId}, {"name>", ""}, {"qty!=", 0.0}, {"deleted", false}},
                              .sortProperties = {SqlSortProperty::asc("rowOrder")}});
}

Result<std::vector<std::string>> DocRowSDAO::getListRowId2(int64_t docId) const {
    Result<SqlRows> rows = selectRows("SELECT [docRowId2] FROM " + quotedTable() +
                                          " WHERE [doc_id] = ? AND IFNULL([docRowId2], '') <> '' AND [deleted] = 0 "
                                          "ORDER BY [id]",
                                      {docId});
    if (!rows.ok()) return failure(rows.error());
    std::vector<std::string> out;
    out.reserve(rows->size());
    for (const SqlRow& row : rows.value()) out.push_back(row.text("docRowId2"));
    return out;
}

Result<std::vector<DocRow>> DocRowSDAO::getItemBackOrdersSync(const std::string& itemId,
                                                              const std::string& journalType,
                                                              const std::string& colorId,
                                                              const std::vector<std::string>& journals,
                                                              const std::vector<std::string>& warehouses) const {
    // An empty restriction is one piece that restricts nothing. A row has one journal and one
    // warehouse, so the pieces' answers never overlap.
    const std::vector<std::vector<std::string>> journalChunks =
        journals.empty() ? std::vector<std::vector<std::string>>{{}} : rowQueryChunks(journals, kCodesPerQuery);
    const std::vector<std::vector<std::string>> warehouseChunks =
        warehouses.empty() ? std::vector<std::vector<std::string>>{{}} : rowQueryChunks(warehouses, kCodesPerQuery);
    std::vector<DocRow> out;
    for (const std::vector<std::string>& journalChunk : journalChunks) {
        for (const std::vector<std::string>& warehouseChunk : warehouseChunks) {
            SqlValues values{itemId, journalType};
            std::string sql = "SELECT * FROM " + quotedTable() +
                              " WHERE [itemId] = ? AND [journalType] = ? AND IFNULL([status], '') = '' AND "
                              "[deleted] = 0";
            if (!colorId.empty()) {
                sql += " AND [colorId] = ?";
                values.emplace_back(colorId);
            }
            if (!warehouseChunk.empty()) sql += rowQueryIn("warehouseCode", warehouseChunk, values);
            if (!journalChunk.empty()) sql += rowQueryIn("journalId", journalChunk, values);
            Result<std::vector<DocRow>> rows = toRecords(selectRows(sql, values));
            if (!rows.ok()) return rows;
            std::move(rows->begin(), rows->end(), std::back_inserter(out));
        }
    }
    return out;
}

Result<std::vector<std::string>> DocRowSDAO::getListItemIdInBackOrdersSync(
    const std::vector<std::string>& types) const {
    // Sorted and distinct across the pieces (the column's BINARY order is the byte order).
    std::set<std::string> codes;
    for (const std::vector<std::string>& chunk : rowQueryChunks(types, kCodesPerQuery)) {
        SqlValues values;
        const std::string in = rowQueryIn("journalType", chunk, values);
        Result<SqlRows> rows = selectRows("SELECT DISTINCT [itemId] FROM " + quotedTable() +
                                              " WHERE IFNULL([itemId], '') <> '' AND IFNULL([status], '') = '' AND "
                                              "[deleted] = 0" + in + " ORDER BY [itemId]",
                                          values);
        if (!rows.ok()) return failure(rows.error());
        for (const SqlRow& row : rows.value()) codes.insert(row.text("itemId"));
    }
    return std::vector<std::string>(codes.begin(), codes.end());
}

Result<std::vector<DocRow>> DocRowSDAO::getDocRowsByItemIdSync(const std::string& itemId, bool sortByColorId) const {
    std::vector<SqlSortProperty> sort;
    if (sortByColorId) sort.push_back(SqlSortProperty::asc("colorId"));
    sort.push_back(SqlSortProperty::desc("date"));
    return getListFilterSync({.filters = {{"itemId", itemId}, {"deleted", false}}, .sortProperties = sort});
}

Result<std::vector<DocRow>> DocRowSDAO::getItemHistorySync(const std::string& itemId) const {
    return toRecords(selectRows("SELECT [id], [colorId], [date], [journalId], [number], [size], [qty], [qtys], "
                                "[warehouseCode] FROM " + quotedTable() +
                                    " WHERE [itemId] = ? AND [deleted] = 0 ORDER BY [colorId] ASC, [date] DESC",
                                {itemId}));
}

Result<std::map<std::string, double>> DocRowSDAO::getItemOpenQtyByTypeSync(const std::string& itemId,
                                                                           const std::vector<std::string>& types,
                                                                           const std::string& colorId) const {
    std::map<std::string, double> out;
    for (const std::vector<std::string>& chunk : rowQueryChunks(types, kCodesPerQuery)) {
        SqlValues values{itemId};
        std::string sql = "SELECT [journalType], SUM(CASE WHEN [qty] > [dlv] THEN [qty] - [dlv] ELSE 0 END) AS open "
                          "FROM " + quotedTable() +
                          " WHERE [itemId] = ? AND IFNULL([status], '') = '' AND [deleted] = 0";
        if (!colorId.empty()) {
            sql += " AND [colorId] = ?";
            values.emplace_back(colorId);
        }
        sql += rowQueryIn("journalType", chunk, values) + " GROUP BY [journalType]";
        Result<SqlRows> rows = selectRows(sql, values);
        if (!rows.ok()) return failure(rows.error());
        for (const SqlRow& row : rows.value()) out[row.text("journalType")] = row.real("open");
    }
    return out;
}

Result<std::vector<DocRow>> DocRowSDAO::getListForJournalsSync(const std::vector<std::string>& journals,
                                                               const DateTime& from, const DateTime& to) const {
    std::vector<DocRow> out;
    for (const std::vector<std::string>& chunk : rowQueryChunks(journals, kCodesPerQuery)) {
        Result<std::vector<DocRow>> rows = getListFilterSync(
            {.filters = {{"journalId", chunk}, {"date>=", from}, {"date<=", to}, {"deleted", false}}});
        if (!rows.ok()) return rows;
        std::move(rows->begin(), rows->end(), std::back_inserter(out));
    }
    return out;
}

Result<std::vector<DocRow>> DocRowSDAO::getDocUsingItemSync(const std::string& itemId, int64_t count) const {
    // A document is named once, however many of its rows hold the item.
    return toRecords(selectRows("SELECT * FROM " + quotedTable() + " WHERE [id] IN (SELECT MIN([id]) FROM " +
                                    quotedTable() +
                                    " WHERE [itemId] = ? AND [deleted] = 0 GROUP BY [journalId], [number] "
                                    "ORDER BY MIN([id]) LIMIT ?) ORDER BY [id]",
                                {itemId, count}));
}

}  // namespace neska

/*
 * Answers the questions about document rows that need their own SQL or filters: back orders, open
 * quantities, an item's history, and the rows of journals within a period. Most methods that take
 * a list of codes cut it into pieces, run one query per piece and join the answers by appending,
 * adding up or collecting in a set. Small answers come back as lists, while the scans hand rows
 * one at a time to a callback and pass on a restart call when a read begins again. The first error
 * ends a method and is returned instead of what was gathered so far.
 */
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

// The list cut in pieces of at most `size` codes; an empty list gives no piece.
std::vector<std::vector<std::string>> rowQueryChunks(const std::vector<std::string>& codes, size_t size) {
    std::vector<std::vector<std::string>> chunks;
    // With 5 codes and a size of 2 the pieces cover positions 0-1, 2-3 and 4. The size must be
    // above 0, or start would never advance. Repeated codes are kept, so one code may land in two
    // pieces and be queried twice.
    for (size_t start = 0; start < codes.size(); start += size) {
        const size_t end = std::min(codes.size(), start + size);
        chunks.emplace_back(codes.begin() + static_cast<std::ptrdiff_t>(start),
                            codes.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return chunks;
}

// " AND [column] IN (?, ?)" with the codes added to the values.
std::string rowQueryIn(const char* column, const std::vector<std::string>& codes, SqlValues& values) {
    // Each mark is written together with its value, so the order of the "?" and of the values
    // stays equal. Whatever stands earlier in the statement must therefore be bound before this
    // call, and whatever stands later after it. The column name enters the text as it is; callers
    // pass literals.
    std::string marks;
    for (const std::string& code : codes) {
        marks += marks.empty() ? "?" : ", ?";
        values.emplace_back(code);
    }
    return std::string(" AND [") + column + "] IN (" + marks + ")";
}

// The reads of a history column: what the record read accepts, else the kind found in text.
constexpr std::string_view kHistoryBarEscape = "&#124;";

// Words for the error message of scanItemHistorySync, asked for only after a reader refused the
// column. The readers all accept NULL, so a refused value is of one of the four named kinds.
std::string_view historyKind(const SqlCursor& c, int column) {
    switch (c.type(column)) {
        case SqlCursor::Type::Integer: return "an integer";
        case SqlCursor::Type::Real: return "a decimal";
        case SqlCursor::Type::Text: return "a text";
        case SqlCursor::Type::Blob: return "a blob";
        case SqlCursor::Type::Null: break;
    }
    return "no";
}

// NULL reads as an empty text, and a number or blob is refused rather than converted. A stored
// "a&#124;b" comes out as "a|b"; a text without the escape is copied directly.
bool historyText(const SqlCursor& c, int column, std::string& out) {
    const SqlCursor::Type t = c.type(column);
    if (t == SqlCursor::Type::Null) {
        out.clear();
        return true;
    }
    if (t != SqlCursor::Type::Text) return false;
    const std::string_view text = c.text(column);
    if (text.find(kHistoryBarEscape) == std::string_view::npos) out.assign(text);
    else out = StringTools::replaceAll(text, kHistoryBarEscape, "|");
    return true;
}

bool historyInt(const SqlCursor& c, int column, int64_t& out) {
    switch (c.type(column)) {
        case SqlCursor::Type::Null: out = 0; return true;
        case SqlCursor::Type::Integer: out = c.integer(column); return true;
        case SqlCursor::Type::Real: {
            // A decimal passes only when it is whole: 12.0 gives 12, while 12.5 is cut to 12, no
            // longer equals the stored value and is refused. The output has been overwritten by
            // then, so it means nothing after a false.
            const double d = c.real(column);
            out = static_cast<int64_t>(d);
            return d == static_cast<double>(out);
        }
        default: return false;
    }
}

// Whole numbers are accepted too, because SQLite may hold a quantity such as 3 as an integer. A
// text is refused even if it looks like a number.
bool historyReal(const SqlCursor& c, int column, double& out) {
    const SqlCursor::Type t = c.type(column);
    if (t == SqlCursor::Type::Null) out = 0.0;
    else if (t == SqlCursor::Type::Real || t == SqlCursor::Type::Integer) out = c.real(column);
    else return false;
    return true;
}

// Dates are stored as milliseconds and DateTime is built from microseconds, hence the factor 1000:
// 1500 becomes 1500000. Both NULL and 0 mean no date.
bool historyDate(const SqlCursor& c, int column, std::optional<DateTime>& out) {
    const SqlCursor::Type t = c.type(column);
    if (t == SqlCursor::Type::Null) out.reset();
    else if (t != SqlCursor::Type::Integer) return false;
    else if (const int64_t ms = c.integer(column); ms == 0) out.reset();
    else out = DateTime::fromEpochMicros(ms * 1000);
    return true;
}

// "1|0||2": an empty or blank element is 0; anything else that is no number fails.
bool historyQtys(const SqlCursor& c, int column, std::vector<double>& out) {
    // The list is cleared first because the caller reuses the same vector for the next row. NULL
    // and an empty text give no elements at all, whereas a single blank gives one 0.
    out.clear();
    const SqlCursor::Type t = c.type(column);
    if (t == SqlCursor::Type::Null) return true;
    if (t != SqlCursor::Type::Text) return false;
    std::string_view text = c.text(column);
    if (text.empty()) return true;
    auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
    for (;;) {
        // "1|0||2" gives 1, 0, 0, 2. Without a further bar the position is npos, substr takes the
        // whole rest and the loop ends after that element. A closing bar leaves an empty rest,
        // which still counts: "3|" gives 3, 0.
        const size_t bar = text.find('|');
        std::string_view part = text.substr(0, bar);
        while (!part.empty() && blank(part.front())) part.remove_prefix(1);
        while (!part.empty() && blank(part.back())) part.remove_suffix(1);
        if (part.empty()) out.push_back(0.0);
        else if (std::optional<double> v = NumericTools::parseDouble(part)) out.push_back(*v);
        else return false;
        if (bar == std::string_view::npos) return true;
        text.remove_prefix(bar + 1);
    }
}

}  // namespace

Result<std::optional<DocRow>> DocRowSDAO::getByIndexSync(int64_t docId, int64_t position) const {
    // Should two live rows hold the same position, the one with the lowest id is returned, so
    // repeated calls agree.
    return first("SELECT * FROM " + quotedTable() + " WHERE [doc_id] = ? AND [rowOrder] = ? AND [deleted] = 0 "
                 "ORDER BY [id] LIMIT 1",
                 {docId, position});
}

Result<std::vector<DocRow>> DocRowSDAO::getFirstRowsSync(int64_t docId, int64_t count) const {
    // A quantity within 0.00001 of 0 is none, as the object store's tolerance has it.
    if (count <= 0) return std::vector<DocRow>{};
    // The comparison [name] > '' drops NULL names as well as empty ones, and ABS keeps rows with a
    // negative quantity. The early return for a count of 0 or less matters because SQLite takes a
    // negative LIMIT as no limit. Rows at the same position are ordered by id.
    return toRecords(selectRows("SELECT * FROM " + quotedTable() +
                                    " WHERE [doc_id] = ? AND [name] > '' AND ABS([qty]) > ? AND [deleted] = 0 "
                                    "ORDER BY [rowOrder] ASC, [id] ASC LIMIT ?",
                                {docId, kZeroQty, count}));
}

Result<std::vector<std::string>> DocRowSDAO::getListRowId2(int64_t docId) const {
    // Values are returned as often as they occur, in id order; nothing here makes them distinct.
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

// Runs one query for each pair of a journal piece and a warehouse piece, so 2 journal pieces and 3
// warehouse pieces make 6 queries. Rows are in id order within one pair only; the pairs' answers
// are appended one after another, without a final sort over the whole list.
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
            // The values follow the order of the "?" in the text: item, journal type, colour,
            // warehouses, journals. A new condition must add its text and its value at the same
            // point.
            SqlValues values{itemId, journalType};
            std::string sql = "SELECT * FROM " + quotedTable() +
                              " WHERE [itemId] = ? AND [journalType] = ? AND IFNULL([status], '') = '' AND "
                              "[deleted] = 0";
            // An empty colour code means rows of every colour, not rows without a colour.
            if (!colorId.empty()) {
                sql += " AND [colorId] = ?";
                values.emplace_back(colorId);
            }
            if (!warehouseChunk.empty()) sql += rowQueryIn("warehouseCode", warehouseChunk, values);
            if (!journalChunk.empty()) sql += rowQueryIn("journalId", journalChunk, values);
            Result<std::vector<DocRow>> rows = toRecords(selectRows(sql, values));
            if (!rows.ok()) return rows;
            // The index of the open rows gives them by colour; an ORDER BY would turn the engine
            // to the item's whole history instead.
            std::sort(rows->begin(), rows->end(), [](const DocRow& a, const DocRow& b) { return a.id < b.id; });
            std::move(rows->begin(), rows->end(), std::back_inserter(out));
        }
    }
    return out;
}

// An empty type list makes no piece, so nothing is asked and the answer is empty. In
// getItemBackOrdersSync an empty journal or warehouse list lifts the restriction instead.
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
    // The first sort entry ranks highest, so the colour has to be added before the date: rows are
    // then grouped by colour, with the newest first inside each colour.
    if (sortByColorId) sort.push_back(SqlSortProperty::asc("colorId"));
    sort.push_back(SqlSortProperty::desc("date"));
    return getListFilterSync({.filters = {{"itemId", itemId}, {"deleted", false}}, .sortProperties = sort});
}

Result<std::vector<DocRow>> DocRowSDAO::getItemHistorySync(const std::string& itemId) const {
    // Only these nine columns are selected, so the other fields of the returned records do not
    // carry stored values. The WHERE and ORDER BY match scanItemHistorySync, which delivers the
    // same rows one at a time.
    return toRecords(selectRows("SELECT [id], [colorId], [date], [journalId], [number], [size], [qty], [qtys], "
                                "[warehouseCode] FROM " + quotedTable() +
                                    " WHERE [itemId] = ? AND [deleted] = 0 ORDER BY [colorId] ASC, [date] DESC",
                                {itemId}));
}

Result<int64_t> DocRowSDAO::scanItemHistorySync(const std::string& itemId, const std::function<void()>& restart,
                                                const std::function<void(const HistoryRow&)>& eachRow) const {
    // One row object serves the whole scan. The readers set their output on every success, NULL
    // included, so nothing is carried over from the row before. The callback gets a reference to
    // this object and must copy what it wants to keep.
    HistoryRow row;
    int64_t count = 0;
    std::string bad;  // the first unreadable value; the rows after it are skipped
    const std::string error = scanRows(
        "SELECT [id], [colorId], [date], [journalId], [number], [size], [qty], [qtys], [warehouseCode] FROM " +
            quotedTable() + " WHERE [itemId] = ? AND [deleted] = 0 ORDER BY [colorId] ASC, [date] DESC",
        {itemId},
        [&] {
            // A repeated read delivers the rows from the start again. Without the reset, 40 rows
            // seen before the repeat would be added to the new count, and an old error text would
            // make the new run skip all its rows.
            count = 0;
            bad.clear();
            if (restart) restart();
        },
        [&](const SqlCursor& c) {
            // This callback has no return value with which to end the scan, so the remaining rows
            // pass through here without being read.
            if (!bad.empty()) return;
            // The numbers are positions in the SELECT list, with the id at 0, so a change to that
            // list must be repeated here. The chain ends at the first refused column; by then `at`
            // holds its position, from which historyKind names the kind of value found.
            const char* column = nullptr;
            int at = 0;
            if (!historyText(c, at = 1, row.colorId)) column = "colorId";
            else if (!historyDate(c, at = 2, row.date)) column = "date";
            else if (!historyText(c, at = 3, row.journalId)) column = "journalId";
            else if (!historyInt(c, at = 4, row.number)) column = "number";
            else if (!historyText(c, at = 5, row.size)) column = "size";
            else if (!historyReal(c, at = 6, row.qty)) column = "qty";
            else if (!historyQtys(c, at = 7, row.qtys)) column = "qtys";
            else if (!historyText(c, at = 8, row.warehouseCode)) column = "warehouseCode";
            if (column) {
                bad = "The stored record cannot be read (table '" + tableName() + "', column '" + column +
                      "', row id " + std::to_string(c.integer(0)) + "): " + std::string(historyKind(c, at)) +
                      " value that does not fit";
                return;
            }
            ++count;
            eachRow(row);
        });
    // An error of the read itself goes before an unreadable value. In both cases eachRow may
    // already have received rows, so the caller must discard them on failure.
    if (!error.empty()) return failure(error);
    if (!bad.empty()) return failure(bad);
    return count;
}

Result<std::map<std::string, double>> DocRowSDAO::getItemOpenQtyByTypeSync(const std::string& itemId,
                                                                           const std::vector<std::string>& types,
                                                                           const std::string& colorId) const {
    std::map<std::string, double> out;
    for (const std::vector<std::string>& chunk : rowQueryChunks(types, kCodesPerQuery)) {
        SqlValues values{itemId};
        // The CASE works row by row before the sum: a row of 10 with 4 delivered adds 6, and a row
        // of 5 with 8 delivered adds 0 rather than -3. An over-delivered row thus never reduces
        // what is open on another.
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
        // Plain assignment is enough, since GROUP BY gives one line per type and a type repeated
        // in a later piece yields its own sum again, not a double one. Types without open rows get
        // no entry in the map.
        for (const SqlRow& row : rows.value()) out[row.text("journalType")] = row.real("open");
    }
    return out;
}

// Both ends of the period are included. Pieces are appended in the order of the journal list, so
// the result has no single order across them. All rows are held in memory; scanForJournalsSync
// avoids that for large periods.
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

Result<int64_t> DocRowSDAO::scanForJournalsSync(const std::vector<std::string>& journals, const DateTime& from,
                                                const DateTime& to, const std::function<void()>& restart,
                                                const std::function<bool(DocRow&)>& eachRow) const {
    return scanColumnsForJournalsSync(journals, from, to, {}, restart, eachRow);
}

Result<int64_t> DocRowSDAO::scanColumnsForJournalsSync(const std::vector<std::string>& journals, const DateTime& from,
                                                       const DateTime& to, const std::vector<std::string>& columns,
                                                       const std::function<void()>& restart,
                                                       const std::function<bool(DocRow&)>& eachRow) const {
    int64_t total = 0;
    bool stopped = false;
    for (const std::vector<std::string>& chunk : rowQueryChunks(journals, kCodesPerQuery)) {
        // The rows of a document come together within a piece because doc_id sorts first. The row
        // callback turns the answer of eachRow into both a signal and a flag: false sets stopped
        // and ends this scan, true leaves it running.
        Result<int64_t> n = scanListFilterSync(
            {.filters = {{"journalId", chunk}, {"date>=", from}, {"date<=", to}, {"deleted", false}},
             .sortProperties = {SqlSortProperty::asc("doc_id"), SqlSortProperty::asc("id")},
             .columns = columns},
            restart, [&](DocRow& row) { return !(stopped = !eachRow(row)); });
        if (!n.ok()) return n;
        total += n.value();
        // Ending the current scan does not end the loop over the pieces; without this check the
        // next piece would go on calling eachRow after it had asked to stop.
        if (stopped) break;
    }
    return total;
}

Result<int64_t> DocRowSDAO::scanByItemSync(const std::vector<std::string>& journalTypes, bool sortByColorId,
                                           const std::function<void()>& restart,
                                           const std::function<bool(DocRow&)>& eachRow) const {
    if (journalTypes.empty()) return int64_t{0};
    // All types go into one filter instead of pieces, because each separate query would begin
    // again at the lowest item code and break the single order. Rows run by item, then colour if
    // wanted, then newest date, and the id settles equal dates.
    std::vector<SqlSortProperty> sort{SqlSortProperty::asc("itemId")};
    if (sortByColorId) sort.push_back(SqlSortProperty::asc("colorId"));
    sort.push_back(SqlSortProperty::desc("date"));
    sort.push_back(SqlSortProperty::asc("id"));
    return scanListFilterSync({.filters = {{"journalType", journalTypes}, {"deleted", false}}, .sortProperties = sort},
                              restart, eachRow);
}

Result<DocRowSDAO::RowsAndItems> DocRowSDAO::getItemIdsForJournalsSync(const std::vector<std::string>& journals,
                                                                        const DateTime& from,
                                                                        const DateTime& to) const {
    int64_t rowCount = 0;
    std::set<std::string, std::less<>> ids;
    for (const std::vector<std::string>& chunk : rowQueryChunks(journals, kCodesPerQuery)) {
        // The journal codes are bound while the text is being built, and the two dates afterwards,
        // as their "?" come last in the statement.
        SqlValues values;
        // No DISTINCT: it would walk the rows by item code rather than by journal and date.
        std::string sql = "SELECT [itemId] FROM " + quotedTable() + " WHERE [deleted] = 0" +
                          rowQueryIn("journalId", chunk, values) + " AND [date] >= ? AND [date] <= ?";
        // Stored as milliseconds, as the filter maps bind them.
        values.emplace_back(from.millisecondsSinceEpoch());
        values.emplace_back(to.millisecondsSinceEpoch());
        // Each piece has its own count and codes, so a repeated read clears only that piece's
        // figures and leaves the finished pieces in rowCount and ids untouched.
        int64_t chunkRows = 0;
        std::set<std::string, std::less<>> chunkIds;
        const std::string error = scanRows(
            sql, values,
            [&] {
                chunkRows = 0;
                chunkIds.clear();
            },
            [&](const SqlCursor& c) {
                // A row without an item code is still counted, but adds no code.
                ++chunkRows;
                const std::string_view id = c.text(0);
                // The transparent comparison looks the view up directly, so a string is built only
                // for a code not seen before in this piece.
                if (!id.empty() && !chunkIds.contains(id)) chunkIds.emplace(id);
            });
        if (!error.empty()) return failure(error);
        rowCount += chunkRows;
        // An item found in several pieces is kept once, while its rows all count: 5 rows with
        // items A and B, then 3 rows with B and C, give 8 rows and A, B, C.
        ids.merge(chunkIds);
    }
    return RowsAndItems{rowCount, std::vector<std::string>(ids.begin(), ids.end())};
}

Result<int64_t> DocRowSDAO::countForJournalsSync(const std::vector<std::string>& journals, const DateTime& from,
                                                 const DateTime& to) const {
    int64_t total = 0;
    for (const std::vector<std::string>& chunk : rowQueryChunks(journals, kCodesPerQuery)) {
        // The filters are those of getListForJournalsSync, so the total matches the number of rows
        // that method would return for the same data.
        Result<int64_t> n =
            getCountFilterSync({{"journalId", chunk}, {"date>=", from}, {"date<=", to}, {"deleted", false}});
        if (!n.ok()) return n;
        total += n.value();
    }
    return total;
}

// The inner query picks the lowest row id for each pair of journal and number, and its LIMIT
// therefore counts documents, not rows. If rows 3 and 5 belong to one document and row 8 to
// another, the answer is rows 3 and 8, or only row 3 for a count of 1.
Result<std::vector<DocRow>> DocRowSDAO::getDocUsingItemSync(const std::string& itemId, int64_t count) const {
    // A document is named once, however many of its rows hold the item.
    return toRecords(selectRows("SELECT * FROM " + quotedTable() + " WHERE [id] IN (SELECT MIN([id]) FROM " +
                                    quotedTable() +
                                    " WHERE [itemId] = ? AND [deleted] = 0 GROUP BY [journalId], [number] "
                                    "ORDER BY MIN([id]) LIMIT ?) ORDER BY [id]",
                                {itemId, count}));
}

}  // namespace neska

#include "store/dao_sqlite/doc_row_sdao.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/dictionary/tables/dic_doc_row.h"
#include "store/dao_sqlite/sqlite_record_map.h"
#include "store/services/change_feed.h"
#include "store/services/sqlite_service.h"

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

namespace {

// What the head asks of every row: the date stored as its milliseconds, the texts as they are.
struct Head {
    std::optional<int64_t> dateMs;
    std::string_view journalType;
    std::string_view thirdPartyId;
};

// What the totals read of one row, as stored.
struct RowFigures {
    std::string vatCode;
    double vatPc = 0.0;
    double amount = 0.0;
    double amountVatIncluded = 0.0;
};

}  // namespace

// The live rows of the last document counted or summed, by id, and while its rows are in line
// (every row following the head, the places 1..n) their figures in place order, with the mark of
// the table they stand at. The count and the totals of that document are taken from here instead
// of its thousand rows: the few rows changed since (named by the engine as it changes them, on
// this connection) are read again one by one; a rollback, another connection's commit or many
// changes make the next read go to all the rows again. (The table's delete triggers keep the
// engine from emptying it past its report of each row.)
struct DocRowSDAO::KeptRows {
    bool isLocal = false;
    int64_t docId = 0;
    SqliteService::TableWriteMark mark;
    std::unordered_map<int64_t, size_t> placeOfId;  // row id -> index in byPlace (while in line)
    bool inLine = false;
    std::optional<int64_t> dateMs;
    std::string journalType;
    std::string thirdPartyId;
    std::vector<RowFigures> byPlace;  // place p at p - 1
};

namespace {

thread_local std::optional<DocRowSDAO::KeptRows> rowsInLine;

// The columns the totals read of a row, in the order followsHead expects them.
constexpr const char* kTotalsColumns =
    "[vatCode], [vatPc], [amount], [amountVatIncluded], [rowOrder], [date], [journalType], [thirdPartyId]";

}  // namespace

Result<int64_t> DocRowSDAO::countSync(int64_t docId) const {
    if (const KeptRows* known = keptRowsOf(docId)) return static_cast<int64_t>(known->placeOfId.size());
    // Taken before the pass: a change during it leaves the rows kept here already out of date.
    const Result<SqliteService::TableWriteMark> mark = SqliteService::tableWriteMark("DocRow", isLocal());
    if (!mark.ok()) return getCountFilterSync({{"doc_id", docId}, {"deleted", false}});
    KeptRows kept;
    const std::string error = scanRows(
        "SELECT [id] FROM " + quotedTable() + " WHERE [doc_id] = ? AND [deleted] = 0", {docId},
        [&] { kept.placeOfId.clear(); }, [&](const SqlCursor& c) { kept.placeOfId.emplace(c.integer(0), 0); });
    if (!error.empty()) return failure(error);
    kept.isLocal = isLocal();
    kept.docId = docId;
    kept.mark = mark.value();
    const int64_t count = static_cast<int64_t>(kept.placeOfId.size());
    rowsInLine = std::move(kept);
    return count;
}

namespace {

bool textIs(const SqlCursor& c, int column, std::string_view expected) {
    switch (c.type(column)) {
        case SqlCursor::Type::Null: return expected.empty();
        case SqlCursor::Type::Text: return c.text(column) == expected;
        default: return false;  // left to the query that aligns, which compares as the engine does
    }
}

bool followsHead(const SqlCursor& c, const Head& head) {
    if (head.dateMs ? c.type(5) != SqlCursor::Type::Integer || c.integer(5) != *head.dateMs : !c.isNull(5))
        return false;
    return textIs(c, 6, head.journalType) && textIs(c, 7, head.thirdPartyId);
}

}  // namespace

void DocRowSDAO::VatSumsOfRows::ExactSum::add(double x) {
    const double t = sum + x;
    carry += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
    sum = t;
}

void DocRowSDAO::VatSumsOfRows::add(std::string_view code, double rate, double amount, double amountVatIncluded,
                                    double rowOrder) {
    auto group = std::find_if(groups_.begin(), groups_.end(),
                              [&](const Group& g) { return g.rate == rate && g.code == code; });
    if (group == groups_.end()) {
        groups_.push_back({std::string(code), rate, {}, {}, rowOrder});
        group = groups_.end() - 1;
    } else if (rowOrder < group->firstRowOrder) {
        group->firstRowOrder = rowOrder;
    }
    group->amount.add(amount);
    group->amountVatIncluded.add(amountVatIncluded);
}

std::vector<DocRowSDAO::VatSum> DocRowSDAO::VatSumsOfRows::take() {
    std::stable_sort(groups_.begin(), groups_.end(),
                     [](const Group& a, const Group& b) { return a.firstRowOrder < b.firstRowOrder; });
    std::vector<VatSum> out;
    out.reserve(groups_.size());
    for (const Group& g : groups_) out.push_back({g.code, g.rate, g.amount.value(), g.amountVatIncluded.value()});
    groups_.clear();
    return out;
}

Result<DocRowSDAO::RowTotals> DocRowSDAO::getRowTotalsSync(int64_t docId, const std::optional<DateTime>& date,
                                                           const std::string& journalType,
                                                           const std::string& thirdPartyId) const {
    Head head{date ? std::optional<int64_t>(date->millisecondsSinceEpoch()) : std::nullopt, journalType,
              thirdPartyId};
    VatSumsOfRows groups;
    if (const KeptRows* known = keptRowsOf(docId);
        known && known->inLine && known->dateMs == head.dateMs && known->journalType == journalType &&
        known->thirdPartyId == thirdPartyId) {
        // The rows in place order, as the pass over the index of the document's rows hands them.
        for (size_t i = 0; i < known->byPlace.size(); ++i) {
            const RowFigures& f = known->byPlace[i];
            groups.add(f.vatCode, f.vatPc, f.amount, f.amountVatIncluded, static_cast<double>(i + 1));
        }
        RowTotals out;
        out.vatSums = groups.take();
        return out;
    }
    // Taken before the pass: a change during it leaves the rows kept here already out of date.
    const Result<SqliteService::TableWriteMark> mark = SqliteService::tableWriteMark("DocRow", isLocal());
    std::vector<int64_t> places;
    std::vector<int64_t> ids;
    std::vector<RowFigures> figures;  // of the rows in line, in the order read
    bool inPlace = true;
    const std::string error = scanRows(
        std::string("SELECT ") + kTotalsColumns + ", [id] FROM " + quotedTable() +
            " WHERE [doc_id] = ? AND [deleted] = 0",
        {docId},
        [&] {
            groups.clear();
            places.clear();
            ids.clear();
            figures.clear();
            inPlace = true;
        },
        [&](const SqlCursor& c) {
            groups.add(c.text(0), c.real(1), c.real(2), c.real(3), c.real(4));
            if (mark.ok()) ids.push_back(c.integer(8));
            if (!inPlace) return;
            if (c.type(4) != SqlCursor::Type::Integer || !followsHead(c, head)) {
                inPlace = false;
                return;
            }
            places.push_back(c.integer(4));
            if (mark.ok()) figures.push_back({std::string(c.text(0)), c.real(1), c.real(2), c.real(3)});
        });
    if (!error.empty()) return failure(error);

    // The places are 1..n when each of them lies in 1..n and none repeats.
    if (inPlace) {
        std::vector<bool> seen(places.size() + 1, false);
        for (int64_t p : places) {
            if (p < 1 || p > static_cast<int64_t>(places.size()) || seen[static_cast<size_t>(p)]) {
                inPlace = false;
                break;
            }
            seen[static_cast<size_t>(p)] = true;
        }
    }
    if (mark.ok()) {
        KeptRows kept;
        kept.isLocal = isLocal();
        kept.docId = docId;
        kept.mark = mark.value();
        kept.placeOfId.reserve(ids.size());
        if (inPlace) {
            kept.inLine = true;
            kept.dateMs = head.dateMs;
            kept.journalType = journalType;
            kept.thirdPartyId = thirdPartyId;
            kept.byPlace.resize(figures.size());
            for (size_t i = 0; i < figures.size(); ++i) {
                const size_t at = static_cast<size_t>(places[i] - 1);
                kept.byPlace[at] = std::move(figures[i]);
                kept.placeOfId.emplace(ids[i], at);
            }
        } else {
            for (const int64_t id : ids) kept.placeOfId.emplace(id, 0);
        }
        rowsInLine = std::move(kept);
    } else if (rowsInLine && rowsInLine->docId == docId && rowsInLine->isLocal == isLocal()) {
        rowsInLine.reset();
    }
    RowTotals out;
    out.inPlace = inPlace;
    out.vatSums = groups.take();
    return out;
}

const DocRowSDAO::KeptRows* DocRowSDAO::keptRowsOf(int64_t docId) const {
    if (!rowsInLine || rowsInLine->docId != docId || rowsInLine->isLocal != isLocal()) return nullptr;
    SqliteService::TableWriteMark now;
    std::optional<std::vector<int64_t>> changed =
        SqliteService::rowsChangedSince(rowsInLine->mark, "DocRow", isLocal(), now);
    if (!changed) {
        rowsInLine.reset();
        return nullptr;
    }
    std::vector<int64_t> seen;
    for (const int64_t id : *changed) {
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        seen.push_back(id);
        if (!takeInRow(id)) {
            rowsInLine.reset();
            return nullptr;
        }
    }
    rowsInLine->mark = now;
    return &*rowsInLine;
}

bool DocRowSDAO::takeInRow(int64_t rowId) const {
    KeptRows& kept = *rowsInLine;
    // The row as stored, and whether it is one of the document's live rows as the pass counts them.
    const Head head{kept.dateMs, kept.journalType, kept.thirdPartyId};
    bool found = false;
    bool ofDoc = false;
    bool inLine = false;
    int64_t place = 0;
    RowFigures figures;
    const std::string error = scanRows(
        std::string("SELECT ") + kTotalsColumns + ", ([doc_id] = ? AND [deleted] = 0) AS [ofDoc_] FROM " +
            quotedTable() + " WHERE [id] = ?",
        {kept.docId, rowId}, [&] { found = false; },
        [&](const SqlCursor& c) {
            found = true;
            ofDoc = c.type(8) == SqlCursor::Type::Integer && c.integer(8) != 0;
            inLine = c.type(4) == SqlCursor::Type::Integer && followsHead(c, head);
            place = inLine ? c.integer(4) : 0;
            figures = {std::string(c.text(0)), c.real(1), c.real(2), c.real(3)};
        });
    if (!error.empty()) return false;
    const auto known = kept.placeOfId.find(rowId);
    const bool live = found && ofDoc;
    // Out of line from this row on: only which rows are live is kept.
    auto outOfLine = [&] {
        if (live && known == kept.placeOfId.end()) kept.placeOfId.emplace(rowId, 0);
        if (!live && known != kept.placeOfId.end()) kept.placeOfId.erase(known);
        kept.inLine = false;
        kept.byPlace.clear();
        return true;
    };
    if (!kept.inLine) return outOfLine();
    const size_t n = kept.byPlace.size();
    if (!live) {
        // Not (or no longer) one of the document's rows: the others stay in line only when it
        // was none of them or the last one.
        if (known == kept.placeOfId.end()) return true;
        if (known->second + 1 != n) return outOfLine();
        kept.byPlace.pop_back();
        kept.placeOfId.erase(known);
        return true;
    }
    if (!inLine) return outOfLine();
    if (known != kept.placeOfId.end()) {
        // Changed in its place.
        if (static_cast<int64_t>(known->second) + 1 != place) return outOfLine();
        kept.byPlace[known->second] = std::move(figures);
        return true;
    }
    // A new row of the document: in line only at the next place.
    if (place != static_cast<int64_t>(n) + 1) return outOfLine();
    kept.byPlace.push_back(std::move(figures));
    kept.placeOfId.emplace(rowId, n);
    return true;
}

Result<std::vector<DocRow>> DocRowSDAO::getLineFieldsSync(int64_t docId) const {
    // A row record is large: room for all of them at once, not a move of every row at each growth.
    Result<int64_t> count = countSync(docId);
    if (!count.ok()) return failure(count.error());
    std::vector<DocRow> rows;
    rows.reserve(static_cast<size_t>(std::max<int64_t>(count.value(), 0)));
    const std::string error = scanRows(
        "SELECT [itemId], [name], [comment], [qty], [unitPrice], [discountPc], [amount], [vatCode], [vatPc], "
        "[rowOrder] FROM " +
            quotedTable() + " WHERE [doc_id] = ? AND [deleted] = 0 ORDER BY [rowOrder] ASC, [id] ASC",
        {docId}, [&] { rows.clear(); },
        [&](const SqlCursor& c) {
            DocRow& row = rows.emplace_back();
            row.doc_id = docId;
            row.itemId = std::string(c.text(0));
            row.name = std::string(c.text(1));
            if (!c.isNull(2)) row.comment = std::string(c.text(2));
            row.qty = c.real(3);
            row.unitPrice = c.real(4);
            row.discountPc = c.real(5);
            row.amount = c.real(6);
            row.vatCode = std::string(c.text(7));
            row.vatPc = c.real(8);
            row.rowOrder = c.integer(9);
        });
    if (!error.empty()) return failure(error);
    return rows;
}

Result<std::vector<DocRowSDAO::VatSum>> DocRowSDAO::getVatSumsSync(int64_t docId) const {
    Result<RowTotals> totals = getRowTotalsSync(docId, std::nullopt, "", "");
    if (!totals.ok()) return failure(totals.error());
    return std::move(totals->vatSums);
}

Result<std::vector<std::pair<std::string, double>>> DocRowSDAO::getQtyByItemSync(int64_t docId) const {
    Result<SqlRows> rows = selectRows("SELECT IFNULL([itemId], '') AS [item_], TOTAL([qty]) AS [qty_] FROM " +
                                          quotedTable() +
                                          " WHERE [doc_id] = ? AND [deleted] = 0 AND [qty] <> 0 GROUP BY [item_] "
                                          "ORDER BY [item_]",
                                      {docId});
    if (!rows.ok()) return failure(rows.error());
    std::vector<std::pair<std::string, double>> out;
    out.reserve(rows->size());
    for (const SqlRow& row : rows.value()) out.emplace_back(row.text("item_"), row.real("qty_"));
    return out;
}

Result<int64_t> DocRowSDAO::alignDatesSync(int64_t docId, const std::optional<DateTime>& date) const {
    Result<SqlRows> changed = selectRows("UPDATE " + quotedTable() +
                                             " SET [date] = ? WHERE [doc_id] = ? AND [deleted] = 0 AND [date] IS NOT ? "
                                             "RETURNING [id]",
                                         {date, docId, date});
    if (!changed.ok()) return failure(changed.error());
    for (const SqlRow& row : changed.value()) ChangeNotes::row(tableName(), row.integer("id"), isLocal());
    return static_cast<int64_t>(changed->size());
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
    RecordReadBatch batch;  // the list counts asked once for all the rows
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

/*
 * Edits the rows of a document by position (insert, move, delete) and offers reads and scans of
 * rows across documents. An edit runs inside rowEditUnit: it reads the rows, shifts or renumbers
 * their rowOrder, saves the changed rows and then saves the document through rowEditSaveDoc. The
 * edits rely on getListOfDocSync, which hands back rows numbered 1, 2, 3 and so on without gaps.
 * The reads and scans pass their arguments to the store through RowEditOps, several of them after
 * a short cut for input that can match nothing.
 */
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/record_id.h"
#include "model/om_api/doc.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/order_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/objectdb_dao/doc_row_idao.h"

namespace neska {

namespace {

struct RowEditOps : TableLDAO<RowEditOps, DocRow, DocRowSDAO, DocRowIDAO> {
    static constexpr const char* kClassName = "DocRowLDAO";
};

std::string rowEditNumber(int64_t n) { return std::to_string(n); }

// The edit run as one unit of work from the document as it came (again after a lock); a failure
// gives the document object back as it was.
std::string rowEditUnit(Doc& doc, const std::function<std::string()>& work) {
    // A full copy, because the work changes the caller's document while it runs. The work may run
    // more than once, so it must read its rows inside the lambda and reset whatever it sets
    // outside of it, as rowMove does with its saved flag.
    const Doc before = doc;
    std::string error = UnitOfWork::run([&]() -> std::string {
        doc = before;
        return work();
    });
    // Needed although each run starts from the copy: the last failed run may have left its changes
    // in doc.
    if (!error.empty()) doc = before;
    return error;
}

// The document saved after an edit of its rows (totals recomputed).
std::string rowEditSaveDoc(Doc& doc, bool isToSynchronize) {
    // The flag is set on the caller's own object; if the edit fails, rowEditUnit puts the former
    // value back.
    doc.isEditing = true;
    return DocLDAO::save(doc, true, isToSynchronize);
}

}  // namespace

// A position without a row is a failure here, not an empty answer, so a caller that gets a value
// can use it at once. A failed read keeps its own error text, apart from the INDEX NOT FOUND one.
Result<DocRow> DocRowLDAO::getByIndex(const Doc& doc, int64_t position) {
    // A document never stored has no rows: no read.
    Result<std::optional<DocRow>> row =
        isNewRecordId(doc.id) ? Result<std::optional<DocRow>>(std::optional<DocRow>{})
                              : RowEditOps::read("getByIndex", [&](const auto& s) { return s.getByIndexSync(doc.id, position); });
    if (!row.ok()) return failure(row.error());
    const std::string call = doc.toString() + ", " + rowEditNumber(position);
    if (!row.value()) {
        const std::string text = "*** ERROR *** rowGetByIndex(" + call + ") : INDEX NOT FOUND";
        LogService::error(text);
        return failure(text);
    }
    LogService::info("DocRowLDAO.getByIndex(" + call + ") : -> " + row.value()->toString(true));
    return std::move(*row.value());
}

// Opens a gap at the position, puts an empty row into it and returns that row as it was saved. Any
// error ends the unit, and the caller's document is given back unchanged.
Result<DocRow> DocRowLDAO::rowInsertBlank(Doc& doc, int64_t position) {
    LogService::info("   rowInsertBlank(doc " + doc.toString() + ", index " + rowEditNumber(position) + "):");
    DocRow made;
    std::string error = rowEditUnit(doc, [&]() -> std::string {
        Result<std::vector<DocRow>> rows = getListOfDocSync(doc);
        if (!rows.ok()) return rows.error();
        const int64_t count = static_cast<int64_t>(rows->size());
        // One past the end is allowed and appends: with 3 rows the positions 1 to 4 are valid, and
        // in an empty document only 1.
        if (position < 1 || position > count + 1) {
            const std::string text = "ERROR: rowInsertBlank(" + doc.toString() + ", " + rowEditNumber(position) +
                                     ") : INDEX OUT OF BOUNDS";
            LogService::error(text);
            return text;
        }
        // Rows from the position on go up by one. With 3 rows and position 2, rows 2 and 3 become
        // 3 and 4, and 2 is free for the blank. Between two saves a pair of stored rows can share
        // a number, so the loop must run to its end before the rows are read by position again.
        for (DocRow& row : rows.value()) {
            if (row.rowOrder < position) continue;
            ++row.rowOrder;
            if (std::string e = justSaveSync(row); !e.empty()) return e;
        }
        // createSync already drew a docRowId checked against the stored ones.
        Result<DocRow> blank = createWithItem(nullptr);
        if (!blank.ok()) return blank.error();
        // The row belongs to the document by its local id and also names it by journal and number,
        // the pair by which the import looks documents up.
        blank->doc_id = doc.id;
        blank->journalId = doc.journalId;
        blank->number = doc.number;
        blank->rowOrder = position;
        if (std::string e = justSaveSync(blank.value()); !e.empty()) return e;
        // Comes after the row saves, because the totals are to be computed from the rows as they
        // now stand.
        if (std::string e = rowEditSaveDoc(doc, true); !e.empty()) return e;
        made = std::move(blank).value();
        return "";
    });
    if (!error.empty()) return failure(error);
    LogService::info("    -> total " + doc.toString());
    return made;
}

// Takes the row out at one position and puts it in at the other, so that it ends exactly at the
// new index. Only the rows between the two positions are saved again, then the moved row and the
// document.
std::string DocRowLDAO::rowMove(Doc& doc, int64_t from, int64_t to) {
    LogService::info("   rowMoveBefore(doc " + doc.toString() + ", movedIndex " + rowEditNumber(from) +
                     ", newIndex " + rowEditNumber(to) + "):");
    bool saved = false;
    std::string error = rowEditUnit(doc, [&]() -> std::string {
        // An earlier run may have set this before its document save failed; without the reset a
        // repeated run could report a save that did not happen.
        saved = false;
        Result<std::vector<DocRow>> rows = getListOfDocSync(doc);
        if (!rows.ok()) return rows.error();
        const int64_t count = static_cast<int64_t>(rows->size());
        // Unlike an insert, a move has no place past the end. The check comes before the one for
        // equal positions, so moving 9 to 9 in a document of 3 rows is still an error.
        if (from < 1 || from > count || to < 1 || to > count) {
            const std::string text = "ERROR: rowMove(" + doc.toString() + ", " + rowEditNumber(from) + ", " +
                                     rowEditNumber(to) + ") : INDEX OUT OF BOUNDS";
            LogService::error(text);
            return text;
        }
        // Nothing to move is a success, but the document is not saved and no total is logged.
        if (from == to) return "";
        // Read after the list, whose renumbering makes the stored positions match the ones just
        // checked.
        Result<DocRow> moved = getByIndex(doc, from);
        if (!moved.ok()) return moved.error();
        for (DocRow& row : rows.value()) {
            // The moved row is also in the list; it gets its new place after the loop.
            if (row.id == moved->id) continue;
            int64_t shift = 0;
            // Moving down closes the gap left behind: from 2 to 4, rows 3 and 4 become 2 and 3.
            // Moving up makes room: from 4 to 2, rows 2 and 3 become 3 and 4.
            if (from < to && row.rowOrder > from && row.rowOrder <= to) shift = -1;
            if (from > to && row.rowOrder >= to && row.rowOrder < from) shift = 1;
            if (shift == 0) continue;
            row.rowOrder += shift;
            if (std::string e = justSaveSync(row); !e.empty()) return e;
        }
        moved->rowOrder = to;
        if (std::string e = justSaveSync(moved.value()); !e.empty()) return e;
        saved = true;
        return rowEditSaveDoc(doc, true);
    });
    if (error.empty() && saved) LogService::info("    -> total " + doc.toString());
    return error;
}

// The row is deleted first, then the rest renumbered, then the document saved, so that numbers and
// totals are made without it. The copy of the row read at the start is kept, because its docRowId2
// is still needed at the end.
std::string DocRowLDAO::rowDelete(Doc& doc, int64_t position) {
    LogService::info("   rowDelete(doc " + doc.toString() + ", index " + rowEditNumber(position) + "):");
    std::string error = rowEditUnit(doc, [&]() -> std::string {
        Result<DocRow> row = getByIndex(doc, position);
        if (!row.ok()) return "Exception: " + row.error();
        // delete_ takes the applied stock effect out, once.
        if (std::string e = delete_(row.value()); !e.empty()) return e;
        if (std::string e = _updateRowOrder(doc); !e.empty()) return e;
        // Insert and move ask for synchronization in any case; a delete asks for it only when
        // isDbCloud says so.
        if (std::string e = rowEditSaveDoc(doc, SessionService::isDbCloud()); !e.empty()) return e;
        // Only a row that points to another row has a delivered quantity to bring up to date
        // there. That update belongs to the unit, so its error fails the whole delete.
        if (row->docRowId2.empty()) return "";
        return OrderLDAO::orderUpdateDlv(doc, row.value(), true);
    });
    if (error.empty()) LogService::info("    -> total " + doc.toString());
    return error;
}

// The position counts up for rows that already fit as well, and only those that differ are saved.
std::string DocRowLDAO::_updateRowOrder(const Doc& doc) {
    // The read renumbers already; the walk writes what a row read elsewhere may still differ in.
    Result<std::vector<DocRow>> rows = getListOfDocSync(doc);
    if (!rows.ok()) return rows.error();
    int64_t position = 0;
    for (DocRow& row : rows.value()) {
        if (row.rowOrder == ++position) continue;
        row.rowOrder = position;
        if (std::string e = justSaveSync(row); !e.empty()) return e;
    }
    return "";
}

// A short text of the first rows, one per line, with the item code or, for a row without one, its
// name. The read asks for three rows though two are shown: the third only tells whether to add the
// dots. A document never stored gives an empty text.
Result<std::string> DocRowLDAO::getFirstRows(const Doc& doc) {
    if (isNewRecordId(doc.id)) return std::string();
    Result<std::vector<DocRow>> rows =
        RowEditOps::list("getFirstRows", [&](const auto& s) { return s.getFirstRowsSync(doc.id, 3); });
    if (!rows.ok()) return failure(rows.error());
    std::string text;
    for (size_t i = 0; i < rows->size() && i < 2; ++i) {
        const DocRow& row = rows->at(i);
        if (i > 0) text += "\n";
        // Every decimal the quantity holds: 1.5 pieces never show as 2.
        text += NumericTools::formatQty(row.qty, 0) + " x " + (row.itemId.empty() ? row.name : row.itemId) + " " +
                row.colorId + " " + row.size;
    }
    if (rows->size() >= 3) text += " ...";
    return text;
}

Result<std::vector<std::string>> DocRowLDAO::getListRowId2(int64_t docLocalId) {
    if (isNewRecordId(docLocalId)) return std::vector<std::string>{};
    return RowEditOps::guarded<std::vector<std::string>>(
        "getListRowId2", [&](const auto& s) { return s.getListRowId2(docLocalId); });
}

Result<std::vector<DocRow>> DocRowLDAO::getDocRowsByItemIdSync(const std::string& itemId, bool sortByColorId) {
    return RowEditOps::list("getDocRowsByItemIdSync",
                            [&](const auto& s) { return s.getDocRowsByItemIdSync(itemId, sortByColorId); });
}

Result<std::vector<DocRow>> DocRowLDAO::getItemHistorySync(const std::string& itemId) {
    return RowEditOps::list("getItemHistorySync", [&](const auto& s) { return s.getItemHistorySync(itemId); });
}

// Both callbacks are handed to the store as they are; this method calls neither itself.
Result<int64_t> DocRowLDAO::scanItemHistorySync(const std::string& itemId, const std::function<void()>& restart,
                                                const std::function<void(const DocRowSDAO::HistoryRow&)>& eachRow) {
    return RowEditOps::number("scanItemHistorySync",
                              [&](const auto& s) { return s.scanItemHistorySync(itemId, restart, eachRow); });
}

// An empty list of journals means no rows, not the rows of all journals. The other methods here
// that take journals and dates keep to the same rule.
Result<std::vector<DocRow>> DocRowLDAO::getListForJournals(const std::vector<std::string>& journals,
                                                           const DateTime& from, const DateTime& to) {
    if (journals.empty()) return std::vector<DocRow>{};
    return RowEditOps::list("getListForJournals",
                            [&](const auto& s) { return s.getListForJournalsSync(journals, from, to); });
}

Result<int64_t> DocRowLDAO::scanForJournals(const std::vector<std::string>& journals, const DateTime& from,
                                            const DateTime& to, const std::function<void()>& restart,
                                            const std::function<bool(DocRow&)>& eachRow) {
    // With no journals neither restart nor eachRow is called, so a caller must not count on
    // restart to set up its state.
    if (journals.empty()) return int64_t{0};
    return RowEditOps::number("scanForJournals", [&](const auto& s) {
        return s.scanForJournalsSync(journals, from, to, restart, eachRow);
    });
}

Result<int64_t> DocRowLDAO::scanColumnsForJournals(const std::vector<std::string>& journals, const DateTime& from,
                                                   const DateTime& to, const std::vector<std::string>& columns,
                                                   const std::function<void()>& restart,
                                                   const std::function<bool(DocRow&)>& eachRow) {
    if (journals.empty()) return int64_t{0};
    return RowEditOps::number("scanColumnsForJournals", [&](const auto& s) {
        return s.scanColumnsForJournalsSync(journals, from, to, columns, restart, eachRow);
    });
}

// Has no short cut for an empty list of types, unlike the scans by journal: the list goes to the
// store as given.
Result<int64_t> DocRowLDAO::scanByItem(const std::vector<std::string>& journalTypes, bool sortByColorId,
                                       const std::function<void()>& restart,
                                       const std::function<bool(DocRow&)>& eachRow) {
    return RowEditOps::number("scanByItem", [&](const auto& s) {
        return s.scanByItemSync(journalTypes, sortByColorId, restart, eachRow);
    });
}

Result<DocRowSDAO::RowsAndItems> DocRowLDAO::getItemIdsForJournals(const std::vector<std::string>& journals,
                                                                   const DateTime& from, const DateTime& to) {
    // A value-initialized result, so callers need no separate case for no journals.
    if (journals.empty()) return DocRowSDAO::RowsAndItems{};
    return RowEditOps::guarded<DocRowSDAO::RowsAndItems>("getItemIdsForJournals",
                            [&](const auto& s) { return s.getItemIdsForJournalsSync(journals, from, to); });
}

Result<int64_t> DocRowLDAO::countForJournals(const std::vector<std::string>& journals, const DateTime& from,
                                             const DateTime& to) {
    if (journals.empty()) return int64_t{0};
    return RowEditOps::number("countForJournals",
                              [&](const auto& s) { return s.countForJournalsSync(journals, from, to); });
}

}  // namespace neska

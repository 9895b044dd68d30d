/*
 * Answers questions about document heads, partly with SQL written here and partly through the
 * filter lists of BaseSDAO. Reads hand back a Result, which keeps an engine error apart from an
 * empty answer; writes hand back the error text, empty when done. A write of one statement runs it
 * first and tells ChangeNotes only when it went through, so a failed one announces nothing. The
 * conditions of the reads leave deleted heads out, except for the highest number ever given.
 */
#include "store/dao_sqlite/doc_sdao.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"
#include "model/dictionary/tables/dic_doc.h"
#include "store/dao_sqlite/sqlite_schema.h"
#include "store/services/change_feed.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"

namespace neska {

// The header declares this instantiation extern, so the code of BaseSDAO for Doc is generated
// here; without this line the users of the header would not link.
template class BaseSDAO<Doc>;

namespace {

// Shared by the count and the list below, so that both follow one condition and cannot drift
// apart.
constexpr const char* kDocToSendWhere = " WHERE [isToSynchronize] = 1 AND [isEditing] = 0 AND [deleted] = 0";

}  // namespace

DocSDAO::DocSDAO() : BaseSDAO(std::make_shared<DicDoc>(), [] { return Doc(); }) {}

Result<int64_t> DocSDAO::getLastNumberSync(const std::string& journalId) const {
    return selectNumber("SELECT MAX([number]) AS maxNumber FROM " + quotedTable() +
                            " WHERE [journalId] = ? AND [deleted] = 0",
                        {journalId}, "maxNumber");
}

// With documents 7 and 8 in the journal and 8 deleted, this answers 8 where getLastNumberSync
// answers 7.
Result<int64_t> DocSDAO::getLastNumberWithDeletedSync(const std::string& journalId) const {
    return selectNumber("SELECT MAX([number]) AS maxNumber FROM " + quotedTable() + " WHERE [journalId] = ?",
                        {journalId}, "maxNumber");
}

Result<std::optional<Doc>> DocSDAO::getByJournalIdNumberSync(const std::string& journalId, int64_t number) const {
    // The statement the filter list would make of these three, written once.
    return first("SELECT * FROM " + quotedTable() + " WHERE [journalId] = ? AND [number] = ? AND [deleted] = ? LIMIT 1",
                 {journalId, number, int64_t{0}});
}

Result<std::vector<Doc>> DocSDAO::getListLinkedToSync(const std::string& journalId2, int64_t number2) const {
    const std::string where = " WHERE [journalId2] = ? AND [number2] = ? AND [deleted] = 0";
    const SqlValues values{journalId2, number2};
    // INDEXED BY makes SQLite refuse the statement when it cannot use that index, instead of
    // choosing another plan, so an error here is not yet the answer. Both attempts share the same
    // condition and values; if the second fails too, its error is the one returned.
    Result<SqlRows> rows = selectRows("SELECT * FROM " + quotedTable() + " INDEXED BY " +
                                          SqliteSchema::indexName(tableName(), {"journalId2", "number2"}) + where,
                                      values);
    // Without its index (a folder being built) the plain statement still answers.
    if (!rows.ok()) rows = selectRows("SELECT * FROM " + quotedTable() + where, values);
    return toRecords(rows);
}

Result<std::optional<Doc>> DocSDAO::getFirstInJournalIdSync(const std::string& journalId) const {
    Result<std::vector<Doc>> found =
        getListFilterSync({.count = 1, .filters = {{"journalId", journalId}, {"deleted", false}}});
    if (!found.ok()) return failure(found.error());
    if (found->empty()) return std::nullopt;
    return std::move(found->front());
}

namespace {

// Keeps three outcomes apart for the two date reads: a failed read stays a failure, no head found
// is a success without a date, and otherwise the first head's date is taken, which is why the
// callers sort and ask for one.
Result<std::optional<DateTime>> docSdaoDateOf(const Result<std::vector<Doc>>& found) {
    if (!found.ok()) return failure(found.error());
    if (found->empty()) return std::optional<DateTime>{};
    return found->front().date;
}

}  // namespace

Result<std::optional<DateTime>> DocSDAO::getFirstDateSync(const std::optional<DateTime>& after) const {
    SqlFilterMap filters{{"deleted", false}};
    // The bound is strict: a head dated exactly `after` is skipped, so passing the last answer
    // back in moves on to the next later date. Without `after` the year 1 bound stays, because a
    // head without date would sort first upwards and hide the real earliest date.
    if (after) filters.set("date>", *after);
    else filters.set("date>", DateTime::utc(1, 1, 1));
    return docSdaoDateOf(getListFilterSync({.count = 1, .filters = filters, .sortProperties = {SqlSortProperty::asc("date")}}));
}

Result<std::optional<DateTime>> DocSDAO::getLastDateSync() const {
    // A head without date sorts last downwards.
    return docSdaoDateOf(getListFilterSync(
        {.count = 1, .filters = {{"deleted", false}}, .sortProperties = {SqlSortProperty::desc("date")}}));
}

Result<std::optional<Doc>> DocSDAO::getSameKeyObjectSync(const Doc& doc) const {
    Result<std::optional<Doc>> same = BaseSDAO::getSameKeyObjectSync(doc);
    // An error or a match from the base lookup is final; the journal and number are tried only
    // when it found nothing.
    if (!same.ok() || same.value() || doc.number == 0) return same;
    // Two are enough: one of them may be the document itself.
    Result<std::vector<Doc>> found = getListFilterSync(
        {.count = 2, .filters = {{"journalId", doc.journalId}, {"number", doc.number}, {"deleted", false}},
         .sortProperties = {SqlSortProperty::asc("id")}});
    if (!found.ok()) return failure(found.error());
    // For a document with id 5 and stored heads 5 and 9 under the same number, 5 is skipped and 9
    // returned. With a limit of one, only 5 would be read and the duplicate missed.
    for (Doc& other : found.value())
        if (other.id != doc.id) return std::optional<Doc>(std::move(other));
    return std::optional<Doc>{};
}

Result<int64_t> DocSDAO::countIsToSynchronizeSync() const {
    return selectNumber("SELECT COUNT(*) AS n FROM " + quotedTable() + kDocToSendWhere, {}, "n", true);
}

Result<std::vector<Doc>> DocSDAO::getListIsToSynchronizeSync() const {
    return toRecords(selectRows("SELECT * FROM " + quotedTable() + kDocToSendWhere, {}, true));
}

std::string DocSDAO::deleteByIdSync(int64_t id) const {
    std::string e = SqliteService::tryExecuteSqlSync("DELETE FROM " + quotedTable() + " WHERE [id] = ?", {id}, isLocal());
    if (e.empty()) ChangeNotes::row(tableName(), id, isLocal());
    return e;
}

std::string DocSDAO::deleteEverySync() const {
    std::string e = SqliteService::tryExecuteSqlSync("DELETE FROM " + quotedTable(), {}, isLocal());
    if (e.empty()) ChangeNotes::wholeTable(tableName(), isLocal());
    return e;
}

std::string DocSDAO::setSelectedSync(int64_t id, bool selected) const {
    std::string e = SqliteService::tryExecuteSqlSync("UPDATE " + quotedTable() + " SET [isSelected] = ? WHERE [id] = ?",
                                                     {selected, id}, isLocal());
    if (e.empty()) ChangeNotes::row(tableName(), id, isLocal());
    return e;
}

std::string DocSDAO::setSelectedAllSync(const std::vector<int64_t>& ids, bool selected) const {
    if (ids.empty()) return "";
    const std::string sql = "UPDATE " + quotedTable() + " SET [isSelected] = ? WHERE [id] = ?";
    // The first error text ends the loop and goes back through the transaction: with ids 4, 7, 9
    // and a failure at 7, 9 is not tried and the tick of 4 does not stay.
    return SqliteService::runInTransaction(
        [&]() -> std::string {
            ChangeNotes::AsWholeTable whole(tableName(), isLocal());
            for (int64_t id : ids) {
                // The tests' fault seam sees what is written: the head's id and its tick.
                Doc written;
                written.id = id;
                written.isSelected = selected;
                if (std::string fault = StoreFaults::putFault(tableName(), written, false); !fault.empty()) return fault;
                if (std::string e = SqliteService::tryExecuteSqlSync(sql, {selected, id}, isLocal()); !e.empty())
                    return e;
            }
            return "";
        },
        isLocal());
}

}  // namespace neska

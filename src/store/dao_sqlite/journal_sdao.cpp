/*
 * Reads journals from the SQLite table in three ways: a sorted list of whole records, a count
 * turned into a yes or no, and a read of two columns for one journal. Deleted journals count in
 * none of them, and a failed read reaches the caller as an error, apart from an empty result.
 */
#include "store/dao_sqlite/journal_sdao.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "model/dictionary/tables/dic_journal.h"

namespace neska {

template class BaseSDAO<Journal>;

JournalSDAO::JournalSDAO() : BaseSDAO(std::make_shared<DicJournal>(), [] { return Journal(); }) {}

Result<std::vector<Journal>> JournalSDAO::getJournalsOfTypesSync(const std::vector<std::string>& types) const {
    // An empty IN list would select nothing anyway; no statement for it.
    if (types.empty()) return std::vector<Journal>{};
    return getListFilterSync({.filters = {{"type", types}, {"deleted", false}, {"isHidden", false}},
                              .sortProperties = {SqlSortProperty::asc("displayOrder")}});
}

Result<bool> JournalSDAO::isSaleJournalVatIncludedEqualSync(bool isVatIncluded) const {
    // No row counts as none.
    Result<int64_t> count = selectNumber(
        "SELECT COUNT(*) as cnt FROM " + quotedTable() +
            " WHERE deleted = 0 AND isHidden = 0 AND type IN (?, ?, ?, ?) AND isVatIncluded = ?",
        {std::string("CO"), std::string("CD"), std::string("CI"), std::string("CC"), int64_t{isVatIncluded ? 1 : 0}},
        "cnt");
    if (!count.ok()) return failure(count.error());
    // Two matching journals give true; none gives false, which is an answer and not an error.
    return count.value() > 0;
}

Result<std::optional<Journal>> JournalSDAO::getPricingFactsSync(const std::string& journalId) const {
    // Only the deleted flag is tested here, so a hidden journal is found too, unlike in the two
    // methods above.
    Result<std::optional<SqlRow>> row = selectFirst(
        "SELECT [type], [isVatIncluded] FROM " + quotedTable() + " WHERE [journalId] = ? AND [deleted] = 0 LIMIT 1",
        {journalId});
    if (!row.ok()) return failure(row.error());
    if (!row.value()) return std::optional<Journal>{};
    // Just the journal id, the type and the VAT flag are filled; the other fields keep their
    // defaults, so this is no full record.
    Journal journal;
    journal.journalId = journalId;
    journal.type = row.value()->text("type");
    journal.isVatIncluded = row.value()->integer("isVatIncluded") != 0;
    return std::optional<Journal>(std::move(journal));
}

}  // namespace neska

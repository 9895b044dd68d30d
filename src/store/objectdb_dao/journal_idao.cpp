#include "store/objectdb_dao/journal_idao.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "model/dictionary/tables/dic_journal.h"

namespace neska {

template class BaseIDAO<Journal>;

JournalIDAO::JournalIDAO() : BaseIDAO(std::make_shared<DicJournal>()) {}

Result<std::vector<Journal>> JournalIDAO::getJournalsOfTypesSync(const std::vector<std::string>& types) const {
    // An empty list selects nothing: no query for it.
    if (types.empty()) return std::vector<Journal>{};
    return getListFilterSync({.filters = {{"type", types},
                                          {"deleted", false},
                                          {"isHidden", false}},
                              .sortProperties = {SqlSortProperty::asc("displayOrder")}});
}

Result<bool> JournalIDAO::isSaleJournalVatIncludedEqualSync(bool isVatIncluded) const {
    Result<int64_t> count = getCountFilterSync({{"deleted", false},
                                                {"isHidden", false},
                                                {"type", {DynValue("CO"), DynValue("CD"), DynValue("CI"), DynValue("CC")}},
                                                {"isVatIncluded", isVatIncluded}});
    if (!count.ok()) return failure(count.error());
    return count.value() > 0;
}

Result<std::optional<Journal>> JournalIDAO::getPricingFactsSync(const std::string& journalId) const {
    Result<std::optional<Journal>> found = getByKeySync(journalId);
    if (!found.ok() || !found.value()) return found;
    Journal journal;
    journal.journalId = journalId;
    journal.type = found.value()->type;
    journal.isVatIncluded = found.value()->isVatIncluded;
    return std::optional<Journal>(std::move(journal));
}

}  // namespace neska

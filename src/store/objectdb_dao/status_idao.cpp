/*
 * Reads statuses through the list and first-match calls of the base class, adding no more than
 * filters and a sort order. Both reads leave deleted statuses out.
 */
#include "store/objectdb_dao/status_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_status.h"

namespace neska {

template class BaseIDAO<Status>;

StatusIDAO::StatusIDAO() : BaseIDAO(std::make_shared<DicStatus>()) {}

Result<std::optional<Status>> StatusIDAO::getByEntityJournalTypeStatusSync(const std::string& entity,
                                                                           const std::string& journalType,
                                                                           const std::string& status) const {
    return firstOf("getByEntityJournalTypeStatusSync",
                   {.count = 1,
                    .filters = {{"entity", entity}, {"journalType", journalType}, {"status", status}, {"deleted", false}}});
}

Result<std::vector<Status>> StatusIDAO::getList() const {
    // The filters hold entity and journalType to one value each, so the first two sort keys never
    // differ and status alone decides the order.
    return getListFilterSync({.filters = {{"entity", "D"}, {"journalType", "SO"}, {"deleted", false}},
                              .sortProperties = {SqlSortProperty::asc("entity"), SqlSortProperty::asc("journalType"),
                                                 SqlSortProperty::asc("status")}});
}

}  // namespace neska

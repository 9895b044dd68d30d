#include "store/objectdb_dao/analytics_structure_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_analytics_structure.h"

namespace neska {

template class BaseIDAO<AnalyticsStructure>;

AnalyticsStructureIDAO::AnalyticsStructureIDAO() : BaseIDAO(std::make_shared<DicAnalyticsStructure>()) {}

Result<std::optional<AnalyticsStructure>> AnalyticsStructureIDAO::getByEntityLevelSync(const std::string& entity,
                                                                                       const std::string& level) const {
    return firstOf("getByEntityLevelSync",
                   {.count = 1, .filters = {{"entity", entity}, {"level", level}, {"deleted", false}}});
}

Result<std::vector<AnalyticsStructure>> AnalyticsStructureIDAO::getListSync() const {
    return getListFilterSync(
        {.filters = {{"entity", "A"}, {"deleted", false}}, .sortProperties = {SqlSortProperty::asc("level")}});
}

}  // namespace neska

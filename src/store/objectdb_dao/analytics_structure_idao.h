#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/analytics_structure.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<AnalyticsStructure>;

// The analytic levels of each entity in the object database: the twin of AnalyticsStructureSDAO.
// A few records per entity: the levels are read by testing every record.
class AnalyticsStructureIDAO : public BaseIDAO<AnalyticsStructure> {
public:
    AnalyticsStructureIDAO();

    // The first not-deleted level (by local id) with exactly that entity and level.
    Result<std::optional<AnalyticsStructure>> getByEntityLevelSync(const std::string& entity,
                                                                   const std::string& level) const;
    // The not-deleted levels of the items (entity "A"), by level.
    Result<std::vector<AnalyticsStructure>> getListSync() const;
};

}  // namespace neska

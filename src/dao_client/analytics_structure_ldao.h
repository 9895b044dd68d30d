#pragma once

#include <string>
#include <vector>

#include "om_api/analytics_structure.h"
#include "tools/result.h"

namespace neska {

// The analytic levels (plans) of each entity. Only the readers that the settings need are here;
// the rest of the table's operations come with the analytics screens.
class AnalyticsStructureLDAO {
public:
    // The not-deleted levels of the items (entity "A"), by level.
    static Result<std::vector<AnalyticsStructure>> getListSync();
    // The stored level, else a new unsaved one named "Analytics <level>", not a child; the error
    // when the levels (or the new one's sysUId) cannot be checked.
    static Result<AnalyticsStructure> getByEntityLevelCreateSync(const std::string& entity, const std::string& level);
};

}  // namespace neska

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/analytics_structure.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The analytic levels (plans) of each entity: a level's name, and whether its codes hang under a
// code of the previous level. Levels arrive through the server import, or from the analytics
// settings page through save. A level that is not stored is not an error: it is made in memory,
// named "Analytics <level>" and no child, and never stored by these readers.
//
// Reads answer a Result: a read that cannot run is its error text, never "no level".
class AnalyticsStructureLDAO {
public:
    // A new unsaved level with a fresh sysUId, its lists sized; the error when the sysUId cannot
    // be checked.
    static Result<AnalyticsStructure> create();
    static void resize(AnalyticsStructure& level);

    static Result<std::optional<AnalyticsStructure>> getByExternalIdSync(int64_t externalIntId);
    static Result<std::optional<AnalyticsStructure>> getByExternalId(int64_t externalIntId);
    // By server id (unless held under another sysUId, logged), else by entity and level.
    static Result<std::optional<AnalyticsStructure>> getLocalObject(const AnalyticsStructure& imported);
    [[nodiscard]] static std::string justSaveSync(AnalyticsStructure& record);
    // Stamped and stored; in a cloud folder marked for export (a deleted level the server holds
    // too), the export asked for once the enclosing transaction is kept.
    [[nodiscard]] static std::string save(AnalyticsStructure& record);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<AnalyticsStructure>& levels);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<AnalyticsStructure>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    // By entity, then level; count 0: all.
    static Result<std::vector<AnalyticsStructure>> getListFilter(const SqlFilterMap& filters, int64_t count = 0,
                                                                 int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);

    // The not-deleted level, or none.
    static Result<std::optional<AnalyticsStructure>> getByEntityLevelSync(const std::string& entity,
                                                                          const std::string& level);
    // The stored level, else a new unsaved one named "Analytics <level>", not a child; the error
    // when the levels (or the new one's sysUId) cannot be checked.
    static Result<AnalyticsStructure> getByEntityLevelCreateSync(const std::string& entity, const std::string& level);
    static Result<AnalyticsStructure> getByEntityLevelCreate(const std::string& entity, const std::string& level) {
        return getByEntityLevelCreateSync(entity, level);
    }
    // Whether the codes of the level hang under codes of the previous one. Level "1" has no
    // previous level: false without reading; a level that is not stored: false.
    static Result<bool> isChildOfPrevious(const std::string& entity, const std::string& level);
    // The display name of an item level (its first name), the label of that level's field.
    static Result<std::string> getNameSync(const std::string& level);
    static Result<std::string> getName(const std::string& level) { return getNameSync(level); }
    // The not-deleted levels of the items (entity "A"), by level.
    static Result<std::vector<AnalyticsStructure>> getListSync();
};

}  // namespace neska

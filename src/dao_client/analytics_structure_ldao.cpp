/*
 * Reads the analytic levels from the local store and prepares a new record for a level that has
 * none. Both methods run their query through TableLDAO's list call and return errors inside the
 * Result.
 */
#include "dao_client/analytics_structure_ldao.h"

#include "dao_client/table_ldao.h"
#include "dao_sqlite/table_sdaos.h"

namespace neska {

namespace {

struct AnalyticsStructureOps : TableLDAO<AnalyticsStructureOps, AnalyticsStructure, AnalyticsStructureSDAO> {
    static constexpr const char* kClassName = "AnalyticsStructureLDAO";
    static constexpr const char* kCollection = "analyticsStructures";
};

}  // namespace

Result<std::vector<AnalyticsStructure>> AnalyticsStructureLDAO::getListSync() {
    return AnalyticsStructureOps::list("getListSync", [](const AnalyticsStructureSDAO& s) {
        return s.getListFilterSync(
            {.filters = {{"entity", "A"}, {"deleted", false}}, .sortProperties = {BaseLDAO::sqlSortAsc("level")}});
    });
}

// Despite its name, this stores nothing: the caller must save a new record, and a second call
// before that builds another one.
Result<AnalyticsStructure> AnalyticsStructureLDAO::getByEntityLevelCreateSync(const std::string& entity,
                                                                               const std::string& level) {
    Result<std::vector<AnalyticsStructure>> found =
        AnalyticsStructureOps::list("getByEntityLevelCreateSync", [&](const AnalyticsStructureSDAO& s) {
            return s.getListFilterSync(
                {.count = 1, .filters = {{"entity", entity}, {"level", level}, {"deleted", false}}});
        });
    // A failed read must not pass for a missing level, or a second record could be made for one
    // that exists.
    if (!found.ok()) return failure(found.error());
    if (!found->empty()) return std::move(found->front());
    Result<AnalyticsStructure> made = AnalyticsStructureOps::createBase();
    if (!made.ok()) return made;
    AnalyticsStructure created = std::move(made).value();
    created.entity = entity;
    created.level = level;
    // The name is the text from TS::l, a space and the level, so level "2" gives a name ending in
    // " 2".
    created.names = {TS::l("1366^Analytics") + " " + level};
    // A new level starts independent of the one before it; the caller may change this before
    // saving.
    created.isChildOfPreviousLevel = false;
    return created;
}

}  // namespace neska

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/analytics.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<Analytics>;

// The analytic codes in the object database: the twin of AnalyticsSDAO. The codes of one entity
// and level walk the index entity_level_analyticsId, in code order.
class AnalyticsIDAO : public BaseIDAO<Analytics> {
public:
    AnalyticsIDAO();

    // A page of the codes of one entity and level with that deleted flag, by code: under that
    // parent when it is given ("" : every parent), of which one name contains the filter text
    // ignoring case when it is given (tested on the codes, so the page is cut after the test).
    // count 0: all (the offset then counts for nothing, as on SQLite).
    Result<std::vector<Analytics>> getList(const std::string& entity, const std::string& level, int64_t count,
                                           const std::string& filter, bool isDeleted, int64_t offset,
                                           const std::string& parentId) const;
    // The not-deleted codes of one entity and level under exactly that parent ("" : those without
    // one), by code.
    Result<std::vector<Analytics>> getListChild(const std::string& entity, const std::string& level,
                                                const std::string& parentId) const;
    // Another not-deleted code with the same entity, level and code, and that parent when one is
    // given; never the record itself.
    Result<std::optional<Analytics>> getSameKeyObjectSync(const Analytics& record,
                                                          const std::optional<std::string>& parentId) const;
    // The same, with the record's parent when its level is a child of the previous one (a level
    // above "1" whose stored definition says so): two parents may each have a code of that name.
    Result<std::optional<Analytics>> getSameKeyObjectSync(const Analytics& record) const override;
};

}  // namespace neska

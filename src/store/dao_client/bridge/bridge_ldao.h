#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/base_convert.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// What the plug-ins may list of the folder's data: items ("Item"), third parties
// ("ThirdParty"), document heads ("Doc") and document rows ("DocRow"), with a filter map, sort
// texts and a page, each record in its server JSON form.
//
// A plug-in's input never reaches the SQL as text: every filter field and sort name must be a
// column of the table (its dictionary's or a common one), else the call is refused before any
// statement runs; every value is bound.
class BridgeLDAO {
public:
    // "name,desc" is (name, descending), "name,asc" and "name" are (name, ascending); any other
    // ending belongs to the field name. No blank is trimmed and no name is checked here.
    static std::vector<SqlSortProperty> getSortProperties(const std::vector<std::string>& sortTexts);

    // The records of the named class (compared exactly) that the filter map selects, in the
    // order of the sort keys (none given: storage order), one page (count 0: all). The error
    // for an unsupported class name ("getListFilter: unsupported class name X"), a field or
    // sort name that the table does not have, or a query that fails.
    static Result<std::vector<Json>> getListFilter(const std::optional<SqlFilterMap>& filters,
                                                   const std::string& className,
                                                   const std::vector<std::string>& sortTexts, int64_t offset = 0,
                                                   int64_t count = 0);

    // The host function of the plug-ins: the filter map as a JSON object text ("" or "null" for
    // none), a count of 100 unless given. The JSON text of the list, or on any failure (logged)
    // the JSON text of {"error": true, "message": why}. Never throws.
    static std::string getListFilterJson(const std::string& filterJson, const std::string& className,
                                         const std::vector<std::string>& sortTexts, int64_t offset = 0,
                                         int64_t count = 100);

    // A filter map from a JSON object whose values are null, booleans, numbers, texts or lists
    // of those; none for "" or "null". The error for any other text or value.
    static Result<std::optional<SqlFilterMap>> filterFromJson(const std::string& filterJson);
};

}  // namespace neska

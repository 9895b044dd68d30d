#pragma once

#include <string>
#include <vector>

#include "om_client/code_name.h"
#include "services/model/maps.h"

namespace neska {

// The analytic codes. Only the pick lists that the settings need are here; the rest of the
// table's operations come with the analytics screens.
class AnalyticsLDAO {
public:
    // An empty pair first, then the not-deleted codes of that entity and level (the children of
    // parentId when it is given) by code, each with its first name (the code when it has none).
    // When they cannot be read, one pair ("ERROR", why) instead.
    static std::vector<CodeName> getListCodeName(const std::string& entity, const std::string& level,
                                                 const std::string& parentId = "");
    // The same codes, each mapped to itself, the empty one first; ("ERROR", why) likewise.
    static Maps::CodeLabels getMap(const std::string& entity, const std::string& level,
                                   const std::string& parentId = "");
};

}  // namespace neska

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// A named group of users (server table "ugroup").
struct UserGroup : BaseOM {
    std::string userGroupId;
    std::vector<std::string> names;
    std::optional<std::string> rights;  // carried as it stands

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska

#pragma once

#include <cstdint>
#include <string>

namespace neska {

// The arguments of the form route and of the first route.
struct GenFormArguments {
    int64_t objectId = 0;
    std::string title;
    std::string tableName;
    std::string parentTableName;
    int64_t parentId = 0;
    bool hasTitleBar = false;

    bool operator==(const GenFormArguments&) const = default;
};

}  // namespace neska

#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace neska {

// Helpers for the ordered code-to-label maps (Maps::CodeLabels, DicValueMap).
class MapTools {
public:
    // Position of the first entry whose key equals key, counting from 0 in the map's order;
    // notFoundIndex when no key is equal. Positions of some maps are stored data.
    static int getIndexOfKey(const std::vector<std::pair<std::string, std::string>>& map, std::string_view key,
                             int notFoundIndex = -1);
};

}  // namespace neska

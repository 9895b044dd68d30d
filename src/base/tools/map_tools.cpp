/*
 * Finds a key by a linear scan, since the map is a vector in its own order; an empty one gives
 * notFoundIndex.
 */
#include "base/tools/map_tools.h"

namespace neska {

int MapTools::getIndexOfKey(const std::vector<std::pair<std::string, std::string>>& map, std::string_view key,
                            int notFoundIndex) {
    int index = 0;
    for (const auto& entry : map) {
        if (entry.first == key) return index;
        ++index;
    }
    return notFoundIndex;
}

}  // namespace neska

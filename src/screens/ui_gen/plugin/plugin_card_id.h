#pragma once

#include <cstdint>
#include <string_view>

namespace neska {

// The card id of a pick-list entry that has no stored record: a hash of its name that is the same
// in every process and build (std::hash is neither), 63 bits and never 0 or negative, for 0 means
// "none" to the pages.
class PluginCardId {
public:
    static std::int64_t ofName(std::string_view name) {
        std::uint64_t h = 14695981039346656037ull;  // FNV-1a
        for (unsigned char c : name) {
            h ^= c;
            h *= 1099511628211ull;
        }
        const auto id = static_cast<std::int64_t>(h & 0x7FFFFFFFFFFFFFFFull);
        return id == 0 ? 1 : id;
    }
};

}  // namespace neska

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/lookup_code.h"

namespace neska {

// The user's text shortcuts: codes of the lookup table "TEXT_REPLACEMENT" whose code (and first
// alphanumeric value) is the key, second alphanumeric value the description and memo the text
// that a text field puts in place of the key. Screens address a shortcut by its local id.
class TextReplacementLDAO {
public:
    static constexpr const char* kTableName = "TEXT_REPLACEMENT";

    // The not-deleted shortcuts matching the free-text filter, by key (count 0: all).
    static Result<std::vector<LookupCode>> getAll(int64_t count = 100, const std::string& filter = "",
                                                  int64_t offset = 0);
    // The shortcut with that key; none at once for an empty key.
    static Result<std::optional<LookupCode>> get(const std::string& key);
    // The not-deleted shortcut with that local id, however far down the keys it sorts; none for
    // a code of another table.
    static Result<std::optional<LookupCode>> getById(int64_t id);
    // Whether another shortcut than the one with local id `id` holds the key (id below 1: any).
    static Result<bool> keyExists(const std::string& key, int64_t id);

    // Creates (id below 1) or updates the shortcut; "" or why not. An id that no longer exists
    // stores nothing. savedId, when given, receives the stored shortcut's local id.
    [[nodiscard]] static std::string save(int64_t id, const std::string& key, const std::string& description,
                                          const std::string& replacement, int64_t* savedId = nullptr);
    // Deletes the shortcut with that local id; "" or why not.
    [[nodiscard]] static std::string delete_(int64_t id);
};

}  // namespace neska

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace neska {

// One option flag of the folder: what was read or saved, its default and how it is shown.
struct UseValue {
    std::optional<bool> value;  // absent until read, or when the store holds nothing
    bool defaultValue = false;
    std::string name;         // in the language of the moment the table was built; may be empty
    std::string description;  // help text of the settings pages; may be empty
    bool isLogisticsReadOnly = false;  // changed only from the logistics back office in a cloud folder
    bool isAlwaysTrue = false;         // on whatever is stored
};

// The option flags that switch whole areas of the program on or off for a company folder
// (stock, orders, sizes, tariffs, single item fields...). Each option is a boolean setting of
// the folder; this table is its only cache. The table is per thread and built at the first
// call that takes a key.
//
// Every operation that takes a key throws std::out_of_range "Use key <key> not found" for a key
// outside the table, but isInUse and fullKey.
class Use {
public:
    // Builds the table anew: every value absent, names and descriptions translated now.
    static void initCache();
    // Whether the option is on: true for an always-true option, else the stored value, else the
    // default.
    static bool get(const std::string& key);
    // The entry with its value read through the settings store; always-true is not applied.
    static UseValue getUseValue(const std::string& key);
    static std::string getName(const std::string& key);
    static bool isInUse(const std::string& key);
    // The keys in the table's order.
    static std::vector<std::string> keys();
    // Keeps the value (true for an always-true option) and stores the given value under the
    // full key. Answers the store's answer, "" when saved; after a failed write the kept value
    // is dropped again, so that the next read asks the store.
    [[nodiscard]] static std::string save(const std::string& key, bool value);
    [[nodiscard]] static std::string saveSync(const std::string& key, bool value);
    // The setting key: the key itself when it holds "_USE_", else "USE_" and the key.
    static std::string fullKey(const std::string& key);
    // Drops the table (login, logout, change of language).
    static void clearCache();
    // The label of a field of the item dictionary in the session language, or a marker text
    // naming the field when the dictionary has none of that name.
    static std::string _itemLabel(const std::string& fieldName);
    // A local-only or DBF-bridged folder, which offers fewer features than a cloud folder.
    static bool isLightVersion();
};

}  // namespace neska

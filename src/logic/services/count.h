#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace neska {

// One configured list length: what was read or saved, its default and the bounds a read keeps to.
struct CountValue {
    std::optional<int64_t> value;  // absent until read
    int64_t defaultValue = 0;
    int64_t min = 0;
    int64_t max = 0;
};

// The lengths of the repeated fields of records (VAT totals, names per language, values per
// size...), one per key, each an integer setting of the folder ("COUNT_" and the key). The table
// is per thread, like every cache built from a folder.
class Count {
public:
    // The stored count kept within its bounds (the table then holds the bounded count), or the
    // default when nothing is stored. Throws std::out_of_range "Count key '<key>' not found" for
    // a key outside the table.
    static int64_t get(const std::string& key);
    // The place of the key in the table (the same on every thread), -1 for a key outside it; and
    // get's answer for the key at that place, without a search of the table.
    static int slotOf(const std::string& key);
    static int64_t getAt(int slot);
    // Languages of analytic names: the item languages in a folder that feeds an online shop
    // with more item languages than user languages, else the user languages.
    static int64_t getCountAnaLang();
    struct AnaLang {
        bool useItemLanguages = false;
        int64_t itemLanguageCount = 0;
        int64_t userLanguageCount = 0;
    };
    static AnaLang useItemLangForAnaLang();
    static bool useItemLangForAnaLangBool();
    // The entry of a known key (throws std::out_of_range otherwise).
    static CountValue getCountValue(const std::string& key);
    // Keeps the count as given and stores it; answers the store's answer, "" when saved (after a
    // failed write the kept count is dropped again). Throws std::out_of_range
    // "Count key <key> not found" for a key outside the table.
    [[nodiscard]] static std::string saveSync(const std::string& key, int64_t count);
    static bool isInCount(const std::string& key);
    // Forgets what was read; the table stays.
    static void clearCache();
};

}  // namespace neska

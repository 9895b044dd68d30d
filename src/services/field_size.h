#pragma once

#include <optional>
#include <string>

namespace neska {

// One user-adjustable field size: what was read or saved, its default and the bounds the
// settings page accepts.
struct SizeValue {
    std::optional<int> length;  // absent until read
    std::optional<int> dec;     // absent until read
    int defaultLength = 0;
    int defaultDec = 0;
    int minLength = 0;
    int maxLength = 0;
    int minDec = 0;
    int maxDec = 0;
};

// Widths and decimals of record fields that the folder may change, keyed by their size name.
// The table is per thread. Stored sizes are not read yet: every size answers its default.
class FieldSize {
public:
    // The entry, or absent for an unknown key (nothing is read).
    static std::optional<SizeValue> get(const std::string& key);
    // Throw std::out_of_range "Size key <key> not found" for a key outside the table.
    static int getLength(const std::string& key);
    static int getDec(const std::string& key);
    static bool isInSize(const std::string& key);
    // Forgets what was read; the table stays.
    static void clearCache();
};

}  // namespace neska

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

// Widths and decimals of record fields that the folder may change, keyed by their size name,
// stored as the integer settings "SIZE_<key>_LEN" and "SIZE_<key>_DEC". The table is per thread.
// Reads are not kept to the bounds: those serve the settings page.
class FieldSize {
public:
    // The entry, or absent for an unknown key (nothing is read).
    static std::optional<SizeValue> get(const std::string& key);
    // Throw std::out_of_range "Size key <key> not found" for a key outside the table.
    static int getLength(const std::string& key);
    static int getDec(const std::string& key);
    // Keep the value as given and store it; the store's answer, "" when saved (after a failed
    // write the kept value is dropped again). Throw like getLength for an unknown key.
    [[nodiscard]] static std::string saveLengthSync(const std::string& key, int length);
    [[nodiscard]] static std::string saveDecSync(const std::string& key, int dec);
    static bool isInSize(const std::string& key);
    // Forgets what was read; the table stays.
    static void clearCache();
};

}  // namespace neska

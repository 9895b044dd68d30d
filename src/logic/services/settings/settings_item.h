/*
 * Declares the item settings keys next to the lookup that recognises them, so that callers build
 * and compare keys from the same constants.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "logic/services/settings/setting.h"

namespace neska {

// Items: comments per language, barcodes and the item languages.
class SettingsItem {
public:
    // keyLanguage() appends a number to this and getSetting() cuts it off again by a fixed length
    // of 8.
    const std::string prefixKeyLanguage = "ART_LANG";
    const std::string keyUseMemoLanguage = "USE_MEMO_LANG";
    const std::string keyBarcodeType = "BARCODE_TYPE";
    const std::string keyBarcodeLength = "SIZE_BARCODE_LEN";
    const std::string keyBarcodeFirstNumber = "BARCODE_FIRST_NUM";
    const std::string keyBarcodeLastNumber = "BARCODE_LAST_NUM";
    const std::string keyBarcodeEan13Check = "BARCODE_TYPE_EAN13_CHECK";

    std::optional<Setting> getSetting(const std::string& key) const;
    // "ART_LANG" followed by n.
    std::string keyLanguage(int64_t n) const { return prefixKeyLanguage + std::to_string(n); }
};

}  // namespace neska

#pragma once

#include <functional>
#include <string>

#include "base/tools/result.h"

namespace neska {

struct Doc;
struct Item;

// The VAT codes that document rows take. Their data access sits beside this folder and builds on
// it, so it is reached through these functions, set once at start-up before any worker starts;
// until then a row's VAT cannot be filled and the call answers kNotInstalled.
struct RowVatHooks {
    static constexpr const char* kNotInstalled = "The VAT codes are not available.";

    // The VAT code a new row of the document takes for the item (which may be null).
    static inline std::function<Result<std::string>(const Doc& doc, const Item* item)> defaultVatCodeOfDoc;
    // The percentage of a VAT code.
    static inline std::function<Result<double>(const std::string& code)> vatPercentage;
};

}  // namespace neska

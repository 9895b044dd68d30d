#pragma once

#include <cstdint>
#include <string>

#include "base/tools/result.h"

namespace neska {

struct DocRow;

// The units of measure: codes of the lookup table "UNIT", for the name shown after a quantity
// and the number of decimals of quantities. A missing table is logged, never created.
class UnitLDAO {
public:
    // The unit's name (even when empty); for a unit that is not stored its code in lower case,
    // and "pc" (translated) for no unit.
    static Result<std::string> getUnitNameSync(const std::string& unitCode);
    // The unit's number of decimals; 2 for a unit that is not stored.
    static Result<int64_t> countDecimalsSync(const std::string& unitCode);
    // The same for the row's unit, else the unit of the row's item.
    static Result<std::string> getRowUnitNameSync(const DocRow& row);
    static Result<int64_t> countRowQtyDecimalsSync(const DocRow& row);
};

}  // namespace neska

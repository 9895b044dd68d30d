#pragma once

#include <string>

#include "model/dictionary/dic_table.h"

namespace neska {

// The rows of the commercial documents (records DocRow, server table "docdet"). Once the
// folder is open, the row values that are looked up or computed for printing (month, year,
// description, quantity with unit, quantities per size, discount, colour name, picture)
// follow the stored fields.
class DicDocRow : public DicTable {
public:
    DicDocRow();

    // Form sections: the same English texts in every language.
    static std::string familyItem() { return "Item"; }
    static std::string familyOption() { return "Option"; }
    static std::string familyPrice() { return "Price"; }
    static std::string familyQuantities() { return "Quantities"; }
    static std::string familyOptions() { return "Options"; }
    static std::string familyOrder() { return "Order"; }
    static std::string familyWarehouses() { return "Warehouses"; }
    static std::string familyCompoundItem() { return "Compound item"; }

protected:
    void appendComputedFields(DicFieldMap& fields) const override;

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska

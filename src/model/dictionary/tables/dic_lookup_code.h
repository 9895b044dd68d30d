#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The codes of every lookup table (families, currencies, VAT codes, the folder's settings...).
// Each code carries lists of text, number and boolean values and one memo, described column by
// column by its lookup table. The code text is kept twice, as `code` and as the first text
// value; the two fields stay independent here.
class DicLookupCode : public DicTable {
public:
    DicLookupCode();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska

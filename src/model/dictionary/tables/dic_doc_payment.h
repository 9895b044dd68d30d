#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The payment lines of the commercial documents (records DocPayment, server table "docpay"):
// payments, deposits and cash-drawer movements of the point of sale.
class DicDocPayment : public DicTable {
public:
    DicDocPayment();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska

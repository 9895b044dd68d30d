#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The follow-up of purchase vouchers (records PurchaseVoucher, server table "purvouch").
class DicPurchaseVoucher : public DicTable {
public:
    DicPurchaseVoucher();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska

#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The back-office payments (records Payment, server table "pay").
class DicPayment : public DicTable {
public:
    DicPayment();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska

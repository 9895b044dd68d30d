#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The booking categories (records BookingCategory, server table "acc"): a third-party and an
// item category with the accounts they are booked on.
class DicBookingCategory : public DicTable {
public:
    DicBookingCategory();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska

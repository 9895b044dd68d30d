#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The analytic codes of each plan (records Analytics, server table "anacode").
class DicAnalytics : public DicTable {
public:
    DicAnalytics();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska

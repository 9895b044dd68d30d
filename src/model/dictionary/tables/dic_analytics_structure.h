#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The analytic plans (levels) of each entity (records AnalyticsStructure, server table "anastru").
class DicAnalyticsStructure : public DicTable {
public:
    DicAnalyticsStructure();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska

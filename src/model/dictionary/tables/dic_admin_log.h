#pragma once

#include "model/dictionary/dic_table.h"

namespace neska {

// The administration log (records AdminLog): this machine's entries with source "C", and the
// code of the log on the administration server.
class DicAdminLog : public DicTable {
public:
    DicAdminLog();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska

#pragma once

#include <string>

#include "model/dictionary/dic_table.h"

namespace neska {

// The kinds of follow-up action (records ActionType, server table "histtype").
class DicActionType : public DicTable {
public:
    DicActionType();

    // Form sections: the same English texts in every language.
    static std::string familyOptions() { return "Options"; }
    static std::string familyBilling() { return "Billing"; }
    static std::string familyFormSettings() { return "Form settings"; }

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska

#pragma once

#include <string>

#include "model/dictionary/dic_table.h"

namespace neska {

// The follow-up actions (records Action, server table "hist").
class DicAction : public DicTable {
public:
    DicAction();

    // Form sections: the same English texts in every language.
    static std::string familyThirdParty() { return "Third party"; }
    static std::string familyAction() { return "Action"; }
    static std::string familyAnalytics() { return "Analytics"; }
    static std::string familyTimesheet() { return "Timesheet"; }
    static std::string familyBilling() { return "Billing"; }
    static std::string subFamilyDescription() { return "Description"; }
    static std::string subFamilyClassification() { return "Classification"; }
    static std::string subFamilyQuotation() { return "Quotation"; }
    static std::string subFamilyLinkedAction() { return "Linked action"; }
    static std::string subFamilyClosing() { return "Closing"; }
    static std::string subFamilyType() { return "Type"; }
    static std::string subFamilyHours() { return "Hours"; }
    static std::string subFamilyTravel() { return "Travel"; }
    static std::string subFamilyInvoice() { return "Invoice"; }

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska

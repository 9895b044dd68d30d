#pragma once

#include <string>

#include "model/dictionary/dic_table.h"

namespace neska {

// The headers of the commercial documents and point-of-sale operations (records Doc, server
// table "dochead"). Once the folder is open, the values that printouts look up or compute
// (month, year, payments, currency symbol, agent name and the totals) follow the stored fields.
class DicDoc : public DicTable {
public:
    DicDoc();

    // Form sections: the same English texts in every language.
    static std::string familyKey() { return "Key"; }
    static std::string familyHeader() { return "Header"; }
    static std::string familyStatus() { return "Status"; }
    static std::string familyThirdParty() { return "Third party"; }
    static std::string familyDelivery() { return "Delivery"; }
    static std::string familyTotal() { return "Total"; }
    static std::string familyLocal() { return "Local"; }
    static std::string familyMiscellaneous() { return "Miscellaneous"; }
    static std::string familyPos() { return "Pos"; }
    static std::string familyLinked() { return "Linked"; }
    static std::string familyPayment() { return "Payment"; }
    static std::string subFamilyPayment() { return "Payment"; }
    static std::string subFamilySubscription() { return "Subscription"; }
    static std::string subFamilyVat() { return "Vat"; }
    static std::string subFamilyTotal() { return "Total"; }
    static std::string subFamilyDeposit() { return "Deposit"; }
    static std::string subFamilyCrm() { return "Crm"; }
    static std::string subFamilyLinkedDocument() { return "Linked document"; }
    static std::string subFamilyReminder() { return "Reminder"; }
    static std::string subFamilyPaydisc() { return "Paydisc"; }

protected:
    void appendComputedFields(DicFieldMap& fields) const override;

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska

/*
 * Builds, once and on first use, the schema that lets the generic record code handle loyalty
 * entries by field name. The field table links properties to JSON keys, and the columns and labels
 * then pick from it by property.
 */
#include "model/om_api/loyalty.h"

namespace neska {

const RecordSchema& Loyalty::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("Loyalty", "fidel",
                       {
                           field<&Loyalty::journalId>("journalId", "jnl"),
                           field<&Loyalty::number>("number", "number"),
                           field<&Loyalty::thirdPartyId>("thirdPartyId", "custid"),
                           field<&Loyalty::date>("date", "date"),
                           field<&Loyalty::amount>("amount", "amount"),
                           field<&Loyalty::isOpen>("isOpen", "open"),
                           field<&Loyalty::journalId2>("journalId2", "jnl2"),
                           field<&Loyalty::number2>("number2", "number2"),
                           field<&Loyalty::loyaltyDiscountPc>("loyaltyDiscountPc", "fideldisc"),
                       });
        // The widths add up to 42 characters (8 + 8 + 10 + 12 + 4) before any separator. The first
        // text is the title, the last the property that supplies the value.
        r.rowColumns = {{"jnl", 8, nullptr, "journalId"},
                        {"number", 8, nullptr, "number"},
                        {"custid", 10, nullptr, "thirdPartyId"},
                        {"amount", 12, nullptr, "amount"},
                        {"open", 4, nullptr, "isOpen"}};
        // Renaming a property in the field table means renaming it here and in the columns too.
        r.toStringLabels = {"journalId", "number", "thirdPartyId", "amount", "isOpen"};
        return r;
    }();
    return s;
}

}  // namespace neska

/*
 * Describes the one setting that lists the fields on which deliveries are kept apart when they are
 * invoiced. Its default is empty, and its explanation is a small text table of the usable fields.
 * Any other key gives std::nullopt.
 */
#include "logic/services/settings/settings_invoicing.h"

#include "base/services/translation_service.h"

namespace neska {

std::optional<Setting> SettingsInvoicing::getSetting(const std::string& key) const {
    if (key != "INVOICING_BREAKING_DEFAULT") return std::nullopt;
    // The columns are 17 and 25 characters wide plus one space, as the dashes show, and a
    // translation must keep these widths. Most lines carry their own line break; the heading gets
    // it added here.
    Setting s = Setting::of("", TS::l("2310^Do not regroup deliveries when these fields are different"));
    // Columns aligned for a fixed-width font: the document field here and in the DBF files.
    s.explanation = TS::l("2311^The deliveries will be regrouped on the same invoice if the following fields match:\n") +
                    TS::l("2312^description       field Neska               field SQL") + "\n" +
                    "----------------- ------------------------- -------------------\n" +
                    TS::l("2313^third party       D.thirdPartyId            THIRDID\n") +
                    TS::l("2314^month             D.year D.month            LEFT(DTOS(DATE), 6)\n") +
                    TS::l("2315^invoicing address D.invoiceContactId        INVPERSID\n") +
                    TS::l("2316^payment delay     D.paymentTerm             PAYDELAY\n") +
                    TS::l("2317^global discount   D.globalDiscountPc        GDISC\n") +
                    TS::l("2318^payment discount  D.earlyPaymentDiscountPc  PAYDISC");
    return s;
}

}  // namespace neska

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "logic/services/settings/setting.h"

namespace neska {

// The company of the folder: names, addresses, bank, VAT number, currency, languages and its
// registration on the Peppol network. Each key exists plainly ("COMPANY_NAME") and, for a
// booking company of the folder, prefixed by its code ("B1_COMPANY_NAME").
class SettingsCompany {
public:
    const std::string prefixKeyLanguage = "COMPANY_LANG";
    const std::string keyLanguage1 = "COMPANY_LANG1";
    const std::string keyLanguage2 = "COMPANY_LANG2";
    const std::string keyLanguage3 = "COMPANY_LANG3";

    // Known by their ending, so that every prefixed key is known too.
    std::optional<Setting> getSetting(const std::string& key) const;

    using P = const std::string&;
    static std::string keyName(P p = "") { return _key("NAME", p); }
    static std::string keyNameUuid(P p = "") { return _key("NAME_ZAVIVI_UUID", p); }
    static std::string keyAddress(P p = "") { return _key("ADDRESS", p); }
    static std::string keyStreetNumber(P p = "") { return _key("STREETNUMBER", p); }
    static std::string keyZip(P p = "") { return _key("ZIP", p); }
    static std::string keyCity(P p = "") { return _key("CITY", p); }
    static std::string keyCountry(P p = "") { return _key("COUNTRY", p); }
    static std::string keyCommercialRegistrationNr(P p = "") { return _key("NUM", p); }
    static std::string keyNameN(P p = "") { return _key("NAME_N", p); }
    static std::string keyAddressN(P p = "") { return _key("ADDRESS_N", p); }
    static std::string keyZipN(P p = "") { return _key("ZIP_N", p); }
    static std::string keyCityN(P p = "") { return _key("CITY_N", p); }
    static std::string keyCountryN(P p = "") { return _key("COUNTRY_N", p); }
    static std::string keyCommercialRegistrationNrN(P p = "") { return _key("NUM_N", p); }
    static std::string keyEmail(P p = "") { return _key("EMAIL", p); }
    static std::string keyWeb(P p = "") { return _key("WEB", p); }
    static std::string keyPhone(P p = "") { return _key("TEL", p); }
    static std::string keyFax(P p = "") { return _key("FAX", p); }
    static std::string keyBank(P p = "") { return _key("BANK", p); }
    static std::string keyIban(P p = "") { return _key("IBAN", p); }
    static std::string keyIbanUuid(P p = "") { return _key("IBAN_ZAVIVI_UUID", p); }
    static std::string keySwiftBic(P p = "") { return _key("SWIFT", p); }
    static std::string keyVatNumber(P p = "") { return _key("VAT", p); }
    static std::string keyIsEnterpriseNumber(P p = "") { return _key("ISENTERPRISE", p); }
    static std::string keyLegislation(P p = "") { return _key("COUNTRYCODE", p); }
    static std::string keyCurrency(P p = "") { return _key("CURRID", p); }
    static std::string keyZaviviOnboardingStatus(P p = "") { return _key("ZAVIVI_STATUS", p); }
    static std::string keyZaviviUuid(P p = "") { return _key("ZAVIVI_UUID", p); }
    static std::string keyPeppolReceiver(P p = "") { return _key("PEPPOL_RECEIVER", p); }
    static std::string keyPeppolPurchaseJournalId(P p = "") { return _key("PEPPOL_PUR_JOURNAL_ID", p); }
    static std::string keyPeppolCreditNoteJournalId(P p = "") { return _key("PEPPOL_CN_JOURNAL_ID", p); }
    static std::string keyPeppolUnknownJournalId(P p = "") { return _key("PEPPOL_UNKNOWN_JOURNAL_ID", p); }
    static std::string keyPeppolEnvironment(P p = "") { return _key("PEPPOL_ENVIRONMENT", p); }
    static std::string keyPeppolStartDate(P p = "") { return _key("PEPPOL_START_DATE", p); }
    static std::string keyPeppolReceiveLastDate(P p = "") { return _key("PEPPOL_RECEIVE_LAST_DATE", p); }
    static std::string keyPeppolCheckDurationDays(P p = "") { return _key("PEPPOL_CHECK_DAYS", p); }
    static std::string keyPeppolRejectedStatuses(P p = "") { return _key("PEPPOL_REJECTED_STATUSES", p); }
    static std::string keyPeppolCheckStatuses(P p = "") { return _key("PEPPOL_CHECK_STATUSES", p); }

    // The access-point statuses that are checked again later: "unknown", "created", "sending".
    static std::vector<std::string> standardStatusesToCheck();

    // The company's VAT number without its country code (a Belgian one on 10 digits), and that
    // code. Throw std::runtime_error with the translated text to show when the setting is not
    // a valid number.
    static std::string getVatNumber(P prefix = "");
    static std::string getVatCountryCode(P prefix = "");

private:
    // "COMPANY_" and the name, or the trimmed prefix, "_COMPANY_" and the name.
    static std::string _key(const std::string& name, const std::string& prefix);
    static std::string _cleanVatNumber(const std::string& text);
};

}  // namespace neska

/*
 * Settles how a customer is identified for VAT and Peppol, and keeps the customer's Peppol status
 * in step with what the access point answers. A status check derives a scheme and an endpoint ID
 * from the stored VAT data, searches the access point with them, maps the answer to a status code
 * and saves it only when it changed. The same helpers serve callers that need a VAT number with or
 * without its country prefix. Errors come back as text, where "" means success, so callers must
 * look at the returned string.
 */
#include "store/dao_client/third_party_ldao.h"

#include <algorithm>

#include "base/services/folder_hooks.h"
#include "base/services/network_guard.h"
#include "base/services/toast.h"
#include "base/tools/string_tools.h"
#include "model/services/maps.h"
#include "store/dao_client/access_point_hooks.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_client/third_party_setting.h"
#include "store/dao_sqlite/third_party_sdao.h"
#include "store/objectdb_dao/third_party_idao.h"

namespace neska {

namespace {

constexpr const char* kCompanyCountryKey = "COMPANY_COUNTRY";

struct PeppolPartyOps : TableLDAO<PeppolPartyOps, ThirdParty, ThirdPartySDAO, ThirdPartyIDAO> {
    static constexpr const char* kClassName = "ThirdPartyLDAO";
};

ThirdPartyLDAO::DbfQueue& thirdPartyDbfQueue() {
    static ThirdPartyLDAO::DbfQueue queue;
    return queue;
}

// Only ASCII digits count. An empty text also gives true, so callers check the length themselves.
bool thirdPartyIsDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// --- Peppol and VAT identity ---

void ThirdPartyLDAO::installDbfQueue(DbfQueue queue) { thirdPartyDbfQueue() = std::move(queue); }

// Returns "" both when the status was saved and when it was already right. thirdParty is changed
// in place, but keeps its old status whenever an error is returned.
std::string ThirdPartyLDAO::updatePeppolStatus(ThirdParty& thirdParty) {
    NetworkGuard::enter("ThirdPartyLDAO", "updatePeppolStatus");
    // The separators are removed before the test, so a VAT number made of nothing but separators
    // counts as missing.
    if (thirdParty.peppolEndpointID.empty() && StringTools::removeSeparators(thirdParty.vatNumber).empty())
        return TS::lArgs("1376^The customer {0} has no Peppol Endpoint ID and no VAT number", {thirdParty.name});
    const std::string scheme = getPeppolSchemeID(getVatCountryCode(thirdParty));
    const std::string endpointId = getThirdEndPointId(thirdParty);
    const AccessPointHooks::CustomerSearchAnswer answer = AccessPointHooks::customerSearch(scheme, endpointId);
    std::string status;
    if (!answer.kinds) {
        // A 404 is a real answer, the customer is not registered, and becomes PKO. After another
        // failure nothing is known, so the stored status stays as it was.
        if (answer.statusCode != 404) return answer.errorMessage;
        status = "PKO";
    } else {
        const std::vector<std::string>& kinds = *answer.kinds;
        // Being registered is not enough: without "BIS3" among the kinds the customer becomes PNC
        // instead of POK.
        status = std::find(kinds.begin(), kinds.end(), "BIS3") != kinds.end() ? "POK" : "PNC";
    }
    // An unchanged status ends here, without a save, a toast or a queue entry.
    if (status == thirdParty.peppolStatus) return "";
    const std::string old = thirdParty.peppolStatus;
    // Set before the save because save takes the whole object; the old value is kept for putting
    // back.
    thirdParty.peppolStatus = status;
    std::string result = save(thirdParty, false, true);
    // A status that did not reach the database is not shown as the customer's.
    if (!result.empty()) {
        thirdParty.peppolStatus = old;
        return result;
    }
    if (!SessionService::isInProcessWorker())
        Toast::show(TS::lArgs("1377^The customer {0} is now {1}", {thirdParty.name, status}));
    if (thirdPartyDbfQueue()) {
        // The status is already saved at this point, so a queue error is logged and the call still
        // reports success.
        if (std::string e = thirdPartyDbfQueue()({&thirdParty}, "cust", "custid", "custid,currid2"); !e.empty())
            LogService::error("ThirdPartyLDAO.updatePeppolStatus: " + e);
    }
    return result;
}

ThirdPartyLDAO::PeppolStatusView ThirdPartyLDAO::getPeppolStatus(const ThirdParty& thirdParty) {
    const std::string& s = thirdParty.peppolStatus;
    if (s == "POK") return {TS::l("1378^registered"), "green"};
    if (s == "PNC") return {TS::l("1379^not compatible"), "orange"};
    if (s == "PKO") return {TS::l("1380^not registered"), "red"};
    return {TS::l("1381^click to check"), "blue"};
}

// The fifth alpha of the COUNTRY code wins when it is exactly four digits. With another value, or
// a failed lookup, the built-in map decides, and "" means that no scheme is known. For example "
// el " becomes "EL", then "GR", and both lookups use "GR".
std::string ThirdPartyLDAO::getPeppolSchemeID(const std::string& vatCountryCode) {
    // Greece writes "EL" before its VAT numbers, its country is "GR"; a code may be typed in lower case.
    std::string countryCode = StringTools::toUpper(StringTools::trim(vatCountryCode));
    if (countryCode == "EL") countryCode = "GR";
    if (!countryCode.empty()) {
        Result<std::string> alpha = LookupCodeLDAO("COUNTRY", false).getAlpha(countryCode, 5);
        if (alpha.ok()) {
            const std::string value = StringTools::trim(alpha.value());
            if (value.size() == 4 && thirdPartyIsDigits(value)) return value;
        } else {
            LogService::error("ThirdPartyLDAO.getPeppolSchemeID: " + alpha.error());
        }
    }
    for (const auto& [country, scheme] : Maps::countrySchemeID())
        if (country == countryCode) return scheme;
    return "";
}

// An endpoint ID entered on the customer wins over one built from the VAT number. Otherwise the
// country goes in front, except for BE and for an 11-character LU number. Country "fr" with number
// "FR12345678901" gives "FR12345678901": the prefix is cut first, so it is not doubled. EL is not
// turned into GR here, unlike in getPeppolSchemeID.
std::string ThirdPartyLDAO::getThirdEndPointId(const ThirdParty& thirdParty) {
    if (!thirdParty.peppolEndpointID.empty()) return thirdParty.peppolEndpointID;
    const std::string country = StringTools::toUpper(StringTools::trim(getVatCountryCode(thirdParty)));
    const std::string number = getVatNumber(thirdParty);
    if (country == "BE" || (country == "LU" && StringTools::length(number) == 11)) return number;
    return country + number;
}

// Cuts the first two characters when neither sorts before 'A', which digits do: "BE 0123.456.749"
// gives "0123456749". The stored country code plays no part. Working in UTF-16 units keeps the cut
// from splitting a multi-byte character.
std::string ThirdPartyLDAO::getVatNumber(const ThirdParty& thirdParty) {
    const std::string number = StringTools::removeSeparators(thirdParty.vatNumber);
    const std::u16string units = StringTools::toUtf16(number);
    if (units.size() >= 3 && units[0] >= u'A' && units[1] >= u'A') return StringTools::fromUtf16(units.substr(2));
    return number;
}

// Unlike getVatNumber, this cuts only the customer's own country code and keeps the separators
// inside the number: "BE 0123.456.749" with country "be" gives "0123.456.749". Without a matching
// prefix the stored text is returned untouched.
std::string ThirdPartyLDAO::getVatNumberAfterCountry(const ThirdParty& thirdParty) {
    const std::string country = StringTools::toUpper(StringTools::trim(thirdParty.vatCountryCode));
    const std::string number = StringTools::trim(thirdParty.vatNumber);
    if (country.empty() || !StringTools::startsWith(StringTools::toUpper(number), country)) return thirdParty.vatNumber;
    size_t at = country.size();
    while (at < number.size() && (number[at] == ' ' || number[at] == '.' || number[at] == '-')) ++at;
    return number.substr(at);
}

// The VAT country comes first, then the address country, then the folder's company country. The
// code is returned as stored, so callers that compare it trim it and put it in upper case
// themselves.
std::string ThirdPartyLDAO::getVatCountryCode(const ThirdParty& thirdParty) {
    if (!thirdParty.vatCountryCode.empty()) return thirdParty.vatCountryCode;
    if (!thirdParty.addrCountryCode.empty()) return thirdParty.addrCountryCode;
    return third_party_detail::folderTextSetting(kCompanyCountryKey);
}

// A VAT number without a category is enough; once a category is set, it alone decides.
bool ThirdPartyLDAO::isCustomerSubjectToVat(const ThirdParty& thirdParty) {
    if (!thirdParty.vatNumber.empty() && thirdParty.vatCategoryCode.empty()) return true;
    return thirdParty.vatCategoryCode == "1";
}

// Returns "" for a valid number and also for one that is not checked: an empty number, or a
// country other than exactly "BE". The last two digits must equal 97 minus the first eight modulo
// 97. For 0123456749, 1234567 % 97 is 48, and 48 + 49 = 97, so it passes.
std::string ThirdPartyLDAO::isValidVatNumber(const std::string& vatNumber, const std::string& countryCode) {
    if (vatNumber.empty() || countryCode.empty() || countryCode != "BE") return "";
    const std::string number = StringTools::removeSeparators(vatNumber);
    if (!thirdPartyIsDigits(number)) return TS::l("3612^can contains only digits or . - space");
    if (number.size() != 10) return TS::l("3613^must contain 10 digits");
    int64_t a = 0;
    for (size_t i = 0; i < 8; ++i) a = a * 10 + (number[i] - '0');
    const int64_t c = (number[8] - '0') * 10 + (number[9] - '0');
    if (c + a % 97 != 97) return TS::l("3614^is not valid");
    return "";
}

// The result keeps two cases apart: an error for a failed read, and an empty optional for a read
// that yields no third party.
Result<std::optional<ThirdParty>> ThirdPartyLDAO::getByVatNumber(const std::string& vatCountryCode,
                                                                 const std::string& vatNumber) {
    return PeppolPartyOps::read("getByVatNumber", [&](const auto& s) {
        return s.getByVatNumberSync(vatCountryCode, vatNumber);
    });
}

}  // namespace neska

/*
 * Describes the company settings and reads the VAT number from the store. getSetting tries the
 * three language keys, then the table of plain texts, then otherSetting for the rest; the last two
 * match on the ending of the key. That works because _key puts a company code in front of the
 * plain key, not behind it. getVatNumber and getVatCountryCode go to SettingsService directly,
 * clean the stored text and throw a translated message when they refuse its form.
 */
#include "logic/services/settings/settings_company.h"

#include <stdexcept>

#include "base/services/date_tools.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings_service.h"

namespace neska {

namespace {

// The text settings, in the order they are tried: name part, length and label.
struct TextRow {
    // The part after "COMPANY_": "ZIP" stands for "COMPANY_ZIP" and for "B1_COMPANY_ZIP".
    const char* name;
    int64_t length;
    const char* label;
};
// A row matches on its ending with "COMPANY_" included, so "NAME" does not catch "COMPANY_NAME_N"
// and the order of the rows does not change which one is found.
constexpr TextRow kTextRows[] = {
    {"NAME", 40, "140^Name"},
    {"NAME_ZAVIVI_UUID", 40, "2349^Name Uuid"},
    {"ADDRESS", 40, "1225^Address"},
    {"STREETNUMBER", 6, "278^Number"},
    {"ZIP", 8, "319^Zip"},
    {"CITY", 40, "320^City"},
    {"COUNTRY", 40, "318^Country"},
    {"NUM", 40, "2350^Commercial registration Nr"},
    {"NAME_N", 40, "140^Name"},
    {"ADDRESS_N", 40, "1225^Address"},
    {"ZIP_N", 8, "319^Zip"},
    {"CITY_N", 40, "320^City"},
    {"COUNTRY_N", 40, "318^Country"},
    {"NUM_N", 40, "2350^Commercial registration Nr"},
    {"EMAIL", 40, "1222^E-mail"},
    {"WEB", 40, "2254^Web site"},
    {"TEL", 20, "313^Phone"},
    {"FAX", 20, "1605^Fax"},
    {"BANK", 40, "2232^Bank"},
    {"IBAN", 40, "2250^IBAN"},
    {"IBAN_ZAVIVI_UUID", 40, "2351^IBAN Uuid"},
    {"SWIFT", 40, "2352^SWIFT / BIC"},
    {"VAT", 40, "2353^VAT Nr (prefixed by 2 chars of the country code)"},
};

// Puts the commas between the items without spaces: {"unknown", "created", "sending"} becomes
// "unknown,created,sending". An empty list gives an empty text.
std::string joined(const std::vector<std::string>& items) {
    std::string s;
    for (const std::string& item : items) s += (s.empty() ? "" : ",") + item;
    return s;
}

// The descriptors after the text rows, in the same table order.
std::optional<Setting> otherSetting(const std::string& key) {
    // The key methods are called without a prefix here, so each gives the plain key:
    // "B1_COMPANY_CURRID" ends with "COMPANY_CURRID" and is taken as the currency.
    auto is = [&key](const std::string& builtKey) { return StringTools::endsWith(key, builtKey); };
    using C = SettingsCompany;
    if (is(C::keyIsEnterpriseNumber())) return Setting::of(false, TS::l("2354^enterprise Nr (not subject to VAT)"));
    if (is(C::keyLegislation())) {
        Setting s = Setting::of("BE", TS::l("2355^Legislation"), 2);
        s.valueLabels = Maps::countriesUE();
        return s;
    }
    if (is(C::keyCurrency())) {
        Setting s = Setting::of("EUR", TS::l("2356^Company currency"));
        s.tableName = "CURRENCY";
        return s;
    }
    if (is(C::keyZaviviOnboardingStatus())) return Setting::of("", TS::l("2357^Peppol onboarding status"), 40);
    if (is(C::keyZaviviUuid())) return Setting::of("", TS::l("2358^Peppol Uuid"), 40);
    if (is(C::keyPeppolReceiver())) return Setting::of(false, TS::l("3625^Register as Peppol receiver"));
    if (is(C::keyPeppolPurchaseJournalId())) return Setting::of("", TS::l("3626^Peppol purchase invoice journal"));
    if (is(C::keyPeppolCreditNoteJournalId())) return Setting::of("", TS::l("3627^Peppol purchase credit note journal"));
    if (is(C::keyPeppolUnknownJournalId())) {
        Setting s = Setting::of("", TS::l("3628^Peppol purchase unknown journal"));
        s.explanation = TS::l(
            "3629^Used when the document type (invoice or credit note) cannot be determined automatically when importing "
            "from Peppol. It should be a purchase offer journal.");
        return s;
    }
    if (is(C::keyPeppolEnvironment())) {
        Setting s = Setting::of("", TS::l("3072^Peppol environment"));
        // The empty code is listed as well, because it is the default and so needs an entry among
        // the choices.
        s.valueLabels = Maps::CodeLabels{{"", ""},
                                         {"integration", TS::l("3073^Integration (test)")},
                                         {"production", TS::l("3074^Production (live)")}};
        return s;
    }
    // This default is computed each time the descriptor is built, so it is not a fixed value as
    // the others are.
    if (is(C::keyPeppolStartDate())) return Setting::of(DateTools::fromToday(), TS::l("2359^Peppol start date"));
    if (is(C::keyPeppolReceiveLastDate())) return Setting::of(DynValue(), TS::l("3630^Peppol last UTC date/time received"));
    if (is(C::keyPeppolCheckDurationDays())) return Setting::of(45, TS::l("3075^Peppol check duration days"));
    if (is(C::keyPeppolRejectedStatuses()))
        return Setting::of(joined({"invalid", "rejected", "send-error", "not-registered"}),
                           TS::l("3076^Peppol rejected technical statuses"));
    // The default comes from standardStatusesToCheck, so a status added there also enters this
    // default; a list already saved keeps its own text.
    if (is(C::keyPeppolCheckStatuses()))
        return Setting::of(joined(C::standardStatusesToCheck()), TS::l("3077^Peppol technical statuses to check"));
    return std::nullopt;
}

// Tests the plain A to Z range, independent of the locale: lower case and accented letters are
// refused.
bool isUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

// A prefix of blanks counts as none, and " B1 " with "VAT" gives "B1_COMPANY_VAT". The plain key
// must stay at the end, since getSetting recognises prefixed keys by it.
std::string SettingsCompany::_key(const std::string& name, const std::string& prefix) {
    const std::string p = StringTools::trim(prefix);
    return p.empty() ? "COMPANY_" + name : p + "_COMPANY_" + name;
}

std::optional<Setting> SettingsCompany::getSetting(const std::string& key) const {
    // The language keys are compared whole, unlike the keys below, which match by their ending.
    if (key == keyLanguage1 || key == keyLanguage2 || key == keyLanguage3) {
        const char* label = key == keyLanguage1 ? "2346^Language 1" : key == keyLanguage2 ? "2347^Language 2" : "2348^Language 3";
        Setting s = Setting::of("", TS::l(label));
        s.tableName = "LANGUAGE";
        return s;
    }
    for (const TextRow& r : kTextRows)
        if (StringTools::endsWith(key, _key(r.name, ""))) return Setting::of("", TS::l(r.label), r.length);
    return otherSetting(key);
}

std::vector<std::string> SettingsCompany::standardStatusesToCheck() { return {"unknown", "created", "sending"}; }

// Takes out the usual separators: "BE 0123.456.789" becomes "BE0123456789". Letters keep their
// case, so a number typed with "be" is still refused by the callers.
std::string SettingsCompany::_cleanVatNumber(const std::string& text) {
    std::string s = StringTools::trim(text);
    for (const char* c : {" ", ".", "/", "-"}) s = StringTools::replaceAll(s, c, "");
    return s;
}

std::string SettingsCompany::getVatNumber(P prefix) {
    const DynValue stored = SettingsService::getSettingIsolateSync(keyVatNumber(prefix), DynValue(""));
    // A stored value that is not text is treated as empty and so ends in the country code error
    // below.
    const std::string v = _cleanVatNumber(stored.isString() ? stored.asString() : "");
    // The size is tested first, so that v[0] and v[1] are read only when they exist.
    if (v.size() < 2 || !isUpperLetter(v[0]) || !isUpperLetter(v[1]))
        throw std::runtime_error(
            TS::l("2360^The VAT number in the 'settings / company data' does not start with the country code (2 chars)."));
    const std::string country = v.substr(0, 2);
    std::string number = v.substr(2);
    if (country == "BE") {
        // A Belgian number written with 9 characters gets its leading zero back: "BE123456789"
        // gives "0123456789". Any other length than 9 or 10 throws.
        if (StringTools::length(number) == 9) number = "0" + number;
        if (StringTools::length(number) != 10)
            throw std::runtime_error(TS::l("2361^The VAT number in the 'settings / company data' is not valid. "
                                           "Belgian VAT number must be 10 digits."));
    }
    // Reached with an empty number only for other countries, for instance when the setting is just
    // "FR".
    if (number.empty())
        throw std::runtime_error(TS::l("2362^The VAT number in the 'settings / company data' is not defined."));
    return number;
}

// Checks the two letters and nothing after them: "FR" alone gives "FR" here, while getVatNumber
// throws for it.
std::string SettingsCompany::getVatCountryCode(P prefix) {
    const DynValue stored = SettingsService::getSettingIsolateSync(keyVatNumber(prefix), DynValue(""));
    const std::string v = _cleanVatNumber(stored.isString() ? stored.asString() : "");
    if (v.size() < 2 || !isUpperLetter(v[0]) || !isUpperLetter(v[1]))
        throw std::runtime_error(
            TS::l("2360^The VAT number in the 'settings / company data' does not start with the country code (2 chars)."));
    return v.substr(0, 2);
}

}  // namespace neska

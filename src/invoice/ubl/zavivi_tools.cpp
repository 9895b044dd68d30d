/*
 * Checks a Peppol status against comma-separated lists kept in the company settings, and builds
 * the translated text that asks for the registration.
 */
#include "invoice/ubl/zavivi_tools.h"

#include "services/base/translation_service.h"
#include "services/settings/settings.h"
#include "services/settings/settings_company.h"

namespace neska {

namespace {

bool listed(const std::string& key, const std::string& status) {
    // "abc/def" gives "abc"; without a slash, find returns npos and the whole status is kept.
    const std::string technical = status.substr(0, status.find('/'));
    const DynValue value = Settings::get(key, true);
    // A setting that is not a string counts as an empty list. The added comma lets the last entry
    // match like those before it.
    const std::string list = (value.isString() ? value.asString() : std::string()) + ",";
    return list.find(technical + ",") != std::string::npos;
}

}  // namespace

bool ZaviviTools::isTechnicalStatusToCheck(const std::string& status) {
    return listed(SettingsCompany::keyPeppolCheckStatuses(), status);
}

bool ZaviviTools::isTechnicalStatusRejected(const std::string& status) {
    return listed(SettingsCompany::keyPeppolRejectedStatuses(), status);
}

std::string Peppol::pleaseRegister(const std::string& bookingCompany) {
    std::string text = TS::l("2797^You have to register the company to Peppol before sending invoices or credit notes.\n");
    text += TS::l("2798^Go in Settings > Company\n");
    if (!bookingCompany.empty()) text += TS::lArgs("2799^Select the company you want to register ({0})", {bookingCompany}) + "\n";
    text += TS::l("2800^Fill/check all company data and click on [Register]");
    return text;
}

}  // namespace neska

/*
 * Builds the access point's supplier record from the settings of one company, selected by the
 * prefix that goes into each settings key. The VAT data is read before the record is filled, and
 * an exception on the way becomes a failed Result, so callers never receive a half-filled
 * supplier.
 */
#include "logic/invoice/ubl/zavivi_supplier_settings.h"

#include <exception>

#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"

namespace neska {

namespace {

// A value that is not a string reads as "", so a field left unset does not stop the build.
std::string text(const std::string& key) {
    const DynValue value = Settings::get(key, true);
    return value.isString() ? value.asString() : std::string();
}

// Accepts a bool, a non-zero integer or exactly "true" or "1" as text; "TRUE" or "yes" counts as
// false.
bool flag(const std::string& key) {
    const DynValue value = Settings::get(key);
    if (value.isBool()) return value.asBool();
    if (value.isInt()) return value.asInt() != 0;
    if (value.isString()) return value.asString() == "true" || value.asString() == "1";
    return false;
}

}  // namespace

Result<ZaviviSupplier> ZaviviSupplierSettings::fromSettings(const std::string& prefix, bool update) {
    using C = SettingsCompany;
    try {
        const std::string ibanId = update ? text(C::keyIbanUuid(prefix)) : std::string();
        const std::string nameId = update ? text(C::keyNameUuid(prefix)) : std::string();
        const std::string number = C::getVatNumber(prefix);
        const std::string countryCode = C::getVatCountryCode(prefix);
        ZaviviSupplier s;
        s.id = text(C::keyZaviviUuid(prefix));
        s.type = "supplier";
        ZaviviSupplierAttributes& a = s.attributes;
        // The number goes in bare and with its country code: BE and 0123456789 give 0123456789 and
        // BE0123456789.
        a.enterpriseIdentification = {number, countryCode + number};
        a.contactEmail = text(C::keyEmail(prefix));
        a.ibans = {{ibanId, StringTools::removeSeparators(text(C::keyIban(prefix)))}};
        a.names = {{nameId, text(C::keyName(prefix))}};
        a.city = text(C::keyCity(prefix));
        a.country = text(C::keyCountry(prefix));
        a.email = text(C::keyEmail(prefix));
        a.homepage = text(C::keyWeb(prefix));
        a.phoneNumber = StringTools::removeSeparators(text(C::keyPhone(prefix)));
        a.street = text(C::keyAddress(prefix));
        a.streetNumber = text(C::keyStreetNumber(prefix));
        a.zip = text(C::keyZip(prefix));
        a.peppolReceiver = flag(C::keyPeppolReceiver(prefix));
        return s;
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

}  // namespace neska

/*
 * Passes the status checks and the display lookups on to PeppolStatusTexts unchanged, so callers
 * here get the same rules and wording as those using that class directly. The one text assembled
 * here is the translated advice to register the company.
 */
#include "logic/invoice/ubl/zavivi_tools.h"

#include "base/services/translation_service.h"
#include "store/dao_extend/peppol_status_texts.h"

namespace neska {

// A status is compared with the listed ones as a whole entry: "error" must not pass for
// "send-error".
bool ZaviviTools::isTechnicalStatusToCheck(const std::string& status) {
    return PeppolStatusTexts::isTechnicalStatusToCheck(status);
}

bool ZaviviTools::isTechnicalStatusRejected(const std::string& status) {
    return PeppolStatusTexts::isTechnicalStatusRejected(status);
}

std::string ZaviviTools::getTechnicalStatusText(const std::string& subject) {
    return PeppolStatusTexts::technicalText(subject);
}
std::string ZaviviTools::getTechnicalStatusColor(const std::string& subject) {
    return PeppolStatusTexts::technicalColour(subject);
}
std::string ZaviviTools::getBusinessStatusText(const std::string& name) { return PeppolStatusTexts::businessText(name); }
std::string ZaviviTools::getBusinessStatusColor(const std::string& name) {
    return PeppolStatusTexts::businessColour(name);
}

std::string Peppol::pleaseRegister(const std::string& bookingCompany) {
    std::string text = TS::l("2797^You have to register the company to Peppol before sending invoices or credit notes.\n");
    text += TS::l("2798^Go in Settings > Company\n");
    // This line appears only when a booking company is named. Its line break is added after the
    // translation, whereas the two lines above carry theirs inside the translated text; a
    // translation of those that drops it would join two steps on one line.
    if (!bookingCompany.empty()) text += TS::lArgs("2799^Select the company you want to register ({0})", {bookingCompany}) + "\n";
    text += TS::l("2800^Fill/check all company data and click on [Register]");
    return text;
}

}  // namespace neska

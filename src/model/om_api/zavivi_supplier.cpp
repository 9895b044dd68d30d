/*
 * Converts the company's supplier record to and from the access point's JSON and checks it before
 * sending. Reading goes down from the supplier to its attributes, identification and lists;
 * missing texts become empty, while a missing required object or a malformed list throws. Writing
 * follows the same nesting but leaves out the members that are only read. checkAndReturnError is
 * separate from both, so a caller has to run it itself before sending.
 */
#include "model/om_api/zavivi_supplier.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "base/tools/vat_tools.h"

namespace neska {

namespace {

// Lenient reader: an absent or null member gives "", and a value that is not a string gives its
// JSON text, so the number 42 becomes "42".
std::string text(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Absent, null and non-object members all throw. The result refers into object, so object must
// outlive it.
const Json& requiredObject(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_object()) throw std::runtime_error(std::string("missing object \"") + name + "\"");
    return *it;
}

Json listJson(const std::vector<ZaviviIdValue>& list) {
    // Starting from an array makes an empty list come out as [] rather than null.
    Json out = Json::array();
    for (const ZaviviIdValue& v : list) out.push_back(v.toJson());
    return out;
}

// An absent member leaves out as it was, but an explicit null throws because it is not an array.
// Entries are appended, so out should start empty.
void readList(const Json& attributes, const char* name, std::vector<ZaviviIdValue>& out) {
    auto it = attributes.find(name);
    if (it == attributes.end()) return;
    if (!it->is_array()) throw std::runtime_error(std::string("\"") + name + "\" is not a list");
    for (const Json& item : *it) out.push_back(ZaviviIdValue::fromJson(item));
}

}  // namespace

Json ZaviviIdValue::toJson() const {
    Json j = Json::object();
    if (!id.empty()) j["id"] = id;
    j["value"] = value;
    return j;
}

ZaviviIdValue ZaviviIdValue::fromJson(const Json& object) {
    // Without this check a bare text in the list would read as an entry with empty id and value,
    // since find() on a non-object finds nothing.
    if (!object.is_object()) throw std::runtime_error("an entry of a list is not an object");
    return {text(object, "id"), text(object, "value")};
}

Json ZaviviEnterpriseIdentification::toJson() const {
    Json j = Json::object();
    j["enterpriseNumber"] = enterpriseNumber;
    j["vatNumber"] = vatNumber;
    return j;
}

ZaviviEnterpriseIdentification ZaviviEnterpriseIdentification::fromJson(const Json& object) {
    return {text(object, "enterpriseNumber"), text(object, "vatNumber")};
}

// onboardingStatus and createdAt are not written, so they do not survive a round trip through this
// method.
Json ZaviviSupplierAttributes::toJson() const {
    Json j = Json::object();
    j["enterpriseIdentification"] = enterpriseIdentification.toJson();
    j["contactEmail"] = contactEmail;
    j["ibans"] = listJson(ibans);
    j["names"] = listJson(names);
    j["city"] = city;
    j["country"] = country;
    j["email"] = email;
    j["homepage"] = homepage;
    j["phoneNumber"] = phoneNumber;
    j["street"] = street;
    j["streetNumber"] = streetNumber;
    j["supportEmail"] = supportEmail;
    j["supportPhone"] = supportPhone;
    j["supportUrl"] = supportUrl;
    j["zip"] = zip;
    j["peppolReceiver"] = peppolReceiver;
    return j;
}

ZaviviSupplierAttributes ZaviviSupplierAttributes::fromJson(const Json& object) {
    ZaviviSupplierAttributes a;
    a.enterpriseIdentification = ZaviviEnterpriseIdentification::fromJson(requiredObject(object, "enterpriseIdentification"));
    a.contactEmail = text(object, "contactEmail");
    readList(object, "ibans", a.ibans);
    readList(object, "names", a.names);
    a.city = text(object, "city");
    a.country = text(object, "country");
    a.email = text(object, "email");
    a.homepage = text(object, "homepage");
    a.phoneNumber = text(object, "phoneNumber");
    a.street = text(object, "street");
    a.streetNumber = text(object, "streetNumber");
    a.supportEmail = text(object, "supportEmail");
    a.supportPhone = text(object, "supportPhone");
    a.supportUrl = text(object, "supportUrl");
    a.zip = text(object, "zip");
    auto receiver = object.find("peppolReceiver");
    // Only a JSON true counts; an absent member, null or the text "true" gives false.
    a.peppolReceiver = receiver != object.end() && receiver->is_boolean() && receiver->get<bool>();
    a.onboardingStatus = text(object, "onboardingStatus");
    // A createdAt that is absent or not a string leaves the member unset instead of failing the
    // whole read.
    if (auto it = object.find("createdAt"); it != object.end() && it->is_string())
        a.createdAt = DateTime::parseIso8601(it->get<std::string>());
    return a;
}

Json ZaviviSupplier::toJson() const {
    Json j = Json::object();
    if (!id.empty()) j["id"] = id;
    j["type"] = type;
    j["attributes"] = attributes.toJson();
    return j;
}

ZaviviSupplier ZaviviSupplier::fromJson(const Json& object) {
    if (!object.is_object()) throw std::runtime_error("\"data\" is not an object");
    ZaviviSupplier s;
    s.id = text(object, "id");
    // An absent "type" reads as "" and replaces the default "supplier".
    s.type = text(object, "type");
    s.attributes = ZaviviSupplierAttributes::fromJson(requiredObject(object, "attributes"));
    return s;
}

// Stops at the first failing check, so the order decides which message the user sees. The
// enterprise number and the support fields are not examined.
std::string ZaviviSupplier::checkAndReturnError() const {
    const ZaviviSupplierAttributes& a = attributes;
    const std::string& vat = a.enterpriseIdentification.vatNumber;
    // The shortest accepted forms, such as LU12345678, have 10 characters; "BE0123" has 6 and
    // stops here.
    if (vat.size() < 10) return TS::l("749^The VAT number is too short.\nIt must be at least 10 characters long.");
    const std::string country = vat.substr(0, 2);
    // This list of VAT prefixes is narrower than the address countries below: Germany passes as an
    // address, but a DE number is refused. The message repeats the codes and must change with
    // them.
    if (country != "BE" && country != "NL" && country != "LU" && country != "IE")
        return TS::lArgs("750^The VAT country '{0}' is not supported.\nSupported countries are: {1}.",
                         {country, "BE, NL, LU, IE"});
    if (!VatTools::isValidVatNumber(vat))
        return TS::l("751^A valid VAT number is required:\n") +
               "- BE1234567890 or\n- NL123456789B12 or\n- LU12345678 or\n- IE1234567A or IE1234567AB or IE1A12345B";
    if (!StringTools::isValidEmail(a.contactEmail)) return TS::l("752^The email is missing or not valid.");
    // Only the first entry is checked, here and for the names; later ones are sent unexamined. The
    // empty() test must come first because front() needs an element.
    if (a.ibans.empty() || a.ibans.front().value.empty()) return TS::l("753^A valid IBAN is required.");
    if (!StringTools::isValidIBAN(a.ibans.front().value)) return TS::l("754^The IBAN is not valid.");
    if (a.names.empty() || a.names.front().value.empty()) return TS::l("755^The name is required.");
    if (a.city.empty()) return TS::l("756^The city is required.");
    if (a.country.empty()) return TS::l("757^The country is required.");
    const char* const countries[] = {"Belgium", "Luxembourg", "Netherlands", "Germany", "Sweden", "Ireland"};
    bool known = false;
    // The comparison is exact: "Belgium" matches, "belgium" and "BE" do not.
    for (const char* c : countries) known = known || a.country == c;
    if (!known)
        return TS::lArgs("758^The country '{0}' is not supported.\nSupported countries are: {1}",
                         {a.country, "Belgium, Luxembourg, Netherlands, Germany, Sweden, Ireland"});
    if (a.email.empty()) return TS::l("759^The email is required.");
    if (a.homepage.empty()) return TS::l("760^The web site is required.");
    // rfind with position 0 tests only the start of the text, so this is a case-sensitive prefix
    // check and "HTTP:" fails.
    if (a.homepage.rfind("http:", 0) != 0 && a.homepage.rfind("https:", 0) != 0)
        return TS::l("3018^The web site must start with 'http:' or 'https:'.");
    if (a.phoneNumber.empty()) return TS::l("761^The phone number is required.");
    // front() relies on the preceding check for an empty number. A number written with a leading
    // 00 is refused.
    if (a.phoneNumber.front() != '+')
        return TS::l("762^The phone number must start with a '+' followed by the country code.");
    if (a.street.empty()) return TS::l("763^The street is required.");
    if (a.streetNumber.empty()) return TS::l("764^The street number is required.");
    if (a.zip.empty()) return TS::l("765^The zip code is required.");
    return "";
}

}  // namespace neska

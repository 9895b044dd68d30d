/*
 * Reads, writes and describes a company record through one table of its fields. JSON conversion,
 * access by property name and the text form all pass fields() to the shared plain-record helpers,
 * so none of them lists the members itself. The text forms of the JSON methods are thin layers
 * over the object forms.
 */
#include "om_api/admin_company.h"

#include "om_api/admin_fields.h"
#include "om_api/plain_record_json.h"

namespace neska {

// A member takes part in these methods through its entry here, so a new one needs a line in this
// table as well as in the struct. The first name is the property, the second the JSON key, and
// they can differ: resellerId is stored as "reseller_Id". adminFields() puts the server id before
// these entries and the stamps after them.
const PlainFields<AdminCompany>& AdminCompany::fields() {
    using C = AdminCompany;
    // Built on the first call and shared from then on, so the returned reference stays valid while
    // the program runs.
    static const PlainFields<C> f = adminFields<C>({
        plainField<&C::code>("code", "code"),
        plainField<&C::name>("name", "name"),
        plainField<&C::resellerId>("resellerId", "reseller_Id"),
        plainField<&C::address>("address", "address"),
        plainField<&C::phone>("phone", "phone"),
        plainField<&C::vatCountry>("vatCountry", "vatCountry"),
        plainField<&C::vatNumber>("vatNumber", "vatNumber"),
        plainField<&C::contact>("contact", "contact"),
        plainField<&C::email>("email", "email"),
        plainField<&C::language>("language", "language"),
        plainField<&C::serialNumber>("serialNumber", "serialNumber"),
        plainField<&C::comment>("comment", "comment"),
        plainField<&C::cloudStorageProvider>("cloudStorageProvider", "cloudStorageProvider"),
        plainField<&C::cloudStorageJson>("cloudStorageJson", "cloudStorageJson"),
        plainField<&C::emailProvider>("emailProvider", "emailProvider"),
        plainField<&C::emailJson>("emailJson", "emailJson"),
        plainField<&C::emailProvidersJson>("emailProvidersJson", "emailProvidersJson"),
        plainField<&C::peppolStart>("peppolStart", "peppolStart"),
        plainField<&C::peppolStartUserId>("peppolStartUserId", "peppolStartUser_Id"),
        plainField<&C::peppolIBANs>("peppolIBANs", "peppolIBANs"),
        plainField<&C::peppolVatId>("peppolVatId", "peppolVatId"),
        plainField<&C::peppolNameId>("peppolNameId", "peppolNameId"),
        plainField<&C::peppolIBANIds>("peppolIBANIds", "peppolIBANIds"),
        plainField<&C::peppolHistory>("peppolHistory", "peppolHistory"),
        plainField<&C::peppolReasonBlocked>("peppolReasonBlocked", "peppolReasonBlocked"),
    });
    return f;
}

Json AdminCompany::toJson() const {
    Json j = Json::object();
    plainFieldsToJson(*this, fields(), j);
    return j;
}

std::string AdminCompany::toJsonText() const { return toJson().dump(); }

AdminCompany AdminCompany::fromJson(const Json& object) {
    // Filling starts from a default record, whose id is the lowest int64_t. If the helper throws,
    // this local is dropped and the caller gets no half-filled company.
    AdminCompany r;
    plainFieldsFromJson(r, fields(), object, "AdminCompany");
    return r;
}

AdminCompany AdminCompany::fromJsonText(std::string_view text) {
    return fromJson(parsePlainJson(text, "AdminCompany"));
}

std::optional<FieldValue> AdminCompany::getField(std::string_view property) const {
    return plainGetField(*this, fields(), property);
}

std::string AdminCompany::setField(std::string_view property, FieldValue value) {
    // The value is moved into the helper, and the helper's text is returned unchanged for the
    // caller to check.
    return plainSetField(*this, fields(), "AdminCompany", property, std::move(value));
}

// The flag is ignored, so both settings give the same text. The labels name the two properties to
// show, by property name and not by JSON key.
std::string AdminCompany::toString(bool) const {
    static const std::vector<std::string> labels = {"code", "name"};
    return plainToString(*this, fields(), labels);
}

}  // namespace neska

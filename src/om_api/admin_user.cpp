#include "om_api/admin_user.h"

#include "om_api/admin_fields.h"
#include "om_api/plain_record_json.h"

namespace neska {

const PlainFields<AdminUser>& AdminUser::fields() {
    using C = AdminUser;
    static const PlainFields<C> f = adminFields<C>({
        plainField<&C::login>("login", "login"),
        plainField<&C::password>("password", "password"),
        plainField<&C::email>("email", "email"),
        plainField<&C::language>("language", "language"),
        plainField<&C::companyId>("companyId", "company_Id"),
        plainField<&C::resellerId>("resellerId", "reseller_Id"),
        plainField<&C::logisticsUserid>("logisticsUserid", "logisticsUserid"),
        plainField<&C::mobile>("mobile", "mobile"),
        plainField<&C::firstName>("firstName", "firstName"),
        plainField<&C::lastName>("lastName", "lastName"),
        plainField<&C::role>("role", "role"),
        plainField<&C::comment>("comment", "comment"),
        plainField<&C::start>("start", "start"),
        plainField<&C::stop>("stop", "stop"),
    });
    return f;
}

Json AdminUser::toJson() const {
    Json j = Json::object();
    plainFieldsToJson(*this, fields(), j);
    return j;
}

std::string AdminUser::toJsonText() const { return toJson().dump(); }

AdminUser AdminUser::fromJson(const Json& object) {
    AdminUser r;
    plainFieldsFromJson(r, fields(), object, "AdminUser");
    return r;
}

AdminUser AdminUser::fromJsonText(std::string_view text) { return fromJson(parsePlainJson(text, "AdminUser")); }

std::optional<FieldValue> AdminUser::getField(std::string_view property) const {
    return plainGetField(*this, fields(), property);
}

std::string AdminUser::setField(std::string_view property, FieldValue value) {
    return plainSetField(*this, fields(), "AdminUser", property, std::move(value));
}

std::string AdminUser::toString(bool) const {
    static const std::vector<std::string> labels = {"login"};
    return plainToString(*this, fields(), labels);
}

}  // namespace neska

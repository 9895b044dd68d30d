#include "om_api/admin_log.h"

#include "om_api/admin_fields.h"
#include "om_api/plain_record_json.h"

namespace neska {

const PlainFields<AdminLog>& AdminLog::fields() {
    static const PlainFields<AdminLog> f = adminFields<AdminLog>({
        plainField<&AdminLog::source>("source", "source"),
        plainField<&AdminLog::resellerId>("resellerId", "reseller_Id"),
        plainField<&AdminLog::databaseTokenId>("databaseTokenId", "databaseToken_Id"),
        plainField<&AdminLog::databaseId>("databaseId", "database_Id"),
        plainField<&AdminLog::level>("level", "level"),
        plainField<&AdminLog::message>("message", "message"),
        plainField<&AdminLog::stackTrace>("stackTrace", "stackTrace"),
        plainField<&AdminLog::count>("count", "count"),
    });
    return f;
}

Json AdminLog::toJson() const {
    Json j = Json::object();
    plainFieldsToJson(*this, fields(), j);
    return j;
}

std::string AdminLog::toJsonText() const { return toJson().dump(); }

AdminLog AdminLog::fromJson(const Json& object) {
    AdminLog r;
    plainFieldsFromJson(r, fields(), object, "AdminLog");
    return r;
}

AdminLog AdminLog::fromJsonText(std::string_view text) { return fromJson(parsePlainJson(text, "AdminLog")); }

std::optional<FieldValue> AdminLog::getField(std::string_view property) const {
    return plainGetField(*this, fields(), property);
}

std::string AdminLog::setField(std::string_view property, FieldValue value) {
    return plainSetField(*this, fields(), "AdminLog", property, std::move(value));
}

std::string AdminLog::toString(bool) const { return ""; }

}  // namespace neska

/*
 * Describes a log entry's fields in a schema and passes JSON conversion and access by name to
 * RecordFields. Those calls receive the record itself and no separate field table. Reading from
 * text parses first, then follows the same path as reading from an object.
 */
#include "om_api/admin_log.h"

#include "om_api/admin_fields.h"
#include "om_api/record_fields.h"
#include "om_api/record_json.h"

namespace neska {

const RecordSchema& AdminLog::recordSchema() {
    using C = AdminLog;
    // Built once, on first use. adminFields() needs the common members, such as id, created and
    // modifiedBy, under those exact names in the struct. Property and key can differ:
    // databaseTokenId is "databaseToken_Id" in JSON.
    static const RecordSchema s("AdminLog", "AdminLog",
                                adminFields<C>({
                                    field<&C::source>("source", "source"),
                                    field<&C::resellerId>("resellerId", "reseller_Id"),
                                    field<&C::databaseTokenId>("databaseTokenId", "databaseToken_Id"),
                                    field<&C::databaseId>("databaseId", "database_Id"),
                                    field<&C::level>("level", "level"),
                                    field<&C::message>("message", "message"),
                                    field<&C::stackTrace>("stackTrace", "stackTrace"),
                                    field<&C::count>("count", "count"),
                                }), false);
    return s;
}

Json AdminLog::toJson() const { return RecordFields::toJson(*this); }

std::string AdminLog::toJsonText() const { return toJson().dump(); }

AdminLog AdminLog::fromJson(const Json& object) {
    // An entry starts with its defaults and is returned only if the filling did not throw.
    AdminLog r;
    RecordFields::fromJson(r, object);
    return r;
}

AdminLog AdminLog::fromJsonText(std::string_view text) { return fromJson(RecordFields::parse(text, "AdminLog")); }

std::optional<FieldValue> AdminLog::getField(std::string_view property) const {
    return RecordFields::get(*this, property);
}

std::string AdminLog::setField(std::string_view property, FieldValue value) {
    return RecordFields::set(*this, property, std::move(value));
}

// Whatever the flag or the contents, the result is empty; code that wants something to show must
// read message itself.
std::string AdminLog::toString(bool) const { return ""; }

}  // namespace neska

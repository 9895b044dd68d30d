#include "model/om_api/admin_record.h"

#include "model/om_api/admin_company.h"
#include "model/om_api/admin_log.h"
#include "model/om_api/admin_user.h"
#include "model/om_api/record_fields.h"
#include "model/om_api/record_json.h"

namespace neska {

template <typename Derived>
Json AdminRecord<Derived>::toJson() const {
    return RecordFields::toJson(*this);
}

template <typename Derived>
std::string AdminRecord<Derived>::toJsonText() const {
    return toJson().dump();
}

template <typename Derived>
Derived AdminRecord<Derived>::fromJson(const Json& object) {
    Derived r;
    RecordFields::fromJson(r, object);
    return r;
}

template <typename Derived>
Derived AdminRecord<Derived>::fromJsonText(std::string_view text) {
    return fromJson(RecordFields::parse(text, Derived::recordSchema().className));
}

template <typename Derived>
std::optional<FieldValue> AdminRecord<Derived>::getField(std::string_view property) const {
    return RecordFields::get(*this, property);
}

template <typename Derived>
std::string AdminRecord<Derived>::setField(std::string_view property, FieldValue value) {
    return RecordFields::set(*this, property, std::move(value));
}

template struct AdminRecord<AdminCompany>;
template struct AdminRecord<AdminLog>;
template struct AdminRecord<AdminUser>;

}  // namespace neska

#include "om_client/process_data.h"

#include "om_api/plain_record_json.h"

namespace neska {

const PlainFields<ProcessData>& ProcessData::fields() {
    using C = ProcessData;
    static const PlainFields<C> f = {
        plainField<&C::id>("id", "id"),
        plainField<&C::processId>("processId", "processId"),
        plainField<&C::rowOrder>("rowOrder", "rowOrder"),
        plainField<&C::columns>("columns", "columns"),
    };
    return f;
}

Json ProcessData::toJson() const {
    Json j = Json::object();
    plainFieldsToJson(*this, fields(), j);
    return j;
}

std::string ProcessData::toJsonText() const { return toJson().dump(); }

std::optional<FieldValue> ProcessData::getField(std::string_view property) const {
    return plainGetField(*this, fields(), property);
}

std::string ProcessData::setField(std::string_view property, FieldValue value) {
    return plainSetField(*this, fields(), "ProcessData", property, std::move(value));
}

}  // namespace neska

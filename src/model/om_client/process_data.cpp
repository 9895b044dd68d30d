/*
 * Gives one stored result row its field list, JSON form and access by field name, all by way of
 * RecordFields.
 */
#include "model/om_client/process_data.h"

#include "model/om_api/record_fields.h"
#include "model/om_api/record_json.h"

namespace neska {

const RecordSchema& ProcessData::recordSchema() {
    using C = ProcessData;
    // The cells form a single list field, so rows of runs with different numbers of columns share
    // this one schema.
    static const RecordSchema s("ProcessData", "",
                                {
                                    field<&C::id>("id", "id"),
                                    field<&C::processId>("processId", "processId"),
                                    field<&C::rowOrder>("rowOrder", "rowOrder"),
                                    field<&C::columns>("columns", "columns"),
                                }, false);
    return s;
}

Json ProcessData::toJson() const { return RecordFields::toJson(*this); }

// Cells must be valid UTF-8, since dump() throws on other bytes.
std::string ProcessData::toJsonText() const { return toJson().dump(); }

std::optional<FieldValue> ProcessData::getField(std::string_view property) const {
    return RecordFields::get(*this, property);
}

std::string ProcessData::setField(std::string_view property, FieldValue value) {
    return RecordFields::set(*this, property, std::move(value));
}

}  // namespace neska

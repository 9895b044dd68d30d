#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/om_api/base_convert.h"
#include "model/om_api/record_schema.h"

namespace neska {

// The generic operations of records that carry no base fields (the administration, run and
// process records), driven by their field table. Their JSON holds their own fields alone.
class RecordFields {
public:
    // The value of a field of the record's class, or absent for an unknown name.
    static std::optional<FieldValue> get(const BaseConvert& record, std::string_view property);
    // Empty on success; an unknown name or a value of another kind is refused with a text, in
    // the form of BaseOM::setField.
    [[nodiscard]] static std::string set(BaseConvert& record, std::string_view property, FieldValue value);
    // "label = value " for each label, as BaseOM::toString writes its pairs.
    static std::string describe(const BaseConvert& record, const std::vector<std::string>& labels);

    // Every field with a key, in table order (flag NoWrite aside). Declared here, defined with
    // the JSON library: callers include om_api/record_json.h.
    static Json toJson(const BaseConvert& record);
    // Reads every field with a key, in table order; a missing key reads like null. Throws
    // TypeError for a value of the wrong kind, a missing Required key, or no object.
    static void fromJson(BaseConvert& record, const Json& object);

    // One value read for a field: through the converters, or strictly when flags hold Required.
    static FieldValue valueFromJson(FieldKind kind, unsigned flags, const Json* value, std::string_view key);
    // The value of one JSON text, or a TypeError that gives the position only (the text may
    // hold secrets).
    static Json parse(std::string_view text, std::string_view what);
};

}  // namespace neska

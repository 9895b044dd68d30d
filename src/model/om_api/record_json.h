#pragma once

// The JSON object form of records. Include only where JSON objects are handled: it brings the
// whole JSON library in.
#include <nlohmann/json.hpp>

#include "model/om_api/base_om.h"

namespace neska {

// The base keys, then the class's own keys in the order of its field table.
Json recordToJson(const BaseOM& record);
// Reads the base keys (reset first) and the own keys into a record fresh from its constructor:
// every caller builds a new record for each object, so own fields that no key fills keep their defaults.
// Throws TypeError for a value of the wrong JSON kind.
void recordFromJson(BaseOM& record, const Json& object);

// The nine base keys alone.
Json baseToJson(const BaseOM& record);
void baseFromJson(BaseOM& record, const Json& object);

Json fieldValueToJson(FieldKind kind, const FieldValue& value);
FieldValue fieldValueFromJson(FieldKind kind, const Json* value, std::string_view key);

template <typename R>
R fromJson(const Json& object) {
    R r;
    recordFromJson(r, object);
    return r;
}

}  // namespace neska

#pragma once

// The JSON form of records without base fields. Include only in the records' own sources: it
// brings the whole JSON library in.
#include "om_api/plain_record.h"
#include "om_api/record_json.h"

namespace neska {

// One value read for a field: through the converters, or strictly for a Required field.
FieldValue readPlainValue(FieldKind kind, unsigned flags, const Json* value, std::string_view key);

template <typename C>
void plainFieldsToJson(const C& r, const PlainFields<C>& fields, Json& out) {
    for (const PlainField<C>& f : fields)
        if (f.writesJson()) out[f.jsonKey] = fieldValueToJson(f.kind, f.get(r));
}

// Reads every field that has a key, in table order; a missing key reads like null.
template <typename C>
void plainFieldsFromJson(C& r, const PlainFields<C>& fields, const Json& object, std::string_view className) {
    BaseConvert::requireObject(object, className);
    for (const PlainField<C>& f : fields)
        if (f.readsJson()) f.set(r, readPlainValue(f.kind, f.flags, BaseConvert::member(object, f.jsonKey), f.jsonKey));
}

// The object of one JSON text, or a TypeError that gives the position only (the text may hold secrets).
Json parsePlainJson(std::string_view text, std::string_view className);

}  // namespace neska

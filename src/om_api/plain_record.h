#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "om_api/base_om.h"
#include "om_api/record_schema.h"

namespace neska {

namespace PlainFlag {
enum : unsigned {
    // The key must be present and not null; a text is taken as it stands (not trimmed) and an
    // integer must be whole.
    Required = 4,
};
}

// One field of a record that has no base fields (the administration, run and process records):
// the same description as FieldInfo, typed on the record's own class.
template <typename C>
struct PlainField {
    const char* property = "";
    const char* jsonKey = "";  // empty: local only
    FieldKind kind = FieldKind::Text;
    unsigned flags = FieldFlag::None;
    FieldValue (*get)(const C&) = nullptr;
    void (*set)(C&, FieldValue&&) = nullptr;

    bool readsJson() const { return *jsonKey && !(flags & FieldFlag::NoRead); }
    bool writesJson() const { return *jsonKey && !(flags & FieldFlag::NoWrite); }
};

template <typename C>
using PlainFields = std::vector<PlainField<C>>;

template <auto Member>
auto plainField(const char* property, const char* jsonKey, unsigned flags = FieldFlag::None) {
    using Traits = detail::MemberTraits<decltype(Member)>;
    using C = typename Traits::Class;
    using T = typename Traits::Type;
    PlainField<C> f;
    f.property = property;
    f.jsonKey = jsonKey;
    f.kind = detail::kindOf<T>();
    f.flags = flags;
    f.get = [](const C& r) -> FieldValue { return detail::toFieldValue(r.*Member); };
    f.set = [](C& r, FieldValue&& v) { detail::fromFieldValue(r.*Member, std::move(v)); };
    return f;
}

template <typename C>
const PlainField<C>* findPlainField(const PlainFields<C>& fields, std::string_view property) {
    for (const PlainField<C>& f : fields)
        if (property == f.property) return &f;
    return nullptr;
}

template <typename C>
std::optional<FieldValue> plainGetField(const C& r, const PlainFields<C>& fields, std::string_view property) {
    const PlainField<C>* f = findPlainField(fields, property);
    if (!f) return std::nullopt;
    return f->get(r);
}

// The refusal text of a field set by name, in the form of BaseOM::setField.
std::string plainSetRefusal(std::string_view className, std::string_view property, const FieldKind* kind);

// Empty on success; an unknown name or a value of another kind is refused with a text.
template <typename C>
std::string plainSetField(C& r, const PlainFields<C>& fields, std::string_view className, std::string_view property,
                          FieldValue value) {
    const PlainField<C>* f = findPlainField(fields, property);
    if (!f) return plainSetRefusal(className, property, nullptr);
    if (!fieldValueFits(f->kind, value)) return plainSetRefusal(className, property, &f->kind);
    f->set(r, std::move(value));
    return "";
}

// "label = value " for each label, as BaseOM::toString writes its pairs.
template <typename C>
std::string plainToString(const C& r, const PlainFields<C>& fields, const std::vector<std::string>& labels) {
    std::string out;
    for (const std::string& label : labels)
        if (auto v = plainGetField(r, fields, label)) out += label + " = " + describeValue(*v) + " ";
    return out;
}

}  // namespace neska

#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"

namespace neska {

struct BaseOM;
class BaseConvert;

// The kinds of record field.
enum class FieldKind {
    Text,        // std::string
    OptText,     // std::optional<std::string>: a memo that may hold no value
    Int,         // int64_t
    OptInt,      // std::optional<int64_t>
    Double,      // double
    OptDouble,   // std::optional<double>
    Bool,        // bool
    DateTime,    // std::optional<DateTime>: every date-time may be absent
    ListText,    // std::vector<std::string>
    ListInt,     // std::vector<int64_t>
    ListDouble,  // std::vector<double>
    ListBool,    // std::vector<bool>
};

const char* fieldKindName(FieldKind kind);

// The value of one field, whatever its kind. monostate is the absent value of a field that may be absent.
using FieldValue = std::variant<std::monostate, std::string, int64_t, double, bool, DateTime, std::vector<std::string>,
                                std::vector<int64_t>, std::vector<double>, std::vector<bool>>;

// Whether a value can be stored in a field of that kind (absent only where the kind allows it).
bool fieldValueFits(FieldKind kind, const FieldValue& value);

namespace FieldFlag {
enum : unsigned {
    None = 0,
    NoRead = 1,   // written by toJson, never read by fromJson
    NoWrite = 2,  // read by fromJson, never written by toJson
    // The key must be present and not null; a text is taken as it stands (not trimmed) and an
    // integer must be whole. Only the readers of records without base fields honour it.
    Required = 4,
};
}

// One field of a record class: its property name, its server JSON key (empty: local only),
// its kind and its accessors.
struct FieldInfo {
    std::string property;
    std::string jsonKey;
    FieldKind kind = FieldKind::Text;
    unsigned flags = FieldFlag::None;
    FieldValue (*get)(const BaseConvert&) = nullptr;
    void (*set)(BaseConvert&, FieldValue&&) = nullptr;  // the value must fit the kind (fieldValueFits)
    // Typed pointer to the member (one of the variant's member-pointer types, erased).
    const void* memberTag = nullptr;
    // The member itself, for a reader that copies nothing: it points to the member's own type,
    // the one of its kind (std::string for Text, std::optional<std::string> for OptText, int64_t
    // for Int, std::optional<DateTime> for DateTime, std::vector<double> for ListDouble...).
    const void* (*ref)(const BaseConvert&) = nullptr;

    bool readsJson() const { return !jsonKey.empty() && !(flags & FieldFlag::NoRead); }
    bool writesJson() const { return !jsonKey.empty() && !(flags & FieldFlag::NoWrite); }
};

namespace detail {

template <typename T>
struct MemberTraits;
template <typename C, typename T>
struct MemberTraits<T C::*> {
    using Class = C;
    using Type = T;
};

template <typename T>
constexpr FieldKind kindOf() {
    if constexpr (std::is_same_v<T, std::string>) return FieldKind::Text;
    else if constexpr (std::is_same_v<T, std::optional<std::string>>) return FieldKind::OptText;
    else if constexpr (std::is_same_v<T, int64_t>) return FieldKind::Int;
    else if constexpr (std::is_same_v<T, std::optional<int64_t>>) return FieldKind::OptInt;
    else if constexpr (std::is_same_v<T, double>) return FieldKind::Double;
    else if constexpr (std::is_same_v<T, std::optional<double>>) return FieldKind::OptDouble;
    else if constexpr (std::is_same_v<T, bool>) return FieldKind::Bool;
    else if constexpr (std::is_same_v<T, std::optional<DateTime>>) return FieldKind::DateTime;
    else if constexpr (std::is_same_v<T, std::vector<std::string>>) return FieldKind::ListText;
    else if constexpr (std::is_same_v<T, std::vector<int64_t>>) return FieldKind::ListInt;
    else if constexpr (std::is_same_v<T, std::vector<double>>) return FieldKind::ListDouble;
    else if constexpr (std::is_same_v<T, std::vector<bool>>) return FieldKind::ListBool;
    else static_assert(sizeof(T) == 0, "unsupported record field type");
}

template <typename T>
FieldValue toFieldValue(const T& v) {
    if constexpr (std::is_same_v<T, std::optional<std::string>> || std::is_same_v<T, std::optional<int64_t>> ||
                  std::is_same_v<T, std::optional<double>> || std::is_same_v<T, std::optional<DateTime>>) {
        if (!v) return std::monostate{};
        return FieldValue(*v);
    } else {
        return FieldValue(v);
    }
}

template <typename T>
void fromFieldValue(T& target, FieldValue&& v) {
    if constexpr (std::is_same_v<T, std::optional<std::string>> || std::is_same_v<T, std::optional<int64_t>> ||
                  std::is_same_v<T, std::optional<double>> || std::is_same_v<T, std::optional<DateTime>>) {
        using V = typename T::value_type;
        if (std::holds_alternative<std::monostate>(v)) target.reset();
        else target = std::get<V>(std::move(v));
    } else {
        target = std::get<T>(std::move(v));
    }
}

}  // namespace detail

// A field of a record class from its member: field<&Doc::docId>("docId", "docheadid").
template <auto Member>
FieldInfo field(const char* property, const char* jsonKey, unsigned flags = FieldFlag::None) {
    using Traits = detail::MemberTraits<decltype(Member)>;
    using C = typename Traits::Class;
    using T = typename Traits::Type;
    FieldInfo f;
    f.property = property;
    f.jsonKey = jsonKey ? jsonKey : "";
    f.kind = detail::kindOf<T>();
    f.flags = flags;
    f.get = [](const BaseConvert& r) -> FieldValue { return detail::toFieldValue(static_cast<const C&>(r).*Member); };
    f.set = [](BaseConvert& r, FieldValue&& v) { detail::fromFieldValue(static_cast<C&>(r).*Member, std::move(v)); };
    f.ref = [](const BaseConvert& r) -> const void* { return &(static_cast<const C&>(r).*Member); };
    static const int tag = 0;
    f.memberTag = &tag;
    return f;
}

// One column of the fixed-width text rows: its title, its width (-1: written in full) and its value.
struct RowColumn {
    std::string title;
    int width = 0;
    DynValue (*value)(const BaseOM&) = nullptr;
    std::string property;  // when value is null: the field of that name
};

// Everything the generic record code needs to know of one record class.
struct RecordSchema {
    std::string className;
    std::string serverTable;
    std::vector<FieldInfo> fields;  // own fields, in declaration order
    std::vector<RowColumn> rowColumns;
    // Labels of toString: property names, or "list[0]" for the first element of a list field.
    std::vector<std::string> toStringLabels;
    // Whether toString takes the withSqlidUuid pairs.
    bool toStringWithSqlidUuid = true;
    // A class whose description is not made of label pairs gives it here.
    std::string (*describe)(const BaseOM&, bool withSqlidUuid) = nullptr;
    // Quirks of a class beyond its field table.
    void (*afterFromJson)(BaseOM&, const nlohmann::ordered_json&) = nullptr;
    void (*afterToJson)(const BaseOM&, nlohmann::ordered_json&) = nullptr;
    // Working state filled from the stored fields, after a read from the store or from JSON.
    void (*afterRead)(BaseOM&) = nullptr;

    RecordSchema() = default;
    // hasBaseFields: false for the records without the common stored fields (they derive from
    // BaseConvert alone), so that nothing reaches those fields on them by name.
    RecordSchema(std::string className, std::string serverTable, std::vector<FieldInfo> fields,
                 bool hasBaseFields = true);

    bool hasBaseFields = true;

    const FieldInfo* find(std::string_view property) const;

private:
    std::map<std::string, size_t, std::less<>> index_;
};

}  // namespace neska

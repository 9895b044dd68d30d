#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/om_api/record_schema.h"

namespace neska {

class BaseConvert;
struct BaseOM;

// List lengths by count key, as given to resize (an absent key takes the configured count).
using CountMap = std::map<std::string, int64_t>;
// A fixed value list of a coded field: code -> caption, in the order shown.
using DicValueMap = std::vector<std::pair<std::string, std::string>>;

// Reading a field from a record of another table: a programming error, never a data problem.
class DicTypeError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// One field of a table, described once for every generic part of the program (schema, forms,
// list cards, the upload check, expressions). A plain value: a table dictionary fills the slots
// it needs (designated initialisers follow the declaration order below) and leaves the rest at
// their defaults; DicFieldMap::add gives it the standard accessors of its record property.
// Every member has a default initialiser, so that a definition may leave slots out silently.
struct DicField {
    static constexpr const char* kComputedFamily = "=";

    std::string name{};     // record property, key in the field map and local column name
    std::string apiName{};  // server JSON key, that of the record property (DicFieldMap::add); empty: never sent
    std::string label{};    // caption in the UI language of the moment the map was built
    std::string description{};
    std::string type{};  // C text, M memo, I integer, F decimal, N user decimals, D date, T date-time, L boolean
    int length = 0;
    int decimals = 0;
    std::string repeatCountKey{};   // empty: one value; "0": a list resize never touches; else a Count key
    std::string legacyFieldName{};  // FieldSize key that may replace length (and decimals for "N")
    bool isLocal = false;
    bool isKey = false;
    int order = 0;  // list cards: 1 title, 2..9 further columns, 0 not shown
    std::string lookup{};
    std::optional<DicValueMap> map{};
    std::string family{};  // form section; "=" marks a computed field
    std::string subFamily{};
    std::string useKey{};

    // Accessors; a record of another table is refused (get, count and toText throw DicTypeError,
    // set and resize answer the failure text and change nothing).
    std::function<int64_t(const BaseConvert&)> count{};
    // Present on list fields only. Empty text on success.
    std::function<std::string(BaseConvert&, const CountMap&)> resize{};
    // Never fails on a bad index: the list marker texts stand in for the element.
    std::function<std::string(const BaseConvert&, std::optional<int64_t>, std::string_view)> toText{};
    // The index selects a list element and is ignored by a scalar field; a bad index gives the
    // element type's empty value.
    std::function<FieldValue(const BaseConvert&, std::optional<int64_t>)> get{};
    // Empty text on success. A value of another kind (an integer is not a decimal, absent is not
    // the empty text) or an index outside the list is refused and nothing is stored.
    std::function<std::string(BaseConvert&, std::optional<int64_t>, const FieldValue&)> set{};

    bool isList() const { return !repeatCountKey.empty(); }
    bool isComputed() const { return family == kComputedFamily; }

    // The element at index when 0 <= index < size, else the element type's empty value.
    template <typename T>
    static T fromList(const std::vector<T>& list, std::optional<int64_t> index) {
        if (index && *index >= 0 && *index < static_cast<int64_t>(list.size()))
            return list[static_cast<size_t>(*index)];
        return T{};
    }
    // The same on a list held in a field value; a value that is no list gives absent.
    static FieldValue fromList(const FieldValue& list, std::optional<int64_t> index);
    // The number of elements of a list held in a field value (0 for a value that is no list).
    static int64_t listSize(const FieldValue& list);

    // The empty value of one element of a list kind (absent for a scalar kind).
    static FieldValue emptyElement(FieldKind listKind);
    // Whether a value is empty as a list's surplus is: "", 0, 0.0 (NaN is not empty), false, absent.
    static bool isEmptyValue(const FieldValue& value);
};

// Gives the field the standard accessors of the property of the same name in records of
// `tableName` (whose class is described by `schema`), for every accessor slot still empty.
// A computed field gets a set that stores nothing and no resize; its other accessors must be
// given. Throws std::logic_error when the property is missing or its kind does not match the
// field's type letter and repeat key: a wrong definition must not survive its first test.
void bindStandardAccessors(DicField& field, const std::string& tableName, const RecordSchema& schema);

// The kind name of a value, for failure texts ("text", "integer", "null", ...).
const char* fieldValueKindName(const FieldValue& value);

}  // namespace neska

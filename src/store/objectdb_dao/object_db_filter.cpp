/*
 * Tests records against a filter tree and builds such trees from the filter grammar's conditions.
 * Building goes through fromFilters, which checks the field names, turns each condition into a
 * leaf with fromCondition and joins the leaves in groups. Testing starts at matches, which walks
 * the tree down to conditionMatches; that reads the field through its getter and hands the value
 * to test, which uses textTest or compare. The tree is only read while testing; the sole state
 * kept between calls is the per-thread field cache of findField.
 */
#include "store/objectdb_dao/object_db_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/tools/string_tools.h"
#include "model/dictionary/filter_grammar.h"
#include "model/om_api/base_om.h"
#include "model/om_api/record_schema.h"

namespace neska {

namespace {

// Own fields are searched first, so an own field hides a common one of the same name. The answer
// points to an entry held by one of the schemas, or is null when neither has the name.
const FieldInfo* lookUpField(const RecordSchema& schema, const std::string& name) {
    if (const FieldInfo* f = schema.find(name)) return f;
    if (schema.hasBaseFields) return BaseOM::baseSchema().find(name);
    return nullptr;
}

// The field of that name of the record's schema (own fields, then the common ones), remembered
// per thread by schema and name: a filter tests the same few fields on every record of a walk.
const FieldInfo* findField(const BaseConvert& record, const std::string& name) {
    const RecordSchema& schema = record.schema();
    struct Known {
        const RecordSchema* schema = nullptr;
        const FieldInfo* fields = nullptr;  // the schema's own fields when it was remembered
        size_t count = 0;
        std::string name;
        const FieldInfo* field = nullptr;
    };
    constexpr size_t kSlots = 64;
    thread_local std::array<Known, kSlots> known;
    // The shift drops the low address bits, which alignment leaves much the same for every schema
    // and which would spread the slots poorly.
    const size_t slot =
        (std::hash<std::string_view>{}(name) ^ (reinterpret_cast<uintptr_t>(&schema) >> 4)) % kSlots;
    Known& k = known[slot];
    // Different pairs can share a slot, so schema and name are both compared, not just the hash.
    // The address and count of the fields are compared too: a schema whose field list was
    // reallocated or resized must not answer with a pointer into the old list.
    if (k.field && k.schema == &schema && k.fields == schema.fields.data() && k.count == schema.fields.size() &&
        k.name == name)
        return k.field;
    const FieldInfo* f = lookUpField(schema, name);
    // Only a found field is stored, replacing whatever held the slot, so a null field marks a slot
    // never filled. An unknown name is looked up anew each time.
    if (f) k = Known{&schema, schema.fields.data(), schema.fields.size(), name, f};
    return f;
}

// The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass as
// below 0x80.
bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Bytes from 0x80 up stay as they are, so UTF-8 sequences remain intact and the length does not
// change.
std::string asciiFolded(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Lower case; most field values are plain ASCII, which needs no conversion through UTF-16.
std::string folded(std::string_view text) {
    if (!isAscii(text)) return StringTools::toLower(text);
    return asciiFolded(text);
}

// A number against a decimal value: equal strictly between the value's bounds, less or greater
// from them on (FilterGrammar::decimalBounds, as the SQLite store compares).
std::optional<std::partial_ordering> compareNumbers(double a, double b) {
    // The bounds come from b alone, so the arguments cannot be swapped: a is the field's number
    // and b the condition's value.
    if (std::isnan(a) || std::isnan(b)) return std::nullopt;
    const DecimalBounds bounds = FilterGrammar::decimalBounds(b);
    if (a <= bounds.below) return std::partial_ordering::less;
    if (a >= bounds.above) return std::partial_ordering::greater;
    return std::partial_ordering::equivalent;
}

// Booleans are not numbers here, so true never equals 1. toNumber relies on isNumber having been
// checked first.
bool isNumber(const DynValue& v) { return v.isInt() || v.isDouble(); }
double toNumber(const DynValue& v) { return v.isInt() ? static_cast<double>(v.asInt()) : v.asDouble(); }

// The order of a field value against a condition value; nullopt when they cannot be compared.
// asciiFold: without case sensitivity only the ASCII letters fold (SQLite's NOCASE).
std::optional<std::partial_ordering> compare(const DynValue& field, const DynValue& value, bool caseSensitive,
                                             bool asciiFold = false) {
    // Two nulls are equivalent, so equal, greaterOrEqual and lessOrEqual all match them; a null on
    // one side only has no order at all.
    if (field.isNull() || value.isNull()) {
        if (field.isNull() && value.isNull()) return std::partial_ordering::equivalent;
        return std::nullopt;
    }
    // As doubles, 9007199254740993 and 9007199254740992 would be the same number. A field of
    // 5.000001 is greater than the integer 5 but equals the decimal 5.0, so the kind of the
    // condition's value decides which rule applies.
    if (isNumber(field) && isNumber(value)) {
        // Two integers compare exactly: 64-bit ids do not survive a trip through double.
        if (field.isInt() && value.isInt()) return field.asInt() <=> value.asInt();
        // A decimal value compares within the tolerance; an integer one exactly, as SQLite
        // compares a stored decimal with an integer.
        if (value.isInt()) return toNumber(field) <=> toNumber(value);
        return compareNumbers(toNumber(field), toNumber(value));
    }
    if (field.isBool() && value.isBool()) return field.asBool() <=> value.asBool();
    if (field.isDateTime() && value.isDateTime()) return field.asDateTime() <=> value.asDateTime();
    if (field.isString() && value.isString()) {
        if (caseSensitive) return field.asString() <=> value.asString();
        if (asciiFold) return asciiFolded(field.asString()) <=> asciiFolded(value.asString());
        return folded(field.asString()) <=> folded(value.asString());
    }
    return std::nullopt;
}

bool textTest(const ObjectDbCondition& c, const DynValue& field) {
    if (!c.value.isString()) return false;
    std::string text;
    // Without grammarText a field that is not a text fails here, and a null fails in both cases,
    // so an absent value never matches a text test.
    if (field.isString()) text = field.asString();
    else if (c.grammarText && !field.isNull()) text = FilterGrammar::textForm(field);
    else return false;
    std::string part = c.value.asString();
    if (!c.caseSensitive) {
        // Both sides must fold the same way. With grammarText, "É" and "é" stay different while
        // "E" and "e" meet.
        text = c.grammarText ? asciiFolded(text) : folded(text);
        part = c.grammarText ? asciiFolded(part) : folded(part);
    }
    switch (c.op) {
        case ObjectDbOp::contains: return StringTools::contains(text, part);
        case ObjectDbOp::startsWith: return StringTools::startsWith(text, part);
        case ObjectDbOp::endsWith: return StringTools::endsWith(text, part);
        default: return false;
    }
}

bool isNaN(const DynValue& v) { return v.isDouble() && std::isnan(v.asDouble()); }

bool test(const ObjectDbCondition& c, const DynValue& field) {
    switch (c.op) {
        case ObjectDbOp::contains:
        case ObjectDbOp::startsWith:
        case ObjectDbOp::endsWith: return textTest(c, field);
        default: break;
    }
    const std::optional<std::partial_ordering> order = compare(field, c.value, c.caseSensitive, c.grammarText);
    // Handled before the missing order is refused, because values without an order do differ: a
    // null field or a text matches notEqual 3. NaN has to be excluded by hand, since it would
    // otherwise pass as different from everything.
    if (c.op == ObjectDbOp::notEqual) return !isNaN(field) && !isNaN(c.value) && !(order && *order == 0);
    if (!order) return false;
    switch (c.op) {
        case ObjectDbOp::equal: return *order == 0;
        case ObjectDbOp::greater: return *order > 0;
        case ObjectDbOp::greaterOrEqual: return *order >= 0;
        case ObjectDbOp::less: return *order < 0;
        case ObjectDbOp::lessOrEqual: return *order <= 0;
        default: return false;
    }
}

bool conditionMatches(const ObjectDbCondition& c, const BaseConvert& record) {
    const FieldInfo* info = findField(record, c.field);
    // A field that cannot be read fails even notEqual, unlike a field that exists but holds no
    // value, which is tested as null below.
    if (!info || !info->get) return false;
    const FieldValue value = info->get(record);
    return std::visit(
        [&c](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return test(c, DynValue());
            } else if constexpr (std::is_same_v<T, std::vector<std::string>> || std::is_same_v<T, std::vector<int64_t>> ||
                                 std::is_same_v<T, std::vector<double>> || std::is_same_v<T, std::vector<bool>>) {
                // One element is enough for every operator, so the list [3, 4] matches both equal
                // 3 and notEqual 3, the latter through its 4.
                for (const auto& element : x)
                    if (test(c, DynValue(static_cast<typename T::value_type>(element)))) return true;
                return false;
            } else {
                return test(c, DynValue(x));
            }
        },
        value);
}

}  // namespace

// The three builders fill only the member that their kind uses. The other keeps its default, which
// matters because operator== compares all members whatever the kind.
ObjectDbFilter ObjectDbFilter::where(ObjectDbCondition condition) {
    ObjectDbFilter f;
    f.kind = Kind::condition;
    f.condition = std::move(condition);
    return f;
}

ObjectDbFilter ObjectDbFilter::andGroup(std::vector<ObjectDbFilter> children) {
    ObjectDbFilter f;
    f.kind = Kind::andGroup;
    f.children = std::move(children);
    return f;
}

ObjectDbFilter ObjectDbFilter::orGroup(std::vector<ObjectDbFilter> children) {
    ObjectDbFilter f;
    f.kind = Kind::orGroup;
    f.children = std::move(children);
    return f;
}

namespace {

ObjectDbOp objectDbOp(FilterOp op) {
    switch (op) {
        case FilterOp::equal: return ObjectDbOp::equal;
        case FilterOp::notEqual: return ObjectDbOp::notEqual;
        case FilterOp::greater: return ObjectDbOp::greater;
        case FilterOp::greaterOrEqual: return ObjectDbOp::greaterOrEqual;
        case FilterOp::less: return ObjectDbOp::less;
        case FilterOp::lessOrEqual: return ObjectDbOp::lessOrEqual;
        case FilterOp::contains: return ObjectDbOp::contains;
        case FilterOp::startsWith: return ObjectDbOp::startsWith;
        case FilterOp::endsWith: return ObjectDbOp::endsWith;
    }
    // Reached only by a value outside the enumerators; a new FilterOp needs its own case above, or
    // it would be read as equal.
    return ObjectDbOp::equal;
}

}  // namespace

ObjectDbFilter ObjectDbFilter::fromCondition(const FilterCondition& c) {
    // An empty list gives an empty OR group, which matches no record.
    if (c.anyOf) {
        std::vector<ObjectDbFilter> anyOf;
        anyOf.reserve(c.values.size());
        for (const DynValue& v : c.values) anyOf.push_back(where({c.field, ObjectDbOp::equal, v, true}));
        return orGroup(std::move(anyOf));
    }
    // The value becomes text here because textTest refuses a condition value of any other kind.
    if (FilterGrammar::isTextTest(c.op))
        return where({c.field, objectDbOp(c.op), DynValue(FilterGrammar::textForm(c.value())), false, true});
    return where({c.field, objectDbOp(c.op), c.value(), true});
}

std::string ObjectDbFilter::fromFilters(const SqlFilterMap& filters, std::string_view search,
                                        const std::vector<std::string>& searchFields, const RecordSchema& schema,
                                        ObjectDbFilter& filter) {
    // The same rule as lookUpField, and the two must stay in step: a name accepted here but not
    // found there would silently match nothing.
    auto known = [&schema](const std::string& name) {
        return schema.find(name) || (schema.hasBaseFields && BaseOM::baseSchema().find(name));
    };
    // Search fields are checked even when the search text yields no conditions.
    for (const std::string& f : searchFields)
        if (!known(f)) return FilterGrammar::unknownField(f, schema.className);
    std::vector<ObjectDbFilter> all;
    for (const FilterCondition& c : FilterGrammar::conditions(filters)) {
        if (!known(c.field)) return FilterGrammar::unknownField(c.field, schema.className);
        all.push_back(fromCondition(c));
    }
    std::vector<ObjectDbFilter> anyOf;
    for (const FilterCondition& c : FilterGrammar::searchConditions(search, searchFields))
        anyOf.push_back(fromCondition(c));
    // An empty OR group would match nothing and so empty the whole AND group; without search
    // conditions it is left out.
    if (!anyOf.empty()) all.push_back(orGroup(std::move(anyOf)));
    // Assigned only after every check has passed, so a refusal leaves the caller's filter
    // untouched.
    filter = andGroup(std::move(all));
    return "";
}

bool ObjectDbFilter::matches(const BaseConvert& record) const {
    switch (kind) {
        case Kind::condition: return conditionMatches(condition, record);
        case Kind::andGroup:
            // Children are tested in order and the walk stops at the first that decides the group,
            // so a selective condition placed early saves reading later fields.
            return std::all_of(children.begin(), children.end(), [&](const ObjectDbFilter& f) { return f.matches(record); });
        case Kind::orGroup:
            return std::any_of(children.begin(), children.end(), [&](const ObjectDbFilter& f) { return f.matches(record); });
    }
    return false;
}

}  // namespace neska

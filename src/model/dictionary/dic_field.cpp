/*
 * Gives a field description its working accessors by wrapping the property of the same name found
 * in the record's schema. bindStandardAccessors checks the definition against that property, then
 * bindScalar or bindList fills the slots that are still empty with closures sharing one Binding.
 * Each closure first checks that the record is of the right table; reading ones throw on a
 * mismatch, writing ones answer a text. List elements are written by reading the whole list,
 * changing the copy and setting it back. The static helpers sort out the alternatives of
 * FieldValue for these closures and for other callers.
 */
#include "model/dictionary/dic_field.h"

#include <cmath>
#include <memory>

#include "base/services/folder_hooks.h"
#include "base/tools/list_tools.h"
#include "model/dictionary/string_from.h"
#include "model/om_api/base_om.h"

namespace neska {

// --- Values ---

const char* fieldValueKindName(const FieldValue& value) {
    return std::visit(
        [](const auto& x) -> const char* {
            using T = std::decay_t<decltype(x)>;
            // The last branch takes whatever is left, so a new alternative of FieldValue would be
            // named "list of booleans" until it gets a branch of its own.
            if constexpr (std::is_same_v<T, std::monostate>) return "null";
            else if constexpr (std::is_same_v<T, std::string>) return "text";
            else if constexpr (std::is_same_v<T, int64_t>) return "integer";
            else if constexpr (std::is_same_v<T, double>) return "decimal";
            else if constexpr (std::is_same_v<T, bool>) return "boolean";
            else if constexpr (std::is_same_v<T, DateTime>) return "date-time";
            else if constexpr (std::is_same_v<T, std::vector<std::string>>) return "list of texts";
            else if constexpr (std::is_same_v<T, std::vector<int64_t>>) return "list of integers";
            else if constexpr (std::is_same_v<T, std::vector<double>>) return "list of decimals";
            else return "list of booleans";
        },
        value);
}

// Unpacks the list and leaves the range test to the template overload: on a list of 3 texts, index
// 3, index -1 and no index all give the empty text.
FieldValue DicField::fromList(const FieldValue& list, std::optional<int64_t> index) {
    return std::visit(
        [index](const auto& x) -> FieldValue {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::vector<std::string>> || std::is_same_v<T, std::vector<int64_t>> ||
                          std::is_same_v<T, std::vector<double>> || std::is_same_v<T, std::vector<bool>>)
                return FieldValue(fromList(x, index));
            else
                return std::monostate{};
        },
        list);
}

// The results have exactly the kinds that the list's elements have, so they can stand beside real
// elements; 0 for a decimal list would be an integer, hence 0.0.
FieldValue DicField::emptyElement(FieldKind listKind) {
    switch (listKind) {
        case FieldKind::ListText: return std::string();
        case FieldKind::ListInt: return int64_t{0};
        case FieldKind::ListDouble: return 0.0;
        case FieldKind::ListBool: return false;
        default: return std::monostate{};
    }
}

// A date-time and a list are not empty here, even a list of no elements. DicTable::isSame relies
// on this test to ignore trailing empty elements of the longer of two lists.
bool DicField::isEmptyValue(const FieldValue& value) {
    return std::visit(
        [](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return true;
            else if constexpr (std::is_same_v<T, std::string>) return x.empty();
            else if constexpr (std::is_same_v<T, int64_t>) return x == 0;
            else if constexpr (std::is_same_v<T, double>) return x == 0.0;  // false for NaN
            else if constexpr (std::is_same_v<T, bool>) return !x;
            else return false;
        },
        value);
}

// --- Standard accessors ---

namespace {

bool isListKind(FieldKind k) {
    return k == FieldKind::ListText || k == FieldKind::ListInt || k == FieldKind::ListDouble ||
           k == FieldKind::ListBool;
}

// A scalar kind comes back unchanged, so callers may pass either sort without asking first.
FieldKind elementKind(FieldKind listKind) {
    switch (listKind) {
        case FieldKind::ListText: return FieldKind::Text;
        case FieldKind::ListInt: return FieldKind::Int;
        case FieldKind::ListDouble: return FieldKind::Double;
        case FieldKind::ListBool: return FieldKind::Bool;
        default: return listKind;
    }
}

// The record kinds that each type letter may be stored in.
bool typeMatchesKind(const std::string& type, FieldKind k) {
    // Working on the element kind lets one letter serve single values and lists: "C" fits Text and
    // ListText alike. Whether a list is allowed is tested separately in bindStandardAccessors. An
    // unknown letter fits nothing and so makes the definition fail.
    FieldKind e = elementKind(k);
    if (type == "C" || type == "M") return e == FieldKind::Text || e == FieldKind::OptText;
    if (type == "I") return e == FieldKind::Int || e == FieldKind::OptInt;
    if (type == "F" || type == "N") return e == FieldKind::Double || e == FieldKind::OptDouble;
    if (type == "L") return e == FieldKind::Bool;
    if (type == "D" || type == "T") return k == FieldKind::DateTime;
    return false;
}

// Shared read-only by all closures of a field and by the copies of that field. The info pointer is
// not owned: it points into a schema, which must outlive every one of them.
struct Binding {
    std::string table;
    std::string name;
    const FieldInfo* info = nullptr;
};
using BindingPtr = std::shared_ptr<const Binding>;

// Empty when the record is of the field's table.
std::string wrongRecord(const Binding& b, const BaseConvert& record) {
    // The table name is compared with the schema's class name, so a table whose name differs from
    // its record class could not use the standard accessors.
    const std::string& cls = record.schema().className;
    if (cls == b.table) return "";
    return b.name + ": a record of " + cls + " is not a record of the table " + b.table;
}

// For the accessors that return a value and have no room for a failure text; set and resize return
// the text of wrongRecord instead.
void requireRecord(const Binding& b, const BaseConvert& record) {
    std::string e = wrongRecord(b, record);
    if (!e.empty()) throw DicTypeError(e);
}

// For a list, expected is the kind of one element, not that of the list.
std::string wrongValue(const Binding& b, FieldKind expected, const FieldValue& value) {
    return "set " + b.name + ": " + fieldKindName(expected) + " expected, " + fieldValueKindName(value) + " given";
}

// An absent value is passed on as an empty text, so the format is still applied to it.
std::string scalarText(const FieldValue& v, std::string_view format) {
    return std::visit(
        [format](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>) return StringFrom::string(x, format);
            else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, double>)
                return StringFrom::numeric(x, format);
            else if constexpr (std::is_same_v<T, bool>) return StringFrom::boolean(x, format);
            else if constexpr (std::is_same_v<T, DateTime>) return StringFrom::date(x, format);
            else return StringFrom::string("", format);  // absent, whatever the kind
        },
        v);
}

// The whole list goes to StringFrom together with the index, which leaves a bad index to be
// handled there. The format is not used for lists of texts.
std::string listText(const FieldValue& v, std::optional<int64_t> index, std::string_view format) {
    return std::visit(
        [index, format](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::vector<std::string>>) return StringFrom::listString(x, index);
            else if constexpr (std::is_same_v<T, std::vector<int64_t>> || std::is_same_v<T, std::vector<double>>)
                return StringFrom::listNum(x, index, format);
            else if constexpr (std::is_same_v<T, std::vector<bool>>) return StringFrom::listBool(x, index, format);
            else return "";
        },
        v);
}

// T must be the element type of the stored list, otherwise std::get throws; the switch on the kind
// in bindList sees to that. New elements are filled with T{}, that is "", 0, 0.0 or false.
template <typename T>
std::string resizeList(const Binding& b, BaseConvert& record, int64_t n) {
    auto list = std::get<std::vector<T>>(b.info->get(record));
    b.info->set(record, FieldValue(ListTools<T>::resize(list, n, T{})));
    return "";
}

// A slot that the dictionary has filled is kept. The closures hold the Binding by shared pointer
// and not the field itself, which may be copied or moved after binding.
void bindScalar(DicField& f, const BindingPtr& b) {
    // A single value counts 0 elements, not 1, so generic loops must test isList before they rely
    // on count.
    if (!f.count) f.count = [b](const BaseConvert& r) -> int64_t {
        requireRecord(*b, r);
        return 0;
    };
    if (!f.get) f.get = [b](const BaseConvert& r, std::optional<int64_t>) -> FieldValue {
        requireRecord(*b, r);
        return b->info->get(r);
    };
    // Both checks come before the write, so a refused value leaves the record as it was.
    if (!f.set) f.set = [b](BaseConvert& r, std::optional<int64_t>, const FieldValue& v) -> std::string {
        if (std::string e = wrongRecord(*b, r); !e.empty()) return e;
        if (!fieldValueFits(b->info->kind, v)) return wrongValue(*b, b->info->kind, v);
        b->info->set(r, FieldValue(v));
        return "";
    };
    if (!f.toText) f.toText = [b](const BaseConvert& r, std::optional<int64_t>, std::string_view format) -> std::string {
        requireRecord(*b, r);
        return scalarText(b->info->get(r), format);
    };
}

void bindList(DicField& f, const BindingPtr& b) {
    if (!f.count) f.count = [b](const BaseConvert& r) -> int64_t {
        requireRecord(*b, r);
        return DicField::listSize(b->info->get(r));
    };
    if (!f.get) f.get = [b](const BaseConvert& r, std::optional<int64_t> index) -> FieldValue {
        requireRecord(*b, r);
        return DicField::fromList(b->info->get(r), index);
    };
    // The value is checked against the element kind before the list is read, because the std::get
    // below throws on any other kind.
    if (!f.set) f.set = [b](BaseConvert& r, std::optional<int64_t> index, const FieldValue& v) -> std::string {
        if (std::string e = wrongRecord(*b, r); !e.empty()) return e;
        const FieldKind element = elementKind(b->info->kind);
        if (!fieldValueFits(element, v)) return wrongValue(*b, element, v);
        FieldValue list = b->info->get(r);
        const int64_t size = DicField::listSize(list);
        // For a list of 3 elements index 3 is refused with "index 3 is out [0 .. 2]", and a
        // missing index is shown as "null". An empty list refuses every index and shows the range
        // as [0 .. -1].
        if (!index || *index < 0 || *index >= size)
            return "set " + b->name + ": index " + (index ? std::to_string(*index) : std::string("null")) +
                   " is out [0 .. " + std::to_string(size - 1) + "]";
        std::visit(
            [&v, i = static_cast<size_t>(*index)](auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::vector<std::string>> || std::is_same_v<T, std::vector<int64_t>> ||
                              std::is_same_v<T, std::vector<double>> || std::is_same_v<T, std::vector<bool>>)
                    x[i] = std::get<typename T::value_type>(v);
            },
            list);
        // Until this line only a copy of the list was changed, so the record has to receive the
        // whole list again.
        b->info->set(r, std::move(list));
        return "";
    };
    if (!f.toText)
        f.toText = [b](const BaseConvert& r, std::optional<int64_t> index, std::string_view format) -> std::string {
            requireRecord(*b, r);
            return listText(b->info->get(r), index, format);
        };
    if (!f.resize) {
        // Copied into the closure, since f itself is moved into the field map after binding and a
        // reference to it would dangle.
        const std::string key = f.repeatCountKey;
        f.resize = [b, key](BaseConvert& r, const CountMap& counts) -> std::string {
            if (std::string e = wrongRecord(*b, r); !e.empty()) return e;
            int64_t n = 0;
            // A length given by the caller wins over the configured one, which is looked up at
            // each call and not when the field is bound.
            if (auto it = counts.find(key); it != counts.end()) {
                n = it->second;
            } else {
                try {
                    n = FolderHooks::count(key);
                } catch (const std::exception& e) {
                    // The lookup's exception becomes a failure text, as callers of resize expect,
                    // and the list has not been touched yet.
                    return e.what();
                }
            }
            switch (b->info->kind) {
                case FieldKind::ListText: return resizeList<std::string>(*b, r, n);
                case FieldKind::ListInt: return resizeList<int64_t>(*b, r, n);
                case FieldKind::ListDouble: return resizeList<double>(*b, r, n);
                case FieldKind::ListBool: return resizeList<bool>(*b, r, n);
                default: return "";
            }
        };
    }
}

}  // namespace

int64_t DicField::listSize(const FieldValue& list) {
    return std::visit(
        [](const auto& x) -> int64_t {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::vector<std::string>> || std::is_same_v<T, std::vector<int64_t>> ||
                          std::is_same_v<T, std::vector<double>> || std::is_same_v<T, std::vector<bool>>)
                return static_cast<int64_t>(x.size());
            else
                return 0;
        },
        list);
}

// The outcome depends on the order of the tests: computed fields first, then fields with a full
// set of accessors, and the schema only for the rest.
void bindStandardAccessors(DicField& f, const std::string& tableName, const RecordSchema& schema) {
    if (f.isComputed()) {
        // No stored value: nothing to write, nothing to resize.
        if (!f.count) f.count = [](const BaseConvert&) -> int64_t { return 0; };
        if (!f.set) f.set = [](BaseConvert&, std::optional<int64_t>, const FieldValue&) { return std::string(); };
        // Cleared even when the definition gave one, so DicTable::resize passes over computed
        // fields.
        f.resize = nullptr;
        if (!f.get || !f.toText)
            throw std::logic_error(tableName + "." + f.name + ": a computed field needs its own get and toText");
        return;
    }
    // A field that brings all its accessors is accepted before any lookup, so it may have no
    // property in the schema, and its type letter is not checked. A list must bring resize as well
    // to get through here.
    if (f.count && f.get && f.set && f.toText && (f.resize || !f.isList())) return;

    // The record's own property is taken before a common one of the same name. takeServerKey in
    // dic_table.cpp searches in the same order, so that key and accessors come from the same
    // property; change both together.
    const FieldInfo* info = schema.find(f.name);
    if (!info && schema.hasBaseFields) info = BaseOM::baseSchema().find(f.name);
    if (!info) throw std::logic_error(tableName + "." + f.name + ": no such property in " + schema.className);
    if (!typeMatchesKind(f.type, info->kind))
        throw std::logic_error(tableName + "." + f.name + ": type \"" + f.type + "\" does not fit a " +
                               fieldKindName(info->kind));
    // Needed besides the type test, which accepts "C" for Text and for ListText: the repeat key
    // has to agree with the stored kind, as it decides between bindList and bindScalar.
    if (f.isList() != isListKind(info->kind))
        throw std::logic_error(tableName + "." + f.name + (f.isList() ? ": a repeat key on a single value"
                                                                      : ": a list without a repeat key"));

    auto b = std::make_shared<Binding>(Binding{tableName, f.name, info});
    if (f.isList()) bindList(f, b);
    else bindScalar(f, b);
}

}  // namespace neska

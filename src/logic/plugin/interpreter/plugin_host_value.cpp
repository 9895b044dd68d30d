/*
 * Converts between three forms of one value: the host's HostValue, the interpreter's Value and
 * JSON text. wrapHostValue builds interpreter objects on a given heap, and unwrapValue and
 * unwrapChecked copy them back under a byte budget and a nesting limit. JSON goes through an
 * ordered tree, so map entries keep their order. Some kinds change on the way: dates and
 * other-keyed maps become plain strings when wrapped, and dates become strings in JSON too.
 */
#include "logic/plugin/interpreter/plugin_host_value.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/json_depth.h"

namespace neska::plugin_vm {

using Json = nlohmann::ordered_json;

// The factories set the type tag together with the one field that belongs to it; readers switch on
// the tag and look at no other field.
HostValue HostValue::boolean(bool v) {
    HostValue h;
    h.type = Type::Bool;
    h.b = v;
    return h;
}
HostValue HostValue::integer(int64_t v) {
    HostValue h;
    h.type = Type::Int;
    h.i = v;
    return h;
}
HostValue HostValue::real(double v) {
    HostValue h;
    h.type = Type::Double;
    h.d = v;
    return h;
}
HostValue HostValue::of(std::string v) {
    HostValue h;
    h.type = Type::Text;
    h.text = std::move(v);
    return h;
}
HostValue HostValue::ofList(std::vector<HostValue> v) {
    HostValue h;
    h.type = Type::List;
    h.list = std::move(v);
    return h;
}
HostValue HostValue::null() { return HostValue(); }
// Keys and values are parallel: keys[k] belongs to values[k]. The lengths are not checked here, so
// the caller must pass vectors of equal size, as get and the converters index values by key
// position.
HostValue HostValue::ofMap(std::vector<std::string> k, std::vector<HostValue> v) {
    HostValue h;
    h.type = Type::Map;
    h.keys = std::move(k);
    h.values = std::move(v);
    return h;
}
HostValue HostValue::ofOtherMap(std::vector<HostValue> k, std::vector<HostValue> v) {
    HostValue h;
    h.type = Type::OtherMap;
    h.otherKeys = std::move(k);
    h.values = std::move(v);
    return h;
}
HostValue HostValue::ofDate(const DateTime& v) {
    HostValue h;
    h.type = Type::DateTime;
    h.date = v;
    return h;
}

// Linear search that returns the first match, so with duplicate keys the earlier entry wins. The
// pointer refers into this object's values and lasts only as long as that vector is unchanged. An
// OtherMap from its factory keeps its keys in otherKeys, so it yields null here.
const HostValue* HostValue::get(const std::string& key) const {
    for (size_t k = 0; k < keys.size(); ++k)
        if (keys[k] == key) return &values[k];
    return nullptr;
}

// Types must match first, so Int 1 and Double 1.0 are unequal. Maps compare as sequences: the same
// entries in another order are unequal. A NaN is unequal even to itself.
bool HostValue::operator==(const HostValue& o) const {
    if (type != o.type) return false;
    switch (type) {
    case Type::Null: return true;
    case Type::Bool: return b == o.b;
    case Type::Int: return i == o.i;
    case Type::Double: return d == o.d;
    case Type::Text: return text == o.text;
    case Type::List: return list == o.list;
    case Type::Map: return keys == o.keys && values == o.values;
    case Type::DateTime: return date == o.date;
    case Type::OtherMap: return otherKeys == o.otherKeys && values == o.values;
    }
    return false;
}

std::string HostValue::toText() const {
    // The interpreter's own text form of the wrapped value, so that both sides print alike.
    if (type == Type::DateTime) return plugin_vm::toText(makeDateTime(date));
    // Built by hand because wrapHostValue calls toText for this type; handing it over below would
    // recurse without end. The date case above avoids the same loop.
    if (type == Type::OtherMap) {
        std::string out = "{";
        for (size_t k = 0; k < otherKeys.size(); ++k) {
            if (k) out += ", ";
            out += otherKeys[k].toText() + ": " + values[k].toText();
        }
        return out + "}";
    }
    return plugin_vm::toText(wrapHostValue(*this));
}

namespace {

Json toJsonValue(const HostValue& v) {
    switch (v.type) {
    case HostValue::Type::Null: return nullptr;
    case HostValue::Type::Bool: return v.b;
    case HostValue::Type::Int: return v.i;
    case HostValue::Type::Double: return v.d;
    case HostValue::Type::Text: return v.text;
    case HostValue::Type::DateTime: return v.date.toIso8601();
    case HostValue::Type::List: {
        Json a = Json::array();
        for (const auto& x : v.list) a.push_back(toJsonValue(x));
        return a;
    }
    case HostValue::Type::Map: {
        Json o = Json::object();
        // A repeated key overwrites the earlier member, so the last value wins, whereas get
        // returns the first.
        for (size_t k = 0; k < v.keys.size(); ++k) o[v.keys[k]] = toJsonValue(v.values[k]);
        return o;
    }
    case HostValue::Type::OtherMap: {
        Json o = Json::object();
        // JSON member names must be strings, so keys are written as text. Two different keys with
        // the same text collapse into one member holding the later value.
        for (size_t k = 0; k < v.otherKeys.size(); ++k) o[v.otherKeys[k].toText()] = toJsonValue(v.values[k]);
        return o;
    }
    }
    return nullptr;
}

// Of a value read by parseJson, so nested at most kMaxJsonDepth deep.
HostValue fromJsonValue(const Json& j) {
    switch (j.type()) {
    case Json::value_t::boolean: return HostValue::boolean(j.get<bool>());
    case Json::value_t::number_integer: return HostValue::integer(j.get<int64_t>());
    case Json::value_t::number_unsigned: {
        const auto u = j.get<uint64_t>();
        // Non-negative integers arrive from the parser as unsigned. 9223372036854775807 still fits
        // and stays an Int; 9223372036854775808 becomes a Double, which may lose low digits for
        // larger numbers.
        return u > static_cast<uint64_t>(INT64_MAX) ? HostValue::real(static_cast<double>(u)) : HostValue::integer(static_cast<int64_t>(u));
    }
    case Json::value_t::number_float: return HostValue::real(j.get<double>());
    case Json::value_t::string: return HostValue::of(j.get<std::string>());
    case Json::value_t::array: {
        std::vector<HostValue> items;
        for (const auto& x : j) items.push_back(fromJsonValue(x));
        return HostValue::ofList(std::move(items));
    }
    case Json::value_t::object: {
        std::vector<std::string> keys;
        std::vector<HostValue> values;
        for (auto it = j.begin(); it != j.end(); ++it) {
            keys.push_back(it.key());
            values.push_back(fromJsonValue(it.value()));
        }
        return HostValue::ofMap(std::move(keys), std::move(values));
    }
    default: return HostValue();
    }
}

}  // namespace

// Writes one line and keeps non-ASCII characters as UTF-8. Invalid UTF-8 is replaced instead of
// making dump throw; infinities and NaN come out as null.
std::string HostValue::toJson() const { return toJsonValue(*this).dump(-1, ' ', false, Json::error_handler_t::replace); }

Result<HostValue> HostValue::fromJson(const std::string& json) {
    try {
        // JSON texts come from plug-ins too.
        return fromJsonValue(parseJson<Json>(json, "the text"));
    } catch (const std::exception& e) {
        // Parse and conversion errors end here as a failed Result, so callers need not catch them.
        return failure(std::string("not JSON: ") + e.what());
    }
}

Value wrapHostValue(const HostValue& v, const std::shared_ptr<Heap>& heap) {
    switch (v.type) {
    case HostValue::Type::Null: return Value();
    case HostValue::Type::Text: return makeString8(v.text, heap);
    case HostValue::Type::Int: return Value::integer(v.i);
    case HostValue::Type::Double: return Value::real(v.d);
    case HostValue::Type::Bool: return Value::boolean(v.b);
    case HostValue::Type::List: {
        std::vector<Value> items;
        items.reserve(v.list.size());
        for (const auto& x : v.list) items.push_back(wrapHostValue(x, heap));
        return makeList(std::move(items), heap);
    }
    case HostValue::Type::Map: {
        Value m = makeMap(heap);
        MapObj& mo = map(m);
        // Sized once: the index would otherwise rehash as the entries come in.
        mo.entries.reserve(v.keys.size());
        mo.removed.reserve(v.keys.size());
        mo.index.reserve(v.keys.size());
        for (size_t k = 0; k < v.keys.size(); ++k)
            if (mo.set(makeString8(v.keys[k], heap), wrapHostValue(v.values[k], heap))) mo.charge(kEntryBytes);
        return m;
    }
    case HostValue::Type::DateTime:
    // One-way: unwrapping this string later gives Text, not the date or map it came from.
    case HostValue::Type::OtherMap: return makeString8(v.toText(), heap);
    }
    return Value();
}

namespace {

// State shared by one whole unwrapping: max is kept for the error message, while left counts down
// across all nested values.
struct Unwrap {
    int64_t max;
    int64_t left;
    std::vector<const Obj*> open;  // the lists and maps being unwrapped, outermost first
};

// Using the budget up exactly is allowed; only going below zero throws. The message shows whole
// megabytes, rounded down: 1572864 bytes reads as 1 MB.
void spend(Unwrap& u, int64_t bytes) {
    u.left -= bytes;
    if (u.left < 0) throw UnwrapError("the plug-in's value is larger than " + std::to_string(u.max >> 20) + " MB as the host reads it");
}

HostValue unwrap(Unwrap& u, const Value& v) {
    // Charged per visit, even for nulls and empty lists. An object reached by two paths is copied
    // and paid for twice, which bounds small values that expand through sharing.
    spend(u, static_cast<int64_t>(sizeof(HostValue)));
    switch (v.kind) {
    case Kind::Null:
    case Kind::Absent: return HostValue();
    case Kind::Bool: return HostValue::boolean(v.b);
    case Kind::Int: return HostValue::integer(v.i);
    case Kind::Double: return HostValue::real(v.d);
    case Kind::String:
        // Paid before toU8 makes the copy, at the most UTF-8 bytes a UTF-16 unit can need: 1000
        // units cost 3000.
        spend(u, static_cast<int64_t>(str(v).size()) * 3);
        return HostValue::of(toU8(str(v)));
    case Kind::List:
    case Kind::Map: {
        // Only enclosing containers are compared, by identity. The same list appearing twice side
        // by side is fine; one found inside itself would never end.
        for (const Obj* o : u.open)
            if (o == v.obj.get()) throw UnwrapError("the plug-in's value holds itself");
        // Tested before the push, so exactly kMaxUnwrapDepth nested containers pass and one more
        // throws.
        if (static_cast<int>(u.open.size()) >= kMaxUnwrapDepth)
            throw UnwrapError("the plug-in's value is nested more than " + std::to_string(kMaxUnwrapDepth) + " deep");
        u.open.push_back(v.obj.get());
        HostValue out;
        if (v.kind == Kind::List) {
            std::vector<HostValue> items;
            items.reserve(list(v).items.size());
            for (const Value& x : list(v).items) items.push_back(unwrap(u, x));
            out = HostValue::ofList(std::move(items));
        } else {
            std::vector<std::string> keys;
            std::vector<HostValue> values;
            keys.reserve(map(v).size());
            values.reserve(map(v).size());
            map(v).each([&](const Value& k, const Value& x) {
                // Keys that are not strings are unwrapped and turned into text, so the result is a
                // Map, never an OtherMap. Distinct keys with equal text remain separate entries.
                keys.push_back(k.kind == Kind::String ? toU8(str(k)) : unwrap(u, k).toText());
                spend(u, static_cast<int64_t>(keys.back().size()));
                values.push_back(unwrap(u, x));
            });
            out = HostValue::ofMap(std::move(keys), std::move(values));
        }
        // Closes this container so that a sibling may hold it again. A throw skips this, which is
        // harmless as the state is dropped with the whole call.
        u.open.pop_back();
        return out;
    }
    case Kind::DateTime: return HostValue::ofDate(static_cast<DateTimeObj*>(v.obj.get())->value);
    // The future itself disappears: the host gets the value it holds, at the cost of one extra
    // HostValue charge.
    case Kind::Future: return unwrap(u, static_cast<FutureObj*>(v.obj.get())->value);
    default: {
        // Remaining kinds have no host form and cross over as their text, charged once its length
        // is known.
        std::string t = toText(v);
        spend(u, static_cast<int64_t>(t.size()));
        return HostValue::of(std::move(t));
    }
    }
}

}  // namespace

HostValue unwrapValue(const Value& v, int64_t maxBytes) {
    Unwrap u{maxBytes, maxBytes, {}};
    return unwrap(u, v);
}

// Same as unwrapValue, but a refused value becomes a failed Result. Only UnwrapError is caught;
// other exceptions pass through.
Result<HostValue> unwrapChecked(const Value& v, int64_t maxBytes) {
    try {
        return unwrapValue(v, maxBytes);
    } catch (const UnwrapError& e) {
        return failure(e.what());
    }
}

}  // namespace neska::plugin_vm

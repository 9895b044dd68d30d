#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "logic/plugin/interpreter/plugin_value.h"

namespace neska::plugin_vm {

// A value of the host's JSON-like trees (maps with text keys in their order, lists, texts,
// numbers, booleans, null), and the few other things a writer may pass through: a date-time, a
// map whose keys are not texts.
struct HostValue {
    enum class Type { Null, Bool, Int, Double, Text, List, Map, DateTime, OtherMap };
    Type type = Type::Null;
    bool b = false;
    int64_t i = 0;
    double d = 0;
    std::string text;
    DateTime date;
    std::vector<HostValue> list;
    // A map: its keys and their values, in order (the keys of a map of other keys are values).
    std::vector<std::string> keys;
    std::vector<HostValue> otherKeys;
    std::vector<HostValue> values;

    static HostValue null();
    static HostValue boolean(bool v);
    static HostValue integer(int64_t v);
    static HostValue real(double v);
    static HostValue of(std::string v);
    static HostValue ofList(std::vector<HostValue> v);
    static HostValue ofMap(std::vector<std::string> keys, std::vector<HostValue> values);
    static HostValue ofOtherMap(std::vector<HostValue> keys, std::vector<HostValue> values);
    static HostValue ofDate(const DateTime& v);

    bool isNull() const { return type == Type::Null; }
    // The entry of a key of a map; null when there is none.
    const HostValue* get(const std::string& key) const;
    bool operator==(const HostValue& o) const;
    // The text form, as the plug-in language would print the value.
    std::string toText() const;
    // JSON text (a date-time as its ISO text, a map of other keys with its keys' text forms).
    std::string toJson() const;
    // A JSON text read in its order; the error for text that is no JSON.
    static Result<HostValue> fromJson(const std::string& json);
};

// Wrapping and unwrapping (see runtime/value_wrapping.h for the forms the runners use). Values
// wrapped for a runtime are charged to its heap.
Value wrapHostValue(const HostValue& v, const std::shared_ptr<Heap>& heap = nullptr);

// What an unwrapped value may be: lists and maps nested at most this deep, and about this many
// bytes in all (a list held twice counts twice); a list or map inside itself is refused.
inline constexpr int kMaxUnwrapDepth = 200;
inline constexpr int64_t kMaxUnwrapBytes = int64_t{16} << 20;
class UnwrapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Throws UnwrapError for a value past those bounds.
HostValue unwrapValue(const Value& v, int64_t maxBytes = kMaxUnwrapBytes);
Result<HostValue> unwrapChecked(const Value& v, int64_t maxBytes = kMaxUnwrapBytes);

}  // namespace neska::plugin_vm

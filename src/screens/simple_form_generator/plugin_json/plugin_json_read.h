#pragma once

// The readers' shared pieces; included only by this folder's units (it brings the JSON library).

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tools/result.h"
#include "model/sheet/header_layout.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/plugin_json/plugin_json.h"

namespace neska {

class NeskaSheet;

namespace pj {

// Why an object cannot be read; caught at the public readers and turned into a failure.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void typeError(const std::string& key, const std::string& expected) {
    throw ReadError("\"" + key + "\" must be " + expected);
}

// The entry, or null when missing or null.
inline const PluginJson* field(const PluginJson& o, const char* key) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return nullptr;
    return &*it;
}

// The readers of one entry f (null: missing or null) of the given key, then of an object's key.

inline std::string text(const PluginJson* f, const char* key, const char* fallback) {
    if (!f) return fallback;
    if (!f->is_string()) typeError(key, "a text");
    return f->get_ref<const std::string&>();
}

inline bool boolean(const PluginJson* f, const char* key, bool fallback) {
    if (!f) return fallback;
    if (!f->is_boolean()) typeError(key, "a boolean");
    return f->get<bool>();
}

inline std::int64_t integer(const PluginJson* f, const char* key, std::int64_t fallback) {
    if (!f) return fallback;
    if (f->is_number_unsigned() && f->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        typeError(key, "an integer of 64 bits");
    if (!f->is_number_integer()) typeError(key, "an integer");
    return f->get<std::int64_t>();
}

// The form's counts and sizes are ints: a larger number is refused rather than cut.
inline int integer32(const PluginJson* f, const char* key, int fallback) {
    std::int64_t v = integer(f, key, fallback);
    if (v < INT32_MIN || v > INT32_MAX) typeError(key, "an integer of 32 bits");
    return static_cast<int>(v);
}

inline double real(const PluginJson* f, const char* key, double fallback) {
    if (!f) return fallback;
    if (!f->is_number()) typeError(key, "a number");
    return f->get<double>();
}

// A real cut to its whole part, refused beyond the range of an int.
inline int wholeReal32(const PluginJson* f, const char* key, int fallback) {
    double v = real(f, key, fallback);
    // The comparisons also refuse NaN.
    if (!(v > INT32_MIN - 1.0 && v < INT32_MAX + 1.0)) typeError(key, "a number within the range of 32 bits");
    return static_cast<int>(std::trunc(v));
}

inline std::string text(const PluginJson& o, const char* key, const char* fallback) {
    return text(field(o, key), key, fallback);
}

inline std::string requiredText(const PluginJson& o, const char* key) {
    const PluginJson* f = field(o, key);
    if (!f) throw ReadError(std::string(key) + " is required");
    return text(f, key, "");
}

inline bool boolean(const PluginJson& o, const char* key, bool fallback) { return boolean(field(o, key), key, fallback); }

inline std::int64_t integer(const PluginJson& o, const char* key, std::int64_t fallback) {
    return integer(field(o, key), key, fallback);
}

inline int integer32(const PluginJson& o, const char* key, int fallback) { return integer32(field(o, key), key, fallback); }

inline double real(const PluginJson& o, const char* key, double fallback) { return real(field(o, key), key, fallback); }

inline int wholeReal32(const PluginJson& o, const char* key, int fallback) {
    return wholeReal32(field(o, key), key, fallback);
}

// A text as it is, anything else as its JSON.
std::string anyText(const PluginJson& j);
// A warning line to the debug console (and the test listener).
void warn(const std::string& line);
// Fails beyond kPluginJsonMaxDepth levels; depth is that of j itself.
void checkDepth(const PluginJson& j, int depth);

GenControlPtr readControl(const PluginJson& o);
GenControls readControls(const PluginJson& list);
GenCardPtr readCard(const PluginJson& o);
std::optional<GenCardColumn> readColumn(const PluginJson& o);
std::optional<GenCardAction> readAction(const PluginJson& o);
std::shared_ptr<NeskaSheet> readSheet(const PluginJson& o);
std::optional<HeaderLayout> readHeaderLayout(const PluginJson& o);

// Runs a read under the depth limit, every failure becoming the result's text.
template <class T, class F>
Result<T> guarded(const PluginJson& json, F&& read) {
    try {
        checkDepth(json, 1);
        return read();
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

}  // namespace pj
}  // namespace neska

#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/date_time.h"

namespace neska {

using Json = nlohmann::ordered_json;
struct RecordSchema;
struct BaseOM;

// A JSON value of another kind than its field needs: the record is not built.
class TypeError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Converters from decoded JSON values to field values. A null pointer or a JSON null stands
// for an absent value. Each checks the JSON kind and throws TypeError naming the key.
class BaseConvert {
public:
    BaseConvert() = default;
    BaseConvert(const BaseConvert&) = default;
    BaseConvert& operator=(const BaseConvert&) = default;
    BaseConvert(BaseConvert&&) = default;
    BaseConvert& operator=(BaseConvert&&) = default;
    virtual ~BaseConvert() = default;

    // The field table of the record's class: every record, stored or not, describes its fields
    // once, so that the dictionary and the stores reach them by name.
    virtual const RecordSchema& schema() const;

    // The record as a stored record, or null for a class that is none: a row's read asks it for
    // every row, where a dynamic_cast would cost far more than the call.
    virtual BaseOM* asStored() { return nullptr; }
    virtual const BaseOM* asStored() const { return nullptr; }

    // Read with some of its columns only (a list page): for showing, never to be stored, as
    // storing it would empty every column that was not read.
    bool isPartial = false;

    // What the stored record looked like when this copy was read (a fingerprint of its stored
    // values, marked with the engine that made it), 0 for a record not read from a store. A save
    // of the copy is refused when the record stored now has another: a save made since by
    // another program or another copy would otherwise be undone. Each save sets it anew.
    uint64_t readStamp = 0;
    // The local id of the stored record the stamp is of: a copy given another record's id (a
    // line written over the line stored at its place) is no copy of that record, and unchecked.
    int64_t readStampId = 0;

    static int64_t toInt(const Json* value, std::string_view key = {});
    static double toDouble(const Json* value, std::string_view key = {});
    static bool toBool(const Json* value, std::string_view key = {});
    static std::optional<DateTime> toDateTime(const Json* value, std::string_view key = {});
    static std::optional<DateTime> toDateTime(const std::optional<std::string>& text);
    static std::string toChars(const Json* value, std::string_view key = {});
    static std::string toChars(const std::optional<std::string>& text);
    static std::vector<std::string> toListString(const Json* value, std::string_view key = {});
    static std::vector<int64_t> toListInt(const Json* value, std::string_view key = {});
    static std::vector<double> toListDouble(const Json* value, std::string_view key = {});
    static std::vector<bool> toListBool(const Json* value, std::string_view key = {});

    // The member of an object, or null when absent (a missing key reads like null).
    static const Json* member(const Json& object, std::string_view key);
    // Throws TypeError when the value is not a JSON object.
    static void requireObject(const Json& value, std::string_view what);
    // Trailing white space removed, leading kept.
    static std::string trimRight(std::string_view text);
    // "expects <kind>, got <kind>" in one form for every record.
    [[noreturn]] static void typeError(std::string_view key, std::string_view expected, const Json& got);

    // Field values written to JSON.
    static Json dateToJson(const std::optional<DateTime>& value);
};

}  // namespace neska

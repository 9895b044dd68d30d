#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/tools/date_time.h"
#include "base/tools/record_id.h"
#include "model/om_api/base_convert.h"
#include "model/om_api/record_schema.h"

namespace neska {

// Base of the stored record classes: the fields every record carries, and the generic
// operations that each class's field table drives (server JSON, text rows, access by name).
struct BaseOM : BaseConvert {
    int64_t id = kNewRecordId;  // local id, never sent
    int64_t externalIntId = 0;    // server id ("sqlid")
    bool deleted = false;
    std::string options;
    std::string customs;
    bool isToSynchronize = false;   // never sent
    std::string synchronizeError;   // never sent
    std::optional<DateTime> sysCreationDateTime;
    std::optional<DateTime> sysModificationDateTime;
    std::string sysCreationUserId;
    std::string sysModificationUserId;
    std::string sysUId;

    BaseOM() = default;
    BaseOM(const BaseOM&) = default;
    BaseOM& operator=(const BaseOM&) = default;
    BaseOM(BaseOM&&) = default;
    BaseOM& operator=(BaseOM&&) = default;
    ~BaseOM() override = default;

    // The field table of the record's class; a bare BaseOM has no own fields.
    const RecordSchema& schema() const override;
    static const RecordSchema& baseSchema();
    BaseOM* asStored() override { return this; }
    const BaseOM* asStored() const override { return this; }

    // --- Server JSON (compact text; see record_json.h for the object form) ---
    std::string toJsonText() const;
    // Reads the record from one JSON object text; throws TypeError (the record is left at its
    // defaults for the fields not yet read: callers build a new record for each object).
    void readJsonText(std::string_view jsonObjectText);
    template <typename R>
    static R fromJsonText(std::string_view jsonObjectText) {
        R r;
        r.readJsonText(jsonObjectText);
        return r;
    }

    // --- Text rows and descriptions ---
    std::string rowTitle() const;
    std::string rowString() const;
    std::string toString(bool withSqlidUuid = false) const;

    // --- Fields by property name (own fields and the base fields) ---
    const FieldInfo* fieldInfo(std::string_view property) const;
    std::optional<FieldValue> getField(std::string_view property) const;
    // Empty on success; an unknown name or a value of another kind is refused with a text.
    [[nodiscard]] std::string setField(std::string_view property, FieldValue value);

    // --- Custom fields (the JSON object kept in customs) ---
    std::string getCustomFieldString(const std::string& name) const;
    bool getCustomFieldBool(const std::string& name) const;
    int64_t getCustomFieldInt(const std::string& name) const;
    double getCustomFieldDouble(const std::string& name) const;
    std::optional<DateTime> getCustomFieldDateTime(const std::string& name) const;
    void setCustomFieldString(const std::string& name, const std::string& value);
    void setCustomFieldBool(const std::string& name, bool value);
    void setCustomFieldInt(const std::string& name, int64_t value);
    void setCustomFieldDouble(const std::string& name, double value, int decimals = 2);
    void setCustomFieldDateTime(const std::string& name, const std::optional<DateTime>& value);
};

// The text form of a field value in descriptions: texts as they are, integers in decimal,
// decimals in their shortest form with at least one decimal digit, booleans "true"/"false",
// date-times "2024-01-31 10:20:30.000" (with "Z" for UTC), absent values "null".
std::string describeValue(const FieldValue& value);
DynValue toDynValue(const FieldValue& value);

}  // namespace neska

#pragma once

// The administration records carry their own common fields instead of BaseOM's, with camel-case
// keys. Their members carry the same names in every such record, so the local store can set them
// by name.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/record_id.h"
#include "model/om_api/base_convert.h"
#include "model/om_api/record_schema.h"

namespace neska {

// The common fields and the generic operations of one administration record class.
template <typename Derived>
struct AdminRecord : BaseConvert {
    int64_t id = kNewRecordId;  // local; the default means not stored yet
    int64_t externalIntId = 0;                         // "sqlId"
    bool isToSynchronize = false;
    std::string synchronizeError;
    bool deleted = false;
    std::optional<DateTime> created;
    std::optional<DateTime> modified;
    std::string createdBy;
    std::string modifiedBy;

    const RecordSchema& schema() const override { return Derived::recordSchema(); }

    Json toJson() const;
    std::string toJsonText() const;
    // Throws TypeError: "sqlId", "createdBy" and "modifiedBy" are required.
    static Derived fromJson(const Json& object);
    static Derived fromJsonText(std::string_view text);

    std::optional<FieldValue> getField(std::string_view property) const;
    // Empty on success; an unknown name or a value of another kind is refused with a text.
    [[nodiscard]] std::string setField(std::string_view property, FieldValue value);
};

// The server id first, the stamps last, the record's own fields between them.
template <typename C>
std::vector<FieldInfo> adminFields(std::vector<FieldInfo> own) {
    std::vector<FieldInfo> all = {
        field<&C::id>("id", ""),
        field<&C::externalIntId>("externalIntId", "sqlId", FieldFlag::Required),
    };
    all.insert(all.end(), own.begin(), own.end());
    const std::vector<FieldInfo> tail = {
        field<&C::isToSynchronize>("isToSynchronize", ""),
        field<&C::synchronizeError>("synchronizeError", ""),
        field<&C::deleted>("deleted", "deleted"),
        field<&C::created>("created", "created"),
        field<&C::modified>("modified", "modified"),
        field<&C::createdBy>("createdBy", "createdBy", FieldFlag::Required),
        field<&C::modifiedBy>("modifiedBy", "modifiedBy", FieldFlag::Required),
    };
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

}  // namespace neska

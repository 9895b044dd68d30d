#pragma once

// The common fields of the administration records, which stand in for the base fields. Their
// members carry the same names in every such record, so the local store can set them by name.
#include <vector>

#include "om_api/record_schema.h"

namespace neska {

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

#pragma once

// The common fields of the administration records, which stand in for the base fields. Their
// members carry the same names in every such record, so the local store can set them by name.
#include "om_api/plain_record.h"

namespace neska {

template <typename C>
PlainFields<C> adminHeadFields() {
    return {
        plainField<&C::id>("id", ""),
        plainField<&C::externalIntId>("externalIntId", "sqlId", PlainFlag::Required),
    };
}

template <typename C>
PlainFields<C> adminTailFields() {
    return {
        plainField<&C::isToSynchronize>("isToSynchronize", ""),
        plainField<&C::synchronizeError>("synchronizeError", ""),
        plainField<&C::deleted>("deleted", "deleted"),
        plainField<&C::created>("created", "created"),
        plainField<&C::modified>("modified", "modified"),
        plainField<&C::createdBy>("createdBy", "createdBy", PlainFlag::Required),
        plainField<&C::modifiedBy>("modifiedBy", "modifiedBy", PlainFlag::Required),
    };
}

template <typename C>
PlainFields<C> adminFields(PlainFields<C> own) {
    PlainFields<C> all = adminHeadFields<C>();
    all.insert(all.end(), own.begin(), own.end());
    PlainFields<C> tail = adminTailFields<C>();
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

}  // namespace neska

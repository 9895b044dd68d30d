#pragma once

#include <string>

#include "model/om_api/base_om.h"

namespace neska {

// The rights of one user group on one resource (server table "rights"). The resource key is
// "M." a menu, "J." a journal, "R." a report, "T." a table or "O." another resource.
struct AccessRight : BaseOM {
    std::string accessRightId;
    std::string userGroupId;
    bool canView = false;
    bool canAdd = false;
    bool canModify = false;
    bool canDelete = false;
    bool canPrint = false;
    bool canExport = false;
    bool canImport = false;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska

#include "model/om_api/access_right.h"

namespace neska {

const RecordSchema& AccessRight::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("AccessRight", "rights",
                       {
                           field<&AccessRight::accessRightId>("accessRightId", "rightsid"),
                           field<&AccessRight::userGroupId>("userGroupId", "ugroupid"),
                           field<&AccessRight::canView>("canView", "view"),
                           field<&AccessRight::canAdd>("canAdd", "add"),
                           field<&AccessRight::canModify>("canModify", "mod"),
                           field<&AccessRight::canDelete>("canDelete", "del"),
                           field<&AccessRight::canPrint>("canPrint", "print"),
                           field<&AccessRight::canExport>("canExport", "export"),
                           field<&AccessRight::canImport>("canImport", "import"),
                       });
        r.rowColumns = {{"rightsid", 20, nullptr, "accessRightId"},
                        {"ugroupid", 8, nullptr, "userGroupId"},
                        {"view", 4, nullptr, "canView"},
                        {"mod", 4, nullptr, "canModify"}};
        r.toStringLabels = {"accessRightId", "userGroupId", "canView", "canModify"};
        return r;
    }();
    return s;
}

}  // namespace neska

/*
 * Builds the shared schema of the "ugroup" record. Only userGroupId serves as row column and text
 * label; names and rights are exchanged but appear in neither.
 */
#include "model/om_api/user_group.h"

namespace neska {

const RecordSchema& UserGroup::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("UserGroup", "ugroup",
                       {
                           field<&UserGroup::userGroupId>("userGroupId", "ugroupid"),
                           field<&UserGroup::names>("names", "libs"),
                           field<&UserGroup::rights>("rights", "rights"),
                       });
        r.rowColumns = {{"ugroupid", 8, nullptr, "userGroupId"}};
        r.toStringLabels = {"userGroupId"};
        return r;
    }();
    return s;
}

}  // namespace neska

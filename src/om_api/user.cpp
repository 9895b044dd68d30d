#include "om_api/user.h"

namespace neska {

const RecordSchema& User::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("User", "user",
                       {
                           field<&User::userId>("userId", "userid"),
                           field<&User::language>("language", "userlang"),
                           field<&User::name>("name", "username"),
                           field<&User::email>("email", "email"),
                           field<&User::emailSignature>("emailSignature", "emailsign"),
                           field<&User::passwordHash>("passwordHash", "userpswd"),
                           field<&User::userGroupList>("userGroupList", "ugrouplist"),
                           field<&User::usePosUi>("usePosUi", "userpos"),
                           field<&User::agentPosList>("agentPosList", "agentlist"),
                       });
        r.rowColumns = {{"userid", 8, nullptr, "userId"}};
        r.toStringLabels = {"userId"};
        return r;
    }();
    return s;
}

}  // namespace neska

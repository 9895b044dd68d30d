/*
 * Describes the "user" record and also holds the user of the current session. setUser stores a
 * user for the calling thread, user() returns it and isPos() derives the interface choice from it,
 * so a thread has to set its own user before the other two see one.
 */
#include "model/om_api/user.h"

#include "base/services/session_service.h"

namespace neska {

const RecordSchema& User::recordSchema() {
    static const RecordSchema s = [] {
        // passwordKey has a null key because it has no place in the exchanged record.
        RecordSchema r("User", "user",
                       {
                           field<&User::userId>("userId", "userid"),
                           field<&User::language>("language", "userlang"),
                           field<&User::name>("name", "username"),
                           field<&User::email>("email", "email"),
                           field<&User::emailSignature>("emailSignature", "emailsign"),
                           field<&User::passwordHash>("passwordHash", "userpswd"),
                           field<&User::passwordKey>("passwordKey", nullptr),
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

// The session's user, per thread like the rest of the session.
namespace {
std::optional<User>& sessionUser() {
    // Starts empty in a new thread and lives until that thread ends; a user set on one thread is
    // invisible to another.
    thread_local std::optional<User> u;
    return u;
}
}  // namespace

const std::optional<User>& SessionService::user() { return sessionUser(); }
void SessionService::setUser(std::optional<User> user) { sessionUser() = std::move(user); }

bool SessionService::isPos() {
    const auto& u = user();
    if (!u) return false;
    // The SYSTEM user gets false even when its usePosUi is true.
    if (u->userId == "SYSTEM") return false;
    return u->usePosUi;
}

}  // namespace neska

#pragma once

#include <string>
#include <vector>

namespace neska {

struct BaseOM;

// Whether the signed-in user may create, change or delete a record. Every right is granted for
// now (each check is logged); the access-rights tables refine the answers when they arrive.
class RightService {
public:
    // "" when allowed, else the refusal text. A record without sysUId is refused: it could never
    // be matched again across devices.
    static std::string canSaveObj(const BaseOM& record);
    static std::string canCreateObj(const BaseOM& record);
    static std::string canUpdateObj(const BaseOM& record);
    static std::string canDeleteObj(const BaseOM& record);
    // Whether the user may add records under that right key ("J.CI1": documents of journal CI1).
    static std::string canAdd(const std::string& key);

    // Reads the rights of the user's groups, combined per right code, for the session. "" or the
    // error of the read (the login then fails).
    static std::string loadAccessRights(const std::vector<std::string>& groups);
    // Forgets the loaded rights (logout).
    static void clearAccessRights();
};

}  // namespace neska

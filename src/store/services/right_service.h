#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/access_right.h"

namespace neska {

struct BaseOM;

// What the signed-in user may do, from the access rights of the user's groups combined per right
// code ("M." menu, "J." journal, "R." report, "T." table, "O." other). Until the rights are
// loaded, after logout and in a background worker (each thread has its own table) every question
// answers allowed. The per-record save checks are logged and allow everything.
class RightService {
public:
    // "" when allowed, else the refusal text. A record without sysUId is refused: it could never
    // be matched again across devices.
    [[nodiscard]] static std::string canSaveObj(const BaseOM& record);
    [[nodiscard]] static std::string canCreateObj(const BaseOM& record);
    [[nodiscard]] static std::string canUpdateObj(const BaseOM& record);
    [[nodiscard]] static std::string canDeleteObj(const BaseOM& record);

    // "" when the user may add / modify / delete under that exact right code ("J.CI1": documents
    // of journal CI1), else the refusal text. No prefix or wildcard matching.
    [[nodiscard]] static std::string canAdd(const std::string& code);
    [[nodiscard]] static std::string canModify(const std::string& code);
    [[nodiscard]] static std::string canDelete(const std::string& code);
    // "" when the user may see what the code guards ("M.TOOLS": the tools menu and its screens),
    // else the refusal text; like the checks above, a code without a row is allowed.
    [[nodiscard]] static std::string canView(const std::string& code);
    // "" only when the code was granted in so many words: the SYSTEM user, or a row of one of the
    // user's groups that sets canView. No row, no loaded table or no user: refused. For what must
    // never be open by default (backups, plug-ins).
    [[nodiscard]] static std::string canViewGranted(const std::string& code);
    static bool journalCanModify(const std::string& journalId);
    static bool journalCanDelete(const std::string& journalId);
    // A user is logged in and its id is "SYSTEM": every right.
    static bool isUserSystem();

    // Every not-deleted access-right row of every group, by right code. The data access installs
    // it at start-up (this layer cannot read that table itself).
    using RightsReader = std::function<Result<std::vector<AccessRight>>()>;
    static void setRightsReader(RightsReader reader);

    // Reads the rights of the user's groups, combined per right code, for the session. "" or the
    // error of the read (the login then fails; the table is then empty: everything allowed).
    [[nodiscard]] static std::string loadAccessRights(const std::vector<std::string>& groups);
    // One combined right per code of the rows: a flag is set when one row of one of the groups
    // sets it; a code granted only to other groups is present with every flag off. Rows without
    // a code are left out.
    static std::map<std::string, AccessRight> combine(const std::vector<AccessRight>& rows,
                                                      const std::vector<std::string>& groups);
    // The combined right of a code, none when no table is loaded or the code has no row.
    static std::optional<AccessRight> combinedRight(const std::string& code);
    static bool isLoaded();
    // Forgets the loaded rights (logout).
    static void clearAccessRights();
};

}  // namespace neska

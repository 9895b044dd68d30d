#pragma once

#include <optional>
#include <string>
#include <utility>

#include "om_api/user.h"

namespace neska {

// The start data of a local-only folder, which has no server to import it from.
class LocalDbOnly {
public:
    // The journals, lookup tables and start codes of a new folder. "" or the error; a failure
    // takes back what it wrote.
    static std::string initializeLocalDb();
    // The folder's user, made at its first login: (the user, "") or (none, the error).
    static std::pair<std::optional<User>, std::string> createUser(const std::string& userId, const std::string& password);
};

}  // namespace neska

#include "dao_client/local_db_only.h"

namespace neska {

std::string LocalDbOnly::initializeLocalDb() { return ""; }

std::pair<std::optional<User>, std::string> LocalDbOnly::createUser(const std::string&, const std::string&) {
    return {std::nullopt, "The folder's user cannot be made yet"};
}

}  // namespace neska

#pragma once

#include <optional>
#include <string>
#include <utility>

#include "model/om_api/admin_company.h"
#include "model/om_api/admin_user.h"
#include <nlohmann/json.hpp>

#include "model/om_api/base_convert.h"

namespace neska {

// The account's own records on the server ("myadmincompany", "myadminuser"), as the server
// finds them from the folder's access headers. Read for the screens only: nothing is stored,
// logged or retried, and nothing is thrown. The server's user record also holds the account's
// login and password: getMyAdminUser leaves both out of the record it returns.
class GetMyDAO {
public:
    // The value, or none with the error text; an empty error text always comes with a value.
    template <typename T>
    using Answer = std::pair<std::optional<T>, std::string>;

    // GET of the base address + path with the session's headers: the JSON object of a 200, else
    // "Error: " and the status code or the failure's text.
    // Network: may call the server; run it as a background job.
    static Answer<Json> getMy(const std::string& path);
    static Answer<AdminCompany> getMyAdminCompany();
    static Answer<AdminUser> getMyAdminUser();
};

}  // namespace neska

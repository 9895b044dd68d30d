#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/tools/date_time.h"
#include "model/om_api/admin_record.h"

namespace neska {

// The signed-in account's user on the administration server ("myadminuser").
struct AdminUser : AdminRecord<AdminUser> {
    std::string login;
    std::string password;  // as the server sends it; never described or logged
    std::string email;
    std::string language;
    int64_t companyId = 0;  // externalIntId of the user's AdminCompany
    int64_t resellerId = 0;
    std::string logisticsUserid;
    std::string mobile;
    std::string firstName;
    std::string lastName;
    int64_t role = 0;
    std::string comment;
    std::optional<DateTime> start;
    std::optional<DateTime> stop;

    static const RecordSchema& recordSchema();

    // "login = ... "; the server id pair is never added.
    std::string toString(bool withSqlidUuid = false) const;
};

}  // namespace neska

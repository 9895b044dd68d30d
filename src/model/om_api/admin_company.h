#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/tools/date_time.h"
#include "model/om_api/admin_record.h"

namespace neska {

// The signed-in account's company on the administration server ("myadmincompany").
struct AdminCompany : AdminRecord<AdminCompany> {
    std::string code;
    std::string name;
    int64_t resellerId = 0;
    std::string address;
    std::string phone;
    std::string vatCountry;  // two-letter prefix of the VAT number
    std::string vatNumber;   // without the prefix
    std::string contact;
    std::string email;
    std::string language;
    std::string serialNumber;
    std::string comment;
    std::string cloudStorageProvider;
    std::string cloudStorageJson;  // the provider's parameters
    std::string emailProvider;
    std::string emailJson;
    std::string emailProvidersJson;
    std::optional<DateTime> peppolStart;
    int64_t peppolStartUserId = 0;
    std::string peppolIBANs;
    std::string peppolVatId;
    std::string peppolNameId;
    std::string peppolIBANIds;
    std::string peppolHistory;
    std::string peppolReasonBlocked;

    static const RecordSchema& recordSchema();

    // "code = ... name = ... "; the server id pair is never added.
    std::string toString(bool withSqlidUuid = false) const;
};

}  // namespace neska

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/om_api/base_om.h"

namespace neska {

// One entry on a customer's loyalty card, made for one document (server table "fidel");
// keyed by journal and number.
struct Loyalty : BaseOM {
    std::string journalId;
    int64_t number = 0;
    std::string thirdPartyId;
    std::optional<DateTime> date;
    double amount = 0.0;
    bool isOpen = false;  // not used yet
    std::string journalId2;  // the document that used the entry
    int64_t number2 = 0;
    double loyaltyDiscountPc = 0.0;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska

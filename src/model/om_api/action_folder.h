#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/om_api/base_om.h"

namespace neska {

// A folder or sales opportunity that groups actions (server table "histfolder").
struct ActionFolder : BaseOM {
    std::string actionFolderId;
    std::string parentId;
    std::string text1;
    std::string text2;
    std::string userId;
    std::string externalReference;
    // opportunity
    std::string type;
    std::string thirdPartyId;
    std::string contactId;
    double budget = 0.0;
    std::optional<DateTime> endingDate;
    int64_t forecastPc = 0;
    std::string status;  // "", "TODO", "WAIT", "OK" or "KO"
    std::string step;
    std::optional<std::string> reasonLossSuccess;
    std::string lastQuotationJournalId;
    int64_t lastQuotationNumber = 0;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska

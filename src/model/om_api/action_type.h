#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// A kind of action (server table "histtype"): its names, the items that bill its time and
// travel, and the parts of the action form it hides.
struct ActionType : BaseOM {
    std::string actionTypeId;
    std::string code;                // actions refer to the type by it
    std::vector<std::string> names;  // one per user language
    // options
    bool isTimerStarted = false;
    bool isChangeUserIdNotified = false;
    // billing
    std::string itemId;
    std::string travelItemId;
    // form settings
    bool hideDescription = false;
    bool hideAction = false;
    bool hideThirdParty = false;
    bool hideTimesheet = false;
    bool hideStartStopWatch = false;
    bool hideBilling = false;
    bool hideLinkedDocuments = false;
    std::optional<std::string> fieldSettings;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska

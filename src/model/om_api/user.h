#pragma once

#include <optional>
#include <string>

#include "model/om_api/base_om.h"

namespace neska {

// A user of a company folder (server table "user").
struct User : BaseOM {
    std::string userId;
    std::string language;
    std::string name;
    std::optional<std::string> email;
    std::optional<std::string> emailSignature;
    int64_t passwordHash = 0;  // the hash of the password, never the password
    // The salted key of the password in a folder whose users no peer reads; never sent.
    std::string passwordKey;
    std::optional<std::string> userGroupList;  // one group code per line
    bool usePosUi = false;
    std::optional<std::string> agentPosList;  // one agent code per line; empty: every agent

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska

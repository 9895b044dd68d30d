#pragma once

#include <string>

#include "model/dictionary/dic_table.h"

namespace neska {

// The point-of-sale agents and their permissions (records AgentPos, server table "agentpos").
class DicAgentPos : public DicTable {
public:
    DicAgentPos();

    // Form sections and sub-sections: the same English texts in every language.
    static std::string familyCashdrawer() { return "Cashdrawer"; }
    static std::string familyTicketDetail() { return "Ticket detail"; }
    static std::string familyReviewHistory() { return "Review history"; }
    static std::string familyMiscellaneous() { return "Miscellaneous"; }
    static std::string subFamilyCanAdd() { return "Can add"; }
    static std::string subFamilyCanModify() { return "Can modify"; }

    // What toText shows for a password that is set: always the same length, so that the
    // shown text tells nothing about the password.
    static constexpr const char* kPasswordMask = "********";

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska

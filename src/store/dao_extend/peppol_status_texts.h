#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace neska {

// The texts and colours of the Peppol statuses of a document, and the company's lists of
// technical statuses. The local data access shows them, so they sit at its level; the Peppol
// tools above answer the same.
class PeppolStatusTexts {
public:
    // The entries of a comma-separated list, trimmed; empty entries are dropped.
    static std::vector<std::string> entries(const std::string& list);
    // Whether the technical part (before the first "/") of the status is a WHOLE entry of the
    // list: "error" is not "send-error", and an empty status is never listed.
    static bool isListed(const std::string& list, const std::string& status);
    // The same against the company settings of the statuses still to check, of the rejected ones.
    static bool isTechnicalStatusToCheck(const std::string& status);
    static bool isTechnicalStatusRejected(const std::string& status);

    // The technical part of an action's subject: its translated text (a name not in the table
    // unchanged), and orange when still to check, red when rejected, green otherwise.
    static std::string technicalText(const std::string& subject);
    static std::string technicalColour(const std::string& subject);
    // The business status name: its translated text (a name not in the table unchanged), and
    // green, orange, red, or grey for the others.
    static std::string businessText(const std::string& name);
    static std::string businessColour(const std::string& name);
    // A received document's inbound status code: (text, colour); a code outside 1 to 6 gives
    // ("", "grey").
    static std::pair<std::string, std::string> inbound(int64_t code);
};

}  // namespace neska

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/action.h"
#include "model/om_api/doc.h"

namespace neska {

// The Peppol rules of documents: which are to go over the network, and the four Peppol fields
// of a document kept in step with its last follow-up action of type "PEPPOL".
class DocXDAO {
public:
    // A customer invoice or credit note, not of the point of sale, whose third party has a
    // Peppol endpoint or else both a VAT country code and a VAT number.
    static bool isToSendToPeppolWithoutDate(const Doc& doc);
    // The same, and, when the journal's booking company has a Peppol start date, the document
    // is dated on or after it.
    static bool isToSendToPeppol(const Doc& doc);

    // For a document to send, copies the action's statuses (as positions in the status maps)
    // and its start date into the document; without an action, the document's last Peppol
    // action is read (none: no Peppol status). A changed document is stored when `save` is set;
    // "" or the error of that read or store.
    [[nodiscard]] static std::string updatePeppolStatusFromAction(Doc& doc,
                                                                  const std::optional<Action>& action = std::nullopt,
                                                    bool save = true);
    // How a refreshed head is stored: the documents' data access sits above this folder and
    // keeps heads in a cache that every write must drop, so it is set once at start-up; until
    // then a store answers kNotInstalled.
    static constexpr const char* kNotInstalled = "The document store is not available.";
    static inline std::function<std::string(Doc& doc)> storeHead;

    // The not-deleted Peppol action of the document with the latest start (one without start
    // comes last), ties by the highest local id; none when none. The same on both engines.
    static Result<std::optional<Action>> lastPeppolAction(const Doc& doc);

    // The position of a status name in the technical or business map: 0 for "", 1 ("unknown")
    // for a name the map does not have.
    static int64_t technicalStatusIndex(const std::string& name);
    static int64_t businessStatusIndex(const std::string& name);

    // May be sent now (the preview's send button): to send without date, and either never
    // sent or its last Peppol action's technical status is rejected. False when the last
    // action cannot be read.
    static bool canSendToPeppol(const Doc& doc);

    // The technical status indexes of the company's lists, in their order: the names of
    // "PEPPOL_CHECK_STATUSES" (resp. "PEPPOL_REJECTED_STATUSES"), trimmed, unknown and empty
    // names dropped. To resend: the rejected ones without "not-registered"; to send: only 0.
    static std::vector<int64_t> getStatusesToCheck();
    static std::vector<int64_t> getStatusesRejected();
    static std::vector<int64_t> getStatusesToResend();
    static std::vector<int64_t> getStatusesToSend();
};

}  // namespace neska

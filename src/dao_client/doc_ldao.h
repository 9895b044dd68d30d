#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "om_api/doc.h"
#include "tools/result.h"

namespace neska {

// The document heads. Only the short label and the read by local id are here so far; saving
// and the rest come with the document screens.
class DocLDAO {
public:
    // "VF 12"; "VF #345" (the local id) while the document has no number.
    static std::string getJnlNumber(const Doc& doc);

    // The document of that local id, deleted or not; none when there is none.
    static Result<std::optional<Doc>> getSync(int64_t id);
    // The not-deleted document of that journal and number, read from the store at each call.
    static Result<std::optional<Doc>> getByJournalIdNumberSync(const std::string& journalId, int64_t number);

    // Stores the head as it is (no time stamp); "" or the store's error.
    static std::string justSaveSync(Doc& doc);

    // Saving with the document rules (checks, totals, VAT, payments). For now: stamped, stored
    // and, in a cloud folder, marked and exported; "" or the store's error.
    static std::string save(Doc& doc);
};

}  // namespace neska

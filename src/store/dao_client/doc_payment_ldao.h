#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The payment lines of the documents. A document keeps its lines in its own cached list
// (Doc::docPayments); savePayments stores that list over the stored lines position by position.
//
// Reads answer a Result: a read that cannot run is its error text, never "nothing found".
// Saves and deletes answer "" or the store's error.
class DocPaymentLDAO {
public:
    // The not-deleted lines of the document, in the order they were first stored; a document
    // never stored has none (no query).
    static Result<std::vector<DocPayment>> getListByDocSync(const Doc& doc);
    // A new unsaved line with a free sysUId and docPaymentId.
    static Result<DocPayment> create();

    // Stores the document's cached lines: the zero amounts are dropped (not a closing's line
    // that carries an expected amount: nothing counted is a count), the rest overwrite the
    // stored lines by position, the stored lines beyond them are marked deleted. One
    // transaction. True when a stored line changed; the error when anything could not be
    // stored (nothing of it stays then).
    static Result<bool> savePayments(Doc& doc);

    // Removes the line's row for good; "" or the store's error.
    [[nodiscard]] static std::string delete_(const DocPayment& line);
    [[nodiscard]] static std::string justSaveSync(DocPayment& line, bool timeStamp = false);
    // One transaction.
    [[nodiscard]] static std::string justSaveAllSync(std::vector<DocPayment>& lines);

    // Not deleted.
    static Result<std::optional<DocPayment>> getByDocPaymentIdSync(const std::string& docPaymentId);
    static Result<std::optional<DocPayment>> getByExternalIdSync(int64_t externalIntId);

    // --- Import ---

    // By server id (unless held under another sysUId, logged), else by docPaymentId; a deleted
    // import by server id alone.
    static Result<std::optional<DocPayment>> getLocalObject(const DocPayment& imported);
    // Links the imported line to its document (a deposit line to the document that owns it);
    // a missing document or a mismatch with the local line is only logged, a missing document
    // leaving the link of a local line that names it. "" or the error when the document cannot
    // be looked up.
    [[nodiscard]] static std::string importBeforeSave(DocPayment& apiObj, const std::optional<DocPayment>& localObj);

    // --- Numbers and lists ---

    // Deleted lines count.
    static Result<int64_t> countAll();
    static Result<int64_t> getLastExternalIntId();
    // Of the lines not deleted.
    static Result<std::vector<int64_t>> getExternalIds();
    // Newest first (creation time); count 0: all.
    static Result<std::vector<DocPayment>> getListFilter(int64_t count, const SqlFilterMap& filters,
                                                         int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
};

}  // namespace neska

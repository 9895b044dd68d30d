#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "store/dao_sqlite/doc_list_sdao.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// What the document selection screen filters on; each part is optional.
struct DocSelectFilter {
    std::string journalId{};
    std::string thirdPartyId{};
    std::optional<DateTime> dateFrom{};
    std::optional<DateTime> dateTo{};
    bool showSelectedOnly = false;
    // The Peppol statuses the user chose (technical and business index); none: not chosen.
    std::optional<int64_t> peppolTechnicalStatus{};
    std::optional<int64_t> peppolBusinessStatus{};

    // Every part back to its initial value.
    void clear() { *this = DocSelectFilter{}; }
};

// Where a keyed page of the journal list starts: after this document in the list's order.
struct DocListKey {
    std::optional<DateTime> date{};
    int64_t id = 0;

    static DocListKey of(const Doc& doc) { return {doc.date, doc.id}; }
};

// The lists of document heads.
class DocListLDAO {
public:
    // A page of the document heads that the filter map selects (count 0: all). No sort keys
    // given: newest date first, the later local id first on one date; an empty list: in storage
    // order.
    static Result<std::vector<Doc>> getListFilter(
        int64_t count, const SqlFilterMap& filters, int64_t offset = 0,
        const std::optional<std::vector<SqlSortProperty>>& sortProperties = std::nullopt);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
    // The server ids of the not-deleted documents.
    static Result<std::vector<int64_t>> getExternalIds();

    // The documents of those local ids whose third-party code, name or reference contains the
    // search text (any when empty), newest first; a page of count (0: none) from offset.
    static Result<std::vector<Doc>> getListIds(int64_t count, const std::vector<int64_t>& ids, int64_t offset,
                                               const std::string& search);

    // The journal list: the not-deleted documents of the journal (all journals without one)
    // whose third-party code, name, reference or agent contains the search text, newest first
    // (the later id first on the same date). A page of count from offset.
    static Result<std::vector<Doc>> getDocuments(int64_t count, int64_t offset,
                                                 const std::optional<Journal>& journal = std::nullopt,
                                                 const std::string& search = "");
    // The same list paged by key: the count documents after `after` (from the start without
    // one). The screen keeps the key of the last document it shows, so a deep page costs what
    // the first one does, where an offset would walk all the rows before it.
    static Result<std::vector<Doc>> getDocumentsAfter(int64_t count, const std::optional<DocListKey>& after,
                                                      const std::optional<Journal>& journal = std::nullopt,
                                                      const std::string& search = "");

    // The not-deleted documents of the journal, as "code - number" of up to three of them joined
    // by ", ", and ", ..." when there are more; "" when none.
    static Result<std::string> getDocUsingJournal(const Journal& journal);

    // Customer deliveries still to invoice (numbered, not transformed, not being edited, not
    // closed, no point-of-sale operation), each with its breaking value, sorted by it.
    static Result<std::vector<Doc>> getOpenDeliveries(const std::optional<DocSelectFilter>& docFilter = std::nullopt);
    // Customer orders still open (numbered, not being edited, not closed), oldest first.
    static Result<std::vector<Doc>> getOpenOrders(const std::optional<DocSelectFilter>& docFilter = std::nullopt);

    // The same documents as getListFilter, getOpenOrders and getOpenDeliveries (without the
    // user's choices), each handed to `each` as its date, journal type and sum of bases, in
    // storage order, without reading whole records. A run repeated after a lock calls `restart`
    // first. The number of documents handed, or the error.
    using EachBaseSum = std::function<void(const DocBaseSum&)>;
    static Result<int64_t> forEachBaseSumFilter(const SqlFilterMap& filters, const std::function<void()>& restart,
                                                const EachBaseSum& each);
    static Result<int64_t> forEachOpenOrderBaseSum(const std::function<void()>& restart, const EachBaseSum& each);
    static Result<int64_t> forEachOpenDeliveryBaseSum(const std::function<void()>& restart, const EachBaseSum& each);

    // The grouping key of deliveries that may go onto one invoice: "yyyyMM NAME contact term
    // 0.00 0.00 thirdPartyId " (the name in capitals, its first 20 characters).
    static std::string getBreakingValue(const Doc& doc);
    // The map of the selection filter: "journalId", "thirdPartyId" ("" when not set),
    // "dateFrom", "dateTo" (null when not set), "showSelectedOnly" (false when not set).
    static SqlFilterMap selectFilterMap(const std::optional<DocSelectFilter>& docFilter);

    // --- Peppol work lists (customer invoices and credit notes to send, newest first) ---

    // Sent ones whose technical status is still to check, whose last action is at most
    // "PEPPOL_CHECK_DAYS" days old, dated on or after the Peppol start date.
    // A page of count (0: all) from offset.
    static Result<std::vector<Doc>> getDocToCheckPeppol(const std::optional<DocSelectFilter>& docFilter,
                                                        int64_t count = 0, int64_t offset = 0);
    // Never sent ones, or (rejected) the rejected ones to send again.
    static Result<std::vector<Doc>> getDocToSendOrRejectedByPeppol(const std::optional<DocSelectFilter>& docFilter,
                                                                   bool rejected, int64_t count = 0,
                                                                   int64_t offset = 0);
    // The same counts for the dashboard, without the user's choices.
    static Result<int64_t> countDocToCheckPeppol();
    static Result<int64_t> countDocToSendOrRejectedByPeppol(bool rejected);
};

}  // namespace neska

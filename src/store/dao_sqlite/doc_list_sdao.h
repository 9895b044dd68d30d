#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/doc.h"
#include "store/dao_sqlite/base_sdao.h"

namespace neska {

extern template class BaseSDAO<Doc>;

// What a sum over many documents needs of one of them, without reading the whole record.
struct DocBaseSum {
    std::optional<DateTime> date;  // local
    std::string_view journalType;  // valid during the call only
    double bases = 0.0;            // the sum of its per-VAT-code base amounts
};

// The journals a document list keeps to: every journal without a list, none for an empty one.
using DocJournalIds = std::optional<std::vector<std::string>>;

// The list queries of the document heads: a second store of the document table.
class DocListSDAO : public BaseSDAO<Doc> {
public:
    DocListSDAO();

    // The map's optional entries ("journalId", "thirdPartyId", "dateFrom", "dateTo",
    // "showSelectedOnly") narrow each open list; no limit, oldest first.
    Result<std::vector<Doc>> getOpenDeliveriesSync(const SqlFilterMap& selectFilter) const;
    Result<std::vector<Doc>> getOpenOrdersSync(const SqlFilterMap& selectFilter) const;
    // The conditions of those two lists.
    static SqlFilterMap openDeliveriesFilters(const SqlFilterMap& selectFilter);
    static SqlFilterMap openOrdersFilters(const SqlFilterMap& selectFilter);
    // Keeps a list to the terminated documents: numbered and not being edited (a ticket held at
    // the till or a document open in its editor is neither).
    static void addTerminatedEntries(SqlFilterMap& filters);

    // Each document that the filter map selects handed to `each`, in storage order, reading only
    // its date, journal type and bases. A run repeated after a lock calls `restart` first.
    // The number of documents, or the error (also an unreadable bases list).
    Result<int64_t> forEachBaseSumSync(const SqlFilterMap& filters, const std::function<void()>& restart,
                                       const std::function<void(const DocBaseSum&)>& each) const;

    // The documents of those ids whose thirdPartyCode, thirdPartyName or yourReference contains
    // the search text (typed "%" and "_" match themselves), date descending then id descending;
    // count (0: none) from offset over the whole answer, however many ids there are.
    Result<std::vector<Doc>> getListIdsSync(int64_t count, const std::vector<int64_t>& ids, int64_t offset,
                                            const std::string& search) const;

    // The not-deleted documents of those journals (every journal without a list; none for an
    // empty one) whose thirdPartyCode, thirdPartyName, yourReference or agentCode contains the
    // search text, date descending then id descending; count from offset.
    Result<std::vector<Doc>> getDocumentsSync(int64_t count, int64_t offset, const DocJournalIds& journalIds,
                                              const std::string& search) const;
    // The same order, the count documents that come after (afterDate, afterId); documents
    // without a date come last.
    Result<std::vector<Doc>> getDocumentsAfterSync(int64_t count, const std::optional<DateTime>& afterDate,
                                                   int64_t afterId, const DocJournalIds& journalIds,
                                                   const std::string& search) const;

    // --- Peppol work lists ---

    // The numbered, not edited, not deleted documents to send over Peppol that the condition map
    // selects: "journalTypes" (list), "statuses" (list of technical status indexes; an empty
    // list selects none), "startDate" and "checkDate" (dates, each optional, included), and for
    // the lists the selection's "journalId", "thirdPartyId", "dateFrom", "dateTo" (included) and
    // "showSelectedOnly" as in the open lists, "peppolTechnicalStatus" (replaces "statuses") and
    // "peppolBusinessStatus". Newest date first. `isToSend` changes nothing: the flag is always
    // required.
    // A page of count (0: all) from offset.
    Result<std::vector<Doc>> getDocToSendOrCheckPeppolSync(const SqlFilterMap& conditions, bool isToSend = false,
                                                           int64_t count = 0, int64_t offset = 0) const;
    // How many documents the same map selects, without the user's choices.
    Result<int64_t> countDocToSendOrCheckPeppolSync(const SqlFilterMap& conditions, bool isToSend = false) const;
    // The filter map of a Peppol work list ("startDate" as "date>="); the user's choices only
    // when `withChoices`.
    static SqlFilterMap peppolFilters(const SqlFilterMap& conditions, bool withChoices);
    // "" when each value of a work-list map (the Peppol lists' conditions, the open lists'
    // selection) is of its key's kind or null, else the text naming the first that is not: the
    // lists and counts of both engines answer it as their error and read nothing.
    static std::string workListKindError(const SqlFilterMap& conditions);

private:
    // The page, newest first, of the documents that `where` ("WHERE …": filters and key, without
    // the text) keeps and whose searched columns contain `search`.
    Result<std::vector<Doc>> searchedPageSync(const std::string& where, const SqlValues& whereValues,
                                              const std::string& search, int64_t count, int64_t offset) const;
    // Those documents in that order (ids at most a page: one "?" each).
    Result<std::vector<Doc>> docsInOrder(const std::vector<int64_t>& ids) const;
};

}  // namespace neska

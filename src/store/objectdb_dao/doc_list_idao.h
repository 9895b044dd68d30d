#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/doc.h"
#include "store/dao_sqlite/doc_list_sdao.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

// The list queries of the document heads in the object database: the twin of DocListSDAO, with
// its operations under the same names and the same answers. It reads only; the pages newest
// first walk the index `date` downwards and stop at the page's last document (ties of a date
// by the later local id first, as SQLite orders them).
class DocListIDAO : public BaseIDAO<Doc> {
public:
    DocListIDAO();

    // The filter-map list of the generic store, but for the sorts of the data access: newest first
    // (date descending, its default) walks the index `date` and stops at the page's end; the
    // latest by local id (id descending) reads the ids downwards and stops at the page's end.
    Result<std::vector<Doc>> getListFilterSync(const SqlListQuery& query = {}) const;

    Result<std::vector<Doc>> getOpenDeliveriesSync(const SqlFilterMap& selectFilter) const;
    Result<std::vector<Doc>> getOpenOrdersSync(const SqlFilterMap& selectFilter) const;

    // Each document that the filter map selects handed to `each`, by local id; the number of
    // documents or the error.
    Result<int64_t> forEachBaseSumSync(const SqlFilterMap& filters, const std::function<void()>& restart,
                                       const std::function<void(const DocBaseSum&)>& each) const;

    // The documents of those ids (deleted ones too) whose thirdPartyCode, thirdPartyName or
    // yourReference contains the search text (ASCII case folded), newest first; count (0: none)
    // from offset. Each id is read by its key: no walk of the collection.
    Result<std::vector<Doc>> getListIdsSync(int64_t count, const std::vector<int64_t>& ids, int64_t offset,
                                            const std::string& search) const;

    // The not-deleted documents of those journals (all without a list, none for an empty one)
    // whose thirdPartyCode, thirdPartyName, yourReference or agentCode contains the search
    // text, newest first then the later local id; count (0: all) from offset.
    Result<std::vector<Doc>> getDocumentsSync(int64_t count, int64_t offset, const DocJournalIds& journalIds,
                                              const std::string& search) const;
    // The same order, the count documents after (afterDate, afterId); undated documents last.
    Result<std::vector<Doc>> getDocumentsAfterSync(int64_t count, const std::optional<DateTime>& afterDate,
                                                   int64_t afterId, const DocJournalIds& journalIds,
                                                   const std::string& search) const;

    // The Peppol work lists of DocListSDAO: the walk of the index `date` starts at "startDate"
    // (included), so older documents are never read.
    Result<std::vector<Doc>> getDocToSendOrCheckPeppolSync(const SqlFilterMap& conditions, bool isToSend = false,
                                                           int64_t count = 0, int64_t offset = 0) const;
    Result<int64_t> countDocToSendOrCheckPeppolSync(const SqlFilterMap& conditions, bool isToSend = false) const;

private:
    // The page, newest first (then the later local id), of the documents that `filter` keeps
    // among the entries of the index `date` within the bounds of `range` (its name and direction
    // are set here): count (0: all) from offset.
    Result<std::vector<Doc>> newestFirst(const char* operation, IndexRange range, const ObjectDbFilter& filter,
                                         int64_t count, int64_t offset) const;
    // The records read by key made as after a read of the generic store; the error of one.
    [[nodiscard]] std::string asRead(std::vector<Doc>& docs) const;
    // The filter of a journal list: not deleted, in those journals, holding the search text.
    ObjectDbFilter journalListFilter(const DocJournalIds& journalIds, const std::string& search) const;
};

}  // namespace neska

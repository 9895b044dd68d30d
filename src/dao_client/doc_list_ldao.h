#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dao_sqlite/sql_filter.h"
#include "om_api/doc.h"
#include "om_api/journal.h"
#include "tools/result.h"

namespace neska {

// The lists of document heads. Only the filtered page that the plug-ins read is here so far.
class DocListLDAO {
public:
    // A page of the document heads that the filter map selects (count 0: all). No sort keys
    // given: newest date first; an empty list: in storage order.
    static Result<std::vector<Doc>> getListFilter(
        int64_t count, const SqlFilterMap& filters, int64_t offset = 0,
        const std::optional<std::vector<SqlSortProperty>>& sortProperties = std::nullopt);

    // The not-deleted documents of the journal, as "code - number" of up to three of them joined
    // by ", ", and ", ..." when there are more; "" when none.
    static Result<std::string> getDocUsingJournal(const Journal& journal);
};

}  // namespace neska

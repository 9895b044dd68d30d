#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dao_sqlite/sql_filter.h"
#include "om_api/doc_row.h"
#include "om_api/item.h"
#include "tools/result.h"

namespace neska {

struct Doc;

// The document rows. Only the filtered page that the plug-ins read is here so far.
class DocRowLDAO {
public:
    // A page of the rows that the filter map selects (count 0: all). No sort keys given: newest
    // date first; an empty list: in storage order.
    static Result<std::vector<DocRow>> getListFilter(
        const SqlFilterMap& filters, int64_t count = 0, int64_t offset = 0,
        const std::optional<std::vector<SqlSortProperty>>& sortProperties = std::nullopt);

    // The documents whose not-deleted rows hold the item's code, oldest first: up to three
    // "journal - number" joined by ", ", then ", ..." when there are more; "" when none.
    static Result<std::string> getDocUsingItem(const Item& item);
    // The stored, not-deleted rows of the document, in row order; none for a document never stored.
    static Result<std::vector<DocRow>> getListOfDoc(const Doc& doc);
    // The item codes of the open rows (not deleted, no status) of journals of those types,
    // each once; the empty code included when rows have none.
    static Result<std::vector<std::string>> getListItemIdInBackOrdersSync(const std::vector<std::string>& journalTypes);
};

}  // namespace neska

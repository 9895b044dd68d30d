#pragma once

#include <optional>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/doc.h"
#include "store/dao_sqlite/base_sdao.h"
#include "store/dao_sqlite/doc_sdao.h"

namespace neska {

// The queries of the cash drawer over the document heads of every journal. It shares the
// documents' table with DocSDAO, so it is not one more entry of the table registry.
class CashDrawerSDAO : public BaseSDAO<Doc> {
public:
    CashDrawerSDAO();

    // The latest not-deleted opening ("FC") by date; none when the drawer was never opened.
    Result<std::optional<Doc>> cashDrawerGetLastOpening() const;
    // The latest not-deleted opening or closing by date is an opening.
    Result<bool> cashDrawerIsOpen() const;
    // The not-deleted documents dated strictly after the date that are no longer new, in store order.
    Result<std::vector<Doc>> getDocumentsForStats(const DateTime& date) const;
    // The same, new documents included.
    Result<std::vector<Doc>> getDocumentsAfterDate(const DateTime& date) const;

private:
    Result<std::optional<Doc>> latestOf(SqlFilterValue posOperations) const;
};

}  // namespace neska

#pragma once

#include <optional>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/doc.h"
#include "store/dao_sqlite/base_sdao.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/services/sqlite_service.h"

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
    // Those documents with what the drawer's figures read of them alone (id, journalId,
    // journalType, number, date, posOperation, amountToPay), in store order: a day of sales read
    // whole would map every column of every document.
    Result<SqlRows> getDocumentHeadsForStats(const DateTime& date) const;
    // The payment lines (doc_id, paymentModeCode, amount) of those documents, not deleted, by
    // document then in store order: read at once instead of once per document.
    Result<SqlRows> getPaymentsForStats(const DateTime& date) const;
    // Their rows with a discount, not deleted (doc_id, qty, unitPrice, vatPc, amountVatIncluded),
    // by document then row order.
    Result<SqlRows> getDiscountedRowsForStats(const DateTime& date) const;
    // The same, new documents included.
    Result<std::vector<Doc>> getDocumentsAfterDate(const DateTime& date) const;

private:
    Result<std::optional<Doc>> latestOf(SqlFilterValue posOperations) const;
};

}  // namespace neska

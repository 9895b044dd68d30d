// The local side of the documents' export: the server access layer sits below the local data
// access, so the latter fills in how a document, its rows and payments are read and stored.

#include <stdexcept>

#include "model/om_api/doc_rows_payments.h"
#include "store/dao/doc_rows_payments_dao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/unit_of_work.h"

namespace neska {
namespace {

[[maybe_unused]] const bool installedDocRowPay = [] {
    DocRowsPaymentsLocal& ops = DocRowsPaymentsDAO::local();
    ops.saveDoc = [](Doc& doc) { return DocLDAO::justSaveSync(doc); };
    ops.saveRow = [](DocRow& row) { return DocRowLDAO::justSaveSync(row); };
    ops.savePayment = [](DocPayment& payment) { return DocPaymentLDAO::justSaveSync(payment); };
    ops.inTransaction = [](const std::function<std::string()>& work) { return UnitOfWork::run(work); };
    ops.getDoc = [](int64_t id) { return DocLDAO::getSync(id); };
    ops.getRow = [](int64_t id) { return DocRowLDAO::getSync(id); };
    ops.getPayment = [](const std::string& docPaymentId) { return DocPaymentLDAO::getByDocPaymentIdSync(docPaymentId); };
    // Rows that cannot be read must never look like none: the server would drop them.
    DocRowsPayments::rowsOfDoc = [](const Doc& doc) -> std::vector<DocRow> {
        Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDocSync(doc);
        if (!rows.ok()) throw std::runtime_error(rows.error());
        return std::move(rows).value();
    };
    return true;
}();

}  // namespace
}  // namespace neska

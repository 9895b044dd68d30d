/*
 * Answers the payment calls of the import, the export and the table browser by handing them,
 * arguments unchanged, to one table helper built for payments. BackOfficePaymentOps names the two
 * stores and supplies the payment-specific choices, while the shared work stays in the TableLDAO
 * template. No state is kept here.
 */
#include "store/dao_client/payment_ldao.h"

#include "store/dao/payment_dao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/payment_idao.h"

namespace neska {

namespace {

// The struct passes itself to TableLDAO, so the template can call the functions below without
// virtual dispatch; their names and signatures must therefore stay as the template expects them.
struct BackOfficePaymentOps : TableLDAO<BackOfficePaymentOps, Payment, PaymentSDAO, PaymentIDAO> {
    static constexpr const char* kClassName = "PaymentLDAO";
    // The opposite of the descriptor's flag: hasServerDelete true gives false here.
    static bool postsDeletions() { return !PaymentDAO::descriptor().hasServerDelete; }

    // The imported payment's sysUId is the sole key used; its other fields play no part.
    static Result<std::optional<Payment>> getLocalByKey(const Payment& imported) {
        return getBySysUIdSync(imported.sysUId);
    }
};

}  // namespace

Result<int64_t> PaymentLDAO::countToSynchronize() { return BackOfficePaymentOps::countToSynchronize(); }
Result<std::vector<Payment>> PaymentLDAO::getToSynchronize() { return BackOfficePaymentOps::getToSynchronize(); }
std::string PaymentLDAO::justSaveSync(Payment& payment) { return BackOfficePaymentOps::justSaveSync(payment); }
std::string PaymentLDAO::justSaveAllSync(std::vector<Payment>& payments) {
    return BackOfficePaymentOps::justSaveAllSync(payments);
}
Result<std::optional<Payment>> PaymentLDAO::getSync(int64_t id) { return BackOfficePaymentOps::getSync(id); }

Result<std::optional<Payment>> PaymentLDAO::getLocalObject(const Payment& imported) {
    return BackOfficePaymentOps::getLocalObject(imported);
}
Result<int64_t> PaymentLDAO::countAll() { return BackOfficePaymentOps::countAll(); }
Result<int64_t> PaymentLDAO::getLastExternalIntId() { return BackOfficePaymentOps::getLastExternalIntId(); }
Result<std::vector<Payment>> PaymentLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset) {
    return BackOfficePaymentOps::getListFilter(count, filters, offset);
}
Result<int64_t> PaymentLDAO::getCountFilter(const SqlFilterMap& filters) {
    return BackOfficePaymentOps::getCountFilter(filters);
}

}  // namespace neska

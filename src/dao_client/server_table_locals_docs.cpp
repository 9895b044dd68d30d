// The local side of the document, payment and loyalty tables, and the hooks that prepare an
// imported document, row or payment before it is stored.

#include <optional>
#include <string>
#include <vector>

#include "dao/doc_dao.h"
#include "dao/doc_payment_dao.h"
#include "dao/doc_row_dao.h"
#include "dao/loyalty_dao.h"
#include "dao/payment_dao.h"
#include "dao/server_table_import.h"
#include "dao_client/doc_ldao.h"
#include "dao_client/doc_payment_ldao.h"
#include "dao_client/doc_row_ldao.h"
#include "dao_client/loyalty_ldao.h"
#include "dao_client/payment_ldao.h"
#include "dao_client/server_table_locals.h"
#include "services/base/log_service.h"

namespace neska {
namespace {

void importedDocBeforeSave(Doc& imported, const std::optional<Doc>&) {
    if (std::string e = DocLDAO::importBeforeSave(imported); !e.empty())
        server_import::failLocal("DocLDAO.importBeforeSave", e);
}

// The server does not know local document ids: an imported row or payment whose document is
// not found comes without one. A local match that still names the same document keeps its
// link (its document may be deleted or not stored under that number any more) instead of
// being cut loose; one that names another document is unlinked.
void importedRowBeforeSave(DocRow& imported, const std::optional<DocRow>& local) {
    if (!imported.deleted) {
        // A look-up that cannot run must fail the import, not store the row unlinked.
        Result<std::optional<Doc>> doc = DocLDAO::getByJournalIdNumberSync(imported.journalId, imported.number);
        if (!doc.ok()) server_import::failLocal("DocRowLDAO.importBeforeSave", doc.error());
    }
    DocRowLDAO::importBeforeSave(imported, local);
    if (imported.deleted || imported.doc_id > 0 || !local || local->doc_id <= 0) return;
    if (local->journalId != imported.journalId || local->number != imported.number) return;
    imported.doc_id = local->doc_id;
    imported.date = local->date;
    imported.journalType = local->journalType;
    LogService::warning("[STORE] docRow " + imported.toString(true) + ": its document is not found by journal and "
                        "number; the row keeps its link to the local document id " + std::to_string(local->doc_id));
}

void importedPaymentBeforeSave(DocPayment& imported, const std::optional<DocPayment>& local) {
    if (std::string e = DocPaymentLDAO::importBeforeSave(imported, local); !e.empty())
        server_import::failLocal("DocPaymentLDAO.importBeforeSave", e);
    if (imported.deleted || imported.doc_id > 0 || !local || local->doc_id <= 0) return;
    if (local->journalId != imported.journalId || local->number != imported.number ||
        local->journalId2 != imported.journalId2 || local->number2 != imported.number2 ||
        local->operationPos != imported.operationPos)
        return;
    imported.doc_id = local->doc_id;
    LogService::warning("[STORE] docPayment " + imported.toString(true) + ": its document is not found by journal "
                        "and number; the payment keeps its link to the local document id " +
                        std::to_string(local->doc_id));
}

[[maybe_unused]] const bool installedDocs = [] {
    ServerTableDescriptor<Doc>& docs = DocDAO::descriptor();
    docs.local = localOpsOf<Doc, DocLDAO>();
    docs.beforeSave = &importedDocBeforeSave;

    ServerTableDescriptor<DocRow>& rows = DocRowDAO::descriptor();
    rows.local = localOpsOf<DocRow, DocRowLDAO>();
    rows.beforeSave = &importedRowBeforeSave;

    ServerTableDescriptor<DocPayment>& payments = DocPaymentDAO::descriptor();
    payments.local = localOpsOf<DocPayment, DocPaymentLDAO>();
    payments.beforeSave = &importedPaymentBeforeSave;

    PaymentDAO::descriptor().local = localOpsOf<Payment, PaymentLDAO>();
    LoyaltyDAO::descriptor().local = localOpsOf<Loyalty, LoyaltyLDAO>();
    return true;
}();

}  // namespace
}  // namespace neska

// The local side of the document, payment and loyalty tables, and the hooks that prepare an
// imported document, row or payment before it is stored.

#include <optional>
#include <string>
#include <vector>

#include "store/dao/doc_dao.h"
#include "store/dao/doc_payment_dao.h"
#include "store/dao/doc_row_dao.h"
#include "store/dao/loyalty_dao.h"
#include "store/dao/payment_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/loyalty_ldao.h"
#include "store/dao_client/payment_ldao.h"
#include "store/dao_client/server_table_locals.h"

namespace neska {
namespace {

void importedDocBeforeSave(Doc& imported, const std::optional<Doc>& local) {
    // The batch tick never leaves the device: the server's copy carries none to put over it.
    if (local) imported.isSelected = local->isSelected;
    if (std::string e = DocLDAO::importBeforeSave(imported); !e.empty())
        server_import::failLocal("DocLDAO.importBeforeSave", e);
}

void importedRowBeforeSave(DocRow& imported, const std::optional<DocRow>& local) {
    if (std::string e = DocRowLDAO::importBeforeSave(imported, local); !e.empty())
        server_import::failLocal("DocRowLDAO.importBeforeSave", e);
}

void importedPaymentBeforeSave(DocPayment& imported, const std::optional<DocPayment>& local) {
    if (std::string e = DocPaymentLDAO::importBeforeSave(imported, local); !e.empty())
        server_import::failLocal("DocPaymentLDAO.importBeforeSave", e);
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

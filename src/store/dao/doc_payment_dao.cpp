/*
 * Reads and imports document payments through the generic engine, with a shared descriptor created
 * on first use. DocRowsPaymentsDAO uses the same table description to recover the server ids of
 * payments before it posts.
 */
#include "store/dao/doc_payment_dao.h"

#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"

namespace neska {

using DocPaymentEngine = ServerTableEngine<DocPayment>;

const ServerTable& DocPaymentDAO::serverTable() {
    static const ServerTable table = ServerTable::of(DocPayment::recordSchema());
    return table;
}

ServerTableDescriptor<DocPayment>& DocPaymentDAO::descriptor() {
    static ServerTableDescriptor<DocPayment> d = [] {
        ServerTableDescriptor<DocPayment> x;
        x.table = &DocPaymentDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        return x;
    }();
    return d;
}

std::optional<std::vector<DocPayment>> DocPaymentDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                  std::optional<std::string> where) {
    // The where text was taken by value, so it is moved on without another copy; both filters may
    // be absent.
    return DocPaymentEngine::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> DocPaymentDAO::importInStore(ImportArgs& args) {
    return DocPaymentEngine::importInStore(descriptor(), args);
}

}  // namespace neska

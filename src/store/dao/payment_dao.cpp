#include "store/dao/payment_dao.h"

#include "model/dictionary/tables/dic_payment.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

using PaymentEngine = ServerTableEngine<Payment>;

const ServerTable& PaymentDAO::serverTable() {
    static const ServerTable table = ServerTable::of(Payment::recordSchema());
    return table;
}

ServerTableDescriptor<Payment>& PaymentDAO::descriptor() {
    static ServerTableDescriptor<Payment> d = [] {
        ServerTableDescriptor<Payment> x;
        x.table = &PaymentDAO::serverTable;
        x.hasServerDelete = false;  // deletions travel as a deleted record
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicPayment()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<Payment>> PaymentDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                        std::optional<std::string> where) {
    return PaymentEngine::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> PaymentDAO::importInStore(ImportArgs& args) {
    return PaymentEngine::importInStore(descriptor(), args);
}

std::optional<std::vector<Payment>> PaymentDAO::postList(const ApiParam& apiParam, bool fix,
                                                         std::vector<Payment> payments, Synchronization& sync) {
    return PaymentEngine::postList(descriptor(), apiParam, fix, std::move(payments), sync);
}

}  // namespace neska

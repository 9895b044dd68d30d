#include "store/dao_client/purchase_voucher_ldao.h"

#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/purchase_voucher_idao.h"

namespace neska {

namespace {

struct PurchaseVoucherOps : TableLDAO<PurchaseVoucherOps, PurchaseVoucher, PurchaseVoucherSDAO, PurchaseVoucherIDAO> {
    static constexpr const char* kClassName = "PurchaseVoucherLDAO";
};

}  // namespace

Result<std::vector<PurchaseVoucher>> PurchaseVoucherLDAO::getListFilter(int64_t count, const SqlFilterMap& filters,
                                                                        int64_t offset) {
    return PurchaseVoucherOps::getListFilter(count, filters, offset);
}
Result<int64_t> PurchaseVoucherLDAO::getCountFilter(const SqlFilterMap& filters) {
    return PurchaseVoucherOps::getCountFilter(filters);
}

}  // namespace neska

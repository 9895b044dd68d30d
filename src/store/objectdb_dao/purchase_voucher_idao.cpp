/*
 * Instantiates the base template for PurchaseVoucher and gives it the dictionary of that type.
 */
#include "store/objectdb_dao/purchase_voucher_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_purchase_voucher.h"

namespace neska {

template class BaseIDAO<PurchaseVoucher>;

PurchaseVoucherIDAO::PurchaseVoucherIDAO() : BaseIDAO(std::make_shared<DicPurchaseVoucher>()) {}

}  // namespace neska

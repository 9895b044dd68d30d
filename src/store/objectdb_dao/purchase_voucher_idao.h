#pragma once

#include "model/om_api/purchase_voucher.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<PurchaseVoucher>;

// The purchase vouchers in the object database: the twin of PurchaseVoucherSDAO, listed and
// counted by filter map; the index purchaseVoucherId beside the common ones.
class PurchaseVoucherIDAO : public BaseIDAO<PurchaseVoucher> {
public:
    PurchaseVoucherIDAO();
};

}  // namespace neska

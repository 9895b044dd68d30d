/*
 * Builds the field table of PurchaseVoucher once, on the first call, and returns the same object
 * ever after.
 */
#include "model/om_api/purchase_voucher.h"

namespace neska {

const RecordSchema& PurchaseVoucher::recordSchema() {
    // Two pairs of keys differ only by their ending: custid is the buyer and custidin the
    // beneficiary, ddidout the issuing row and ddidin the consuming one. Swapping two of them
    // would still compile, since all four members are strings.
    static const RecordSchema s("PurchaseVoucher", "purvouch",
                                {
                                    field<&PurchaseVoucher::purchaseVoucherId>("purchaseVoucherId", "purvouchid"),
                                    field<&PurchaseVoucher::amount>("amount", "amount"),
                                    field<&PurchaseVoucher::thirdPartyId>("thirdPartyId", "custid"),
                                    field<&PurchaseVoucher::docRowIdOut>("docRowIdOut", "ddidout"),
                                    field<&PurchaseVoucher::docRowIdIn>("docRowIdIn", "ddidin"),
                                    field<&PurchaseVoucher::validUntil>("validUntil", "dateto"),
                                    field<&PurchaseVoucher::itemId>("itemId", "artid"),
                                    field<&PurchaseVoucher::thirdPartyIdBeneficiary>("thirdPartyIdBeneficiary",
                                                                                     "custidin"),
                                });
    return s;
}

}  // namespace neska

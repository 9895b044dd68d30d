/*
 * Both functions return an empty string and leave their documents unchanged.
 */
#include "dao_client/deposit_ldao.h"

namespace neska {

std::string DepositLDAO::depositUpdateDeliveryPayment(const Doc&, Doc&) { return ""; }

std::string DepositLDAO::depositTerminateAndSave(Doc&) { return ""; }

}  // namespace neska

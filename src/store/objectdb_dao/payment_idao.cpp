/*
 * Instantiates the payments' store operations here, with the payment dictionary handed to the
 * base.
 */
#include "store/objectdb_dao/payment_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_payment.h"

namespace neska {

template class BaseIDAO<Payment>;

PaymentIDAO::PaymentIDAO() : BaseIDAO(std::make_shared<DicPayment>()) {}

}  // namespace neska

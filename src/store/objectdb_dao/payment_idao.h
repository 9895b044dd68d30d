#pragma once

#include "model/om_api/payment.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<Payment>;

// The payments kept apart from the documents, in the object database: the twin of PaymentSDAO
// (the generic store's operations), with the index paymentId beside the common ones.
class PaymentIDAO : public BaseIDAO<Payment> {
public:
    PaymentIDAO();
};

}  // namespace neska

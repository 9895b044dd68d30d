#pragma once

#include "model/om_api/loyalty.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<Loyalty>;

// The loyalty-card entries in the object database: the twin of LoyaltySDAO. Beside the common
// indexes, number_journalId (the number in order, the journal hashed) finds the entry of a
// document, thirdPartyId (hashed) the entries of a customer.
class LoyaltyIDAO : public BaseIDAO<Loyalty> {
public:
    LoyaltyIDAO();
};

}  // namespace neska

/*
 * Ties the common store to the loyalty dictionary.
 */
#include "store/objectdb_dao/loyalty_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_loyalty.h"

namespace neska {

// The header's extern template leaves the member code to this instantiation.
template class BaseIDAO<Loyalty>;

LoyaltyIDAO::LoyaltyIDAO() : BaseIDAO(std::make_shared<DicLoyalty>()) {}

}  // namespace neska

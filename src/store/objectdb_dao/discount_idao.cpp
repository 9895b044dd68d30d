/*
 * Instantiates the generic store for discounts and gives it their dictionary.
 */
#include "store/objectdb_dao/discount_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_discount.h"

namespace neska {

template class BaseIDAO<Discount>;

DiscountIDAO::DiscountIDAO() : BaseIDAO(std::make_shared<DicDiscount>()) {}

}  // namespace neska

#pragma once

#include "model/om_api/discount.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<Discount>;

// The multi-criteria discounts in the object database: the twin of DiscountSDAO, found by key
// through the hashed index discountId. A discount is read as stored (its criterion lists at least
// the folder's counts, as a SQLite read leaves them); sizing them to the criteria count is
// DiscountLDAO.resize's, never the store's. The type and the evaluation order keep their width.
class DiscountIDAO : public BaseIDAO<Discount> {
public:
    DiscountIDAO();
};

}  // namespace neska

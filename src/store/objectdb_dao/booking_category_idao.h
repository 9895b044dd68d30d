#pragma once

#include "model/om_api/booking_category.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<BookingCategory>;

// The booking categories in the object database: the twin of BookingCategorySDAO, read by the
// table browser (a page and a count of a filter map), found by code through the index
// bookingCategoryId.
class BookingCategoryIDAO : public BaseIDAO<BookingCategory> {
public:
    BookingCategoryIDAO();
};

}  // namespace neska

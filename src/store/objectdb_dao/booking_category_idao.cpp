#include "store/objectdb_dao/booking_category_idao.h"

#include <memory>

#include "model/dictionary/tables/dic_booking_category.h"

namespace neska {

template class BaseIDAO<BookingCategory>;

BookingCategoryIDAO::BookingCategoryIDAO() : BaseIDAO(std::make_shared<DicBookingCategory>()) {}

}  // namespace neska

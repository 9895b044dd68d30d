/*
 * Lists and counts booking categories for a filter by handing each public call to
 * BookingCategoryOps, which leaves the work to its TableLDAO base and adds only a class name and a
 * sort order.
 */
#include "store/dao_client/booking_category_ldao.h"

#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/booking_category_idao.h"

namespace neska {

namespace {

struct BookingCategoryOps : TableLDAO<BookingCategoryOps, BookingCategory, BookingCategorySDAO, BookingCategoryIDAO> {
    static constexpr const char* kClassName = "BookingCategoryLDAO";

    // Rows of one third-party category stand together; the item category only decides the order
    // among them.
    static std::vector<SqlSortProperty> fixedSort() {
        return {BaseLDAO::sqlSortAsc("thirdPartyBookingCategoryId"), BaseLDAO::sqlSortAsc("itemBookingCategory")};
    }
};

}  // namespace

Result<std::vector<BookingCategory>> BookingCategoryLDAO::getListFilter(int64_t count, const SqlFilterMap& filters,
                                                                        int64_t offset) {
    return BookingCategoryOps::getListFilter(count, filters, offset);
}

Result<int64_t> BookingCategoryLDAO::getCountFilter(const SqlFilterMap& filters) {
    return BookingCategoryOps::getCountFilter(filters);
}

}  // namespace neska

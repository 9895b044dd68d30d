/*
 * Builds the booking category's field table once, on first use, for the JSON, access by name and
 * descriptions of BaseOM.
 */
#include "model/om_api/booking_category.h"

namespace neska {

const RecordSchema& BookingCategory::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("BookingCategory", "acc",
                       {
                           field<&BookingCategory::bookingCategoryId>("bookingCategoryId", "accid"),
                           field<&BookingCategory::thirdPartyBookingCategoryId>("thirdPartyBookingCategoryId",
                                                                                "custaccid"),
                           field<&BookingCategory::itemBookingCategory>("itemBookingCategory", "artaccid"),
                           field<&BookingCategory::saleAccount>("saleAccount", "saleacc"),
                           field<&BookingCategory::purchaseAccount>("purchaseAccount", "buyacc"),
                           field<&BookingCategory::analyticss>("analyticss", "anas"),
                       });
        // No row columns are set, so a text row would hold just the shared columns. The purchase
        // account and analyticss stay out of descriptions.
        r.toStringLabels = {"bookingCategoryId", "thirdPartyBookingCategoryId", "itemBookingCategory", "saleAccount"};
        // Keeps externalIntId and sysUId out even when the caller of toString asks for them.
        r.toStringWithSqlidUuid = false;
        return r;
    }();
    return s;
}

}  // namespace neska

/*
 * Builds the choice lists for prices, discounts and loyalty cards from fixed tables, with the
 * labels translated at each call. In all three, "0" is a blank choice.
 */
#include "model/services/maps.h"

#include "base/services/translation_service.h"
#include "model/services/maps_entries.h"

// Value lists of Maps: Prices, discounts, loyalty.

namespace neska {

namespace {
using maps_detail::translated;
}  // namespace

Maps::CodeLabels Maps::priceTypes() {
    return translated({
        {"0", ""},
        {"1", "2711^Sale price/discount per family"},
        {"2", "2712^Sale price/discount per item"},
        {"3", "2713^Purchase price/discount per family"},
        {"4", "2714^Purchase price/discount per item"},
        {"5", "2715^Tariff per family"},
        {"6", "2716^Tariff per item"},
        {"7", "484^Discounted price"},
    });
}

// The numbering does not follow priceTypes(): purchase is "1" and sale "2" here, while there "1"
// and "2" are sale prices and "3" and "4" purchase prices.
Maps::CodeLabels Maps::multiCriteriaDiscountTypes() {
    return translated({
        {"0", ""},
        {"1", "471^Purchase"},
        {"2", "472^Sale"},
    });
}

Maps::CodeLabels Maps::loyaltyDiscountModes() {
    return translated({
        {"0", ""},
        {"1", "2698^Nothing goes on the new loyalty card"},
        {"2", "2699^The payed part goes on the new loyalty card"},
        {"3", "2700^The total amount as usual goes on the new loyalty card"},
    });
}

}  // namespace neska

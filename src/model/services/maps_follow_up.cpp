/*
 * Builds four short code-to-label lists by handing a literal table to translated(), which looks
 * the labels up during the call. Nothing is cached here, so a caller that keeps a list keeps the
 * language of that moment.
 */
#include "model/services/maps.h"

#include "base/services/translation_service.h"
#include "model/services/maps_entries.h"

// Value lists of Maps: Analytics and follow-up.

namespace neska {

namespace {
using maps_detail::translated;
}  // namespace

Maps::CodeLabels Maps::entities() {
    return translated({
        {"A", "285^Item"},
        {"C", "1190^Third party"},
        {"D", "2708^Document"},
        {"L", "2709^Row of document"},
        {"H", "2161^Action"},
        {"F", "2710^File"},
    });
}

// The blank choice has the empty text as its key here, whereas the two action lists below use "0"
// for theirs.
Maps::CodeLabels Maps::actionStatus() {
    return translated({
        {"", ""},
        {"TODO", "2722^To do"},
        {"WAIT", "2723^Waiting"},
        {"OK", "2724^Done"},
        {"KO", "2725^Aborted"},
    });
}

Maps::CodeLabels Maps::actionBillingStatus() {
    return translated({
        {"0", ""},
        {"1", "2726^No billing"},
        {"2", "2727^To check"},
        {"3", "2728^To bill"},
    });
}

Maps::CodeLabels Maps::actionPriorities() {
    return translated({
        {"0", ""},
        {"1", "2729^Low"},
        {"2", "2730^Normal"},
        {"3", "2731^High"},
    });
}

}  // namespace neska

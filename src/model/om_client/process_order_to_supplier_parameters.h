#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/base_convert.h"

namespace neska {

// The choices of one order-to-supplier run. Its JSON text goes into the run's process record, so
// that the review screen reads back the choices the records were computed with.
struct ProcessOrderToSupplierParameters : BaseConvert {
    bool recomputeAll = false;           // delete every ordering record first, recompute every item
    bool recomputeOnlyFiltered = false;  // restrict the items by the filters below
    bool showNeskaSheet = false;         // make the result sheet (browse)
    int64_t computeOrderMethod = 0;      // chosen on the parameter screen; stored only
    std::vector<std::string> computeCustomerOrderJournalIds;  // empty: all
    std::optional<DateTime> computeDeliveryBefore;            // stored only
    std::vector<std::string> computeWarehouseCodes;           // empty: all
    std::string filterItemIdFrom;                             // inclusive
    std::string filterItemIdTo;                               // inclusive
    std::vector<std::string> filterSupplierThirdPartyIds;
    std::vector<std::string> filterFamilyCodes;
    std::vector<std::string> filterAnalyticsIds;  // one per item analytics level, "" for any
    bool filterShowOnlyToOrder = false;

    // The four first keys and the last always; a list only when not empty, the date only when set.
    Json toMap() const;
    std::string toJson() const;
    // Back to the defaults, then the keys of a JSON object. "" or a text that is not an object
    // ("[...]") leaves the defaults. An object that cannot be read leaves the defaults and
    // answers why; otherwise "".
    std::string fromJson(const std::string& text);
};

}  // namespace neska

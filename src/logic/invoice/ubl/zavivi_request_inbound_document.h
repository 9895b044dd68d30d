#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "logic/invoice/ubl/zavivi_request_base.h"
#include "model/om_api/zavivi_inbound_document.h"

namespace neska {

// The documents the access point received for the company.
class ZaviviRequestInboundDocument : public ZaviviRequestBase {
public:
    // The documents received since `from` (sent to the access point in UTC), in its order;
    // possibly empty. Nothing (errorMessage set) on any failure or an unreadable list.
    std::optional<std::vector<ZaviviInboundDocument>> list(const std::string& supplierId, const DateTime& from);
    // The UBL text of one received document, unchanged; nothing (errorMessage set) otherwise.
    std::optional<std::string> get(const std::string& id);

    // The "fromCreatedAt" value of a moment: UTC, milliseconds and one "Z".
    static std::string fromCreatedAtText(const DateTime& from);
};

}  // namespace neska

#pragma once

#include <optional>
#include <string>

#include "logic/invoice/ubl/zavivi_request_base.h"
#include "model/om_api/zavivi_outbound_document.h"

namespace neska {

// The documents the company sent through the access point.
class ZaviviRequestOutboundDocument : public ZaviviRequestBase {
public:
    // Posts a UBL invoice ("invoices") or credit note ("credit-notes") of the supplier; the
    // access point's record of it, or nothing (errorMessage set): 3114 when the supplier is
    // unknown there, the parsing text when the answer cannot be read, any failure of the exchange.
    std::optional<ZaviviOutboundDocument> send(const std::string& supplierId, const std::string& kind,
                                               const std::string& xml);
    // The access point's current state of one sent document; kind "invoices" or "credit-notes".
    // Nothing (errorMessage set) when it is unknown there, cannot be read, or on any failure.
    std::optional<ZaviviOutboundDocument> get(const std::string& supplierId, const std::string& kind,
                                              const std::string& id);

    // The "data" object of an answer; throws std::runtime_error naming what is missing.
    static ZaviviOutboundDocument fromJson(const std::string& dataJson);
};

}  // namespace neska

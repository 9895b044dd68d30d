#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"

namespace neska {

// One entry of the "errors" list of a sent document: the texts of a map's values in the map's
// order, or the text form of any other element (one entry).
using ZaviviError = std::vector<std::string>;

// The "attributes" of a document sent to the access point.
struct ZaviviOutboundDocumentAttribute {
    std::optional<DateTime> createdAt;
    std::optional<std::vector<ZaviviError>> errors;
    std::string businessStatus;
    std::string status;
    std::string technicalStatus;
    std::string transmissionId;
};

// A document sent to the access point, as its answer describes it (the "data" object).
struct ZaviviOutboundDocument {
    std::string id;
    std::string type;
    std::optional<ZaviviOutboundDocumentAttribute> attributes;
    // The supplier that sent it (relationships.supplier.data).
    std::string supplierId;
    std::string supplierType;

    // The attributes' technicalStatus, else their status, else "unknown" (also without attributes).
    std::string technicalStatus() const {
        if (!attributes) return "unknown";
        if (!attributes->technicalStatus.empty()) return attributes->technicalStatus;
        if (!attributes->status.empty()) return attributes->status;
        return "unknown";
    }
    // The attributes' businessStatus; "unknown" without attributes.
    std::string businessStatus() const { return attributes ? attributes->businessStatus : "unknown"; }
};

}  // namespace neska

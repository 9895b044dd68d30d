#pragma once

#include <optional>
#include <string>

#include "base/tools/date_time.h"

namespace neska {

// One document received for the company at the access point, as an element of its inbound list.
// Only `id` is used by the import; the rest is read so that a malformed list is refused whole.
struct ZaviviInboundDocumentAttribute {
    std::optional<DateTime> createdAt;
    std::string transmissionId;
};

struct ZaviviInboundDocumentBusinessStatusData {
    std::string id;
    std::string type;
};

struct ZaviviInboundDocumentBusinessStatus {
    std::optional<ZaviviInboundDocumentBusinessStatusData> data;
};

struct ZaviviInboundDocumentRelationshipsSupplierData {
    std::string id;
    std::string type;
};

struct ZaviviInboundDocumentRelationshipsSupplier {
    ZaviviInboundDocumentRelationshipsSupplierData data;
};

struct ZaviviInboundDocumentRelationships {
    std::optional<ZaviviInboundDocumentBusinessStatus> businessStatus;
    std::optional<ZaviviInboundDocumentRelationshipsSupplier> supplier;
};

struct ZaviviInboundDocument {
    std::string id;  // the download id, and the cross-device id of the purchase document made from it
    std::string type;
    std::optional<ZaviviInboundDocumentAttribute> attributes;
    std::optional<ZaviviInboundDocumentRelationships> relationships;
};

}  // namespace neska

#pragma once

#include <optional>

#include "invoice/ubl/zavivi_request_base.h"
#include "om_api/zavivi_supplier.h"

namespace neska {

// Registration of the company as a supplier at the access point. The bodies carry account
// numbers, so neither the request nor the answer body of a failure is logged.
class ZaviviRequestSupplier : public ZaviviRequestBase {
public:
    // POST "suppliers": the created supplier with the access point's ids (status 201), else none.
    std::optional<ZaviviSupplier> create(const ZaviviSupplier& supplier);
    // DELETE "suppliers/<id>": the supplier when the access point answers 200, 204 or 404 (it no
    // longer knows it), else none.
    std::optional<ZaviviSupplier> remove(const ZaviviSupplier& supplier);

    // The JSON:API form of a supplier, and its reading from a "data" object (throws on a bad one).
    static std::string toJsonText(const ZaviviSupplier& supplier);
    static ZaviviSupplier fromJsonText(const std::string& dataObjectText);
};

}  // namespace neska

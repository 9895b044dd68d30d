#pragma once

#include <optional>
#include <string>
#include <vector>

#include "logic/invoice/ubl/zavivi_request_base.h"
#include "model/om_api/zavivi_supplier.h"

namespace neska {

// Registration of the company as a supplier at the access point. Each operation gives nothing
// with errorMessage set on failure: the exchange's text, the answer's body (masked) for a status
// the operation does not take, or why the answer is no supplier. The bodies carry account
// numbers, so no request or answer body is logged.
class ZaviviRequestSupplier : public ZaviviRequestBase {
public:
    // GET "suppliers": every supplier of the answer's "data" list (status 200 only).
    std::optional<std::vector<ZaviviSupplier>> getList();
    // GET "suppliers/<id>": the supplier (a status below 300).
    std::optional<ZaviviSupplier> getSupplier(const std::string& id);
    // POST "suppliers": the created supplier with the access point's ids (status 201).
    std::optional<ZaviviSupplier> create(const ZaviviSupplier& supplier);
    // PATCH "suppliers/<id>" without the enterprise identification, which only a creation sets:
    // the updated supplier (status 200 or 201).
    std::optional<ZaviviSupplier> update(const ZaviviSupplier& supplier);
    // DELETE "suppliers/<id>": the given supplier when the access point answers 200, 204 or 404
    // (it no longer knows it).
    std::optional<ZaviviSupplier> remove(const ZaviviSupplier& supplier);

    // The request bodies: {"data": supplier}; for an update without "enterpriseIdentification".
    static std::string createBody(const ZaviviSupplier& supplier);
    static std::string updateBody(const ZaviviSupplier& supplier);

private:
    bool checkId(const std::string& id);
    // The answer's body as errorMessage; false.
    bool refuse(const HttpResponse& answer);
    std::optional<ZaviviSupplier> readData(const char* what, const HttpResponse& answer);
};

// A developer check of the access point: lists the suppliers.
class TestZavivi {
public:
    // "<n> suppliers", "Suppliers not found" (404) or "Request failed: " and the error text.
    static std::string run();
    static std::string getListSuppliers();
};

}  // namespace neska

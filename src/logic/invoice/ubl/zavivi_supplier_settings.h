#pragma once

#include <string>

#include "base/tools/result.h"
#include "model/om_api/zavivi_supplier.h"

namespace neska {

// The company as a supplier of the access point, built from its settings.
class ZaviviSupplierSettings {
public:
    // The supplier of the company of that booking-company prefix ("" for the main one). With
    // update (the company already has a supplier id) the stored ids of its IBAN and name entries
    // are used, else those entries are new. Fails with the settings' VAT-number text (country code
    // missing, a Belgian number not of 10 digits, no number) before anything is sent.
    static Result<ZaviviSupplier> fromSettings(const std::string& prefix, bool update = false);
};

}  // namespace neska

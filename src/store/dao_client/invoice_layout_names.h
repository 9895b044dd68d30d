#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/lookup_code.h"

namespace neska {

// Which of the folder's own print layouts a template name names. The default-template page shows
// it and a light folder prints it, so both ask here: the layouts of "INVOICE_LAYOUT" that are not
// deleted, in code order, each tested on its name and then on its code before the next one.
class InvoiceLayoutNames {
public:
    static constexpr const char* kTable = "INVOICE_LAYOUT";

    // The first layout of `byCode` that the name names, or null; an empty name names none.
    static const LookupCode* find(const std::vector<LookupCode>& byCode, const std::string& name);
    // The folder's layout that the name names, read without making the table.
    static Result<std::optional<LookupCode>> storedLayoutNamed(const std::string& name);
};

}  // namespace neska

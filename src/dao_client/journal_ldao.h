#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "om_api/journal.h"
#include "tools/result.h"

namespace neska {

// The journals. Only the type tests and the key lookup that the code tables need are here so
// far; the rest comes with the journal screens.
class JournalLDAO {
public:
    // A customer journal type begins with "C", a supplier one with "S".
    static bool isTypeCustomer(std::string_view type) { return !type.empty() && type.front() == 'C'; }
    static bool isTypeSupplier(std::string_view type) { return !type.empty() && type.front() == 'S'; }

    // How documents of the journal move stock: -1 out (deliveries, invoices, supplier credit
    // notes, transfers), +1 in (credit notes, supplier deliveries and invoices, factory
    // deliveries, adjustments, inventories), 0 for every other type.
    static int getStockCoefficient(const Journal& journal) { return getStockCoefficientOfType(journal.type); }
    static int getStockCoefficientOfType(std::string_view type);

    // The not-deleted journal with that code; none for an empty code.
    static Result<std::optional<Journal>> getByJournalIdSync(const std::string& journalId);
};

}  // namespace neska

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/journal.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<Journal>;

// The journals of the folder in the object database: the twin of JournalSDAO, found by code
// through the index journalId.
class JournalIDAO : public BaseIDAO<Journal> {
public:
    JournalIDAO();

    // The visible, not-deleted journals of those types, by display order; none for no type.
    Result<std::vector<Journal>> getJournalsOfTypesSync(const std::vector<std::string>& types) const;
    // Whether a visible, not-deleted sale journal (order, delivery, invoice, credit note) has
    // that VAT-included flag.
    Result<bool> isSaleJournalVatIncludedEqualSync(bool isVatIncluded) const;
    // The kind and the VAT-included flag of the not-deleted journal with that code (the only
    // fields set), read alone for the pricing of a row; none when no journal has that code.
    Result<std::optional<Journal>> getPricingFactsSync(const std::string& journalId) const;
};

}  // namespace neska

#pragma once

#include <string>

#include "model/dictionary/dic_table.h"

namespace neska {

// The journals (records Journal, server table "jnl"): one per kind of document, with its
// numbering, input and point-of-sale rules, stock warnings and print layouts.
class DicJournal : public DicTable {
public:
    DicJournal();

    // Form sections: the same English texts in every language.
    static std::string familyOptions() { return "Options"; }
    static std::string familyLinkedJournals() { return "Linked journals"; }
    static std::string subFamilyJournal() { return "Journal"; }
    static std::string familyInput() { return "Input"; }
    static std::string familyPointOfSale() { return "Point of sale"; }
    static std::string subFamilyPayment() { return "Payment"; }
    static std::string subFamilyBooking() { return "Booking"; }
    static std::string familyIntrastat() { return "Intrastat"; }
    static std::string familyStock() { return "Stock"; }
    static std::string familyLayout() { return "Layout"; }
    static std::string familyBook() { return "Book"; }

protected:
    // Adds no field: retakes the journal types, which are empty until a folder is open.
    void appendComputedFields(DicFieldMap& fields) const override;

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska

#include "model/dictionary/tables/dic_booking_category.h"

#include "model/om_api/booking_category.h"

namespace neska {

DicBookingCategory::DicBookingCategory()
    : DicTable(BookingCategory::recordSchema(), "the_booking category", "the_booking categories",
               pick("Booking category", "Catégories comptables", "Boekhoudcategoriëen"), TableGroup::settings) {
    attachFields(&DicBookingCategory::buildFields);
}

void DicBookingCategory::buildFields(DicFieldMap& m) {
    m.add({.name = "bookingCategoryId", .label = "ID", .type = "C", .length = 10, .isKey = true, .order = 1});
    m.add({.name = "thirdPartyBookingCategoryId",
           .label = pick("Third parties booking category", "Catégorie comptable tiers", "Boekhoudcategorie klant"),
           .type = "C", .length = 10, .order = 2, .lookup = "CUSTACC"});
    m.add({.name = "itemBookingCategory",
           .label = pick("Item booking category", "Catégorie comptable article", "Boekhoudcategorie artikel"),
           .type = "C", .length = 10, .order = 3, .lookup = "ARTACC"});
    m.add({.name = "saleAccount",
           .label = pick("Sales general ledger account", "Compte d'imputation ventes", "Algemene rekening verkoop"),
           .type = "C", .length = 10, .order = 4, .lookup = "ACCOUNT"});
    m.add({.name = "purchaseAccount",
           .label = pick("Purchases general ledger acc.", "Compte d'imputation achats", "Algemene rekening aankoop"),
           .type = "C", .length = 10, .lookup = "ACCOUNT"});
    // One analytic code per analytic account of the category.
    m.add({.name = "analyticss",
           .label = pick("Analytical (cost) account", "Compte d'imputation analytique", "Analytische rekening"),
           .type = "C", .length = 10, .repeatCountKey = "ACC_ANA", .legacyFieldName = "ACC_ANA#"});
}

}  // namespace neska

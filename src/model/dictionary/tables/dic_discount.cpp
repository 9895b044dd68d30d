#include "model/dictionary/tables/dic_discount.h"

#include "model/om_api/discount.h"
#include "model/services/maps.h"

namespace neska {

// The plural key is one letter short: it is the key the translations know.
DicDiscount::DicDiscount()
    : DicTable(Discount::recordSchema(), "the_multi-criteria discount", "the_multi-criteria discoun",
               pick("Multi-criteria discounts", "Remise multi-critères", "Multi-criteria kortingen"),
               TableGroup::document) {
    attachFields(&DicDiscount::buildFields);
}

void DicDiscount::buildFields(DicFieldMap& m) {
    m.add({.name = "discountId", .label = "ID", .type = "C", .length = 10, .isKey = true, .order = 1});
    m.add({.name = "type", .label = "Type", .description = "1=purchase, 2=sale", .type = "I", .length = 1, .order = 2,
           .map = Maps::multiCriteriaDiscountTypes()});
    // One element per criterion.
    m.add({.name = "fieldValues", .label = pick("Field value", "Valeur", "Waarde"), .type = "C", .length = 50,
           .repeatCountKey = "CRIT_DISC", .order = 3});
    m.add({.name = "fieldValueMaxs", .label = pick("Field value max", "Valeur max", "Waarde max"), .type = "C",
           .length = 50, .repeatCountKey = "CRIT_DISC"});
    m.add({.name = "evaluationOrder", .label = pick("Evaluation order", "Ordre d'évaluation", "Volgorde van evaluatie"),
           .type = "I", .length = 5});
    m.add({.name = "discountPc", .label = pick("Discount %", "% remise", "% koting"), .type = "F", .length = 5,
           .decimals = 2});
    // The server names cross: the net price travels as "upoutvat", the price with VAT as "unitprice".
    m.add({.name = "unitPrice", .label = pick("Unit price VAT excluded", "Prix HTVA", "BTW exc. prijs"), .type = "F",
           .length = 12, .decimals = 2});
    m.add({.name = "finalPrice", .label = pick("Final price VAT included", "Prix TVAC", "BTW inc. prijs"), .type = "F",
           .length = 12, .decimals = 2});
    m.add({.name = "dateFrom", .label = pick("Date from", "Du", "Van"), .type = "D", .length = 8});
    m.add({.name = "dateTo", .label = pick("Date to", "Au", "Tot"), .type = "D", .length = 8});
}

}  // namespace neska

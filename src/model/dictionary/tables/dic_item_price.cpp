#include "model/dictionary/tables/dic_item_price.h"

#include "model/om_api/item_price.h"
#include "model/services/maps.h"

namespace neska {

DicItemPrice::DicItemPrice()
    : DicTable(ItemPrice::recordSchema(), "the_specific price/discount", "the_specific prices/discou",
               pick("Specific prices and discounts", "Prix et remises spécifiques", "Specifieke prijzen en kortingen"),
               TableGroup::item) {
    attachFields(&DicItemPrice::buildFields);
}

const std::string& DicItemPrice::familyId() { static const std::string s = "Id"; return s; }
const std::string& DicItemPrice::familyDiscount() { static const std::string s = "Discount"; return s; }
const std::string& DicItemPrice::familyPrices() { static const std::string s = "Prices"; return s; }
const std::string& DicItemPrice::familyConditions() { static const std::string s = "Conditions"; return s; }
const std::string& DicItemPrice::familyThirdParty() { static const std::string s = "Third party"; return s; }
const std::string& DicItemPrice::familySource() { static const std::string s = "Source"; return s; }
const std::string& DicItemPrice::familyMiscellaneous() { static const std::string s = "Miscellaneous"; return s; }

// The labels and the price-type map are taken in the interface language of the first build.
// colorId and discountPc share the list order 5; coefficient is not shown in lists.
void DicItemPrice::buildFields(DicFieldMap& m) {
    m.add({.name = "itemPriceId", .label = "ID", .type = "C", .length = 10, .isKey = true, .order = 1,
           .family = familyId()});
    m.add({.name = "type", .label = "Type",
           .description = "1=sale/family, 2=sale/item, 3=purchase/family, 4=purchase/item, 7=discounted price",
           .type = "I", .length = 1, .order = 2, .map = Maps::priceTypes()});
    m.add({.name = "itemIdFamilyCode", .label = pick("Item or family", "Article ou famille", "Artikel of familie"),
           .description = "ItemId Or FamilyCode", .type = "C", .length = 20, .order = 3});
    m.add({.name = "thirdPartyId", .label = pick("Third party", "Tiers", "Derden"), .description = "Company",
           .type = "C", .length = 10, .order = 4, .lookup = "ThirdParty"});
    m.add({.name = "colorId", .label = pick("Color", "Couleur", "Kleur"), .description = "Color", .type = "C",
           .length = 5, .legacyFieldName = "COLOR", .order = 5});
    m.add({.name = "coefficient", .label = pick("Coefficient", "Coefficient", "Coëfficiënt"),
           .description = "Coefficient", .type = "F", .length = 6, .decimals = 2, .legacyFieldName = "COEF",
           .family = familyDiscount()});
    m.add({.name = "discountPc", .label = pick("Discount %", "% remise", "% Korting"), .description = "% Rebate",
           .type = "F", .length = 5, .decimals = 2, .legacyFieldName = "DISCOUNT", .order = 5,
           .family = familyDiscount()});
    m.add({.name = "price", .label = pick("Price", "Prix", "Prijs"), .description = "Price", .type = "F", .length = 12,
           .decimals = 2, .legacyFieldName = "PRICE", .order = 6, .family = familyPrices()});
    m.add({.name = "prices", .label = pick("Price", "Prix", "Prijs"), .description = "Price #", .type = "F",
           .length = 12, .decimals = 2, .repeatCountKey = "SIZE", .legacyFieldName = "PRICE",
           .family = familyPrices()});
    m.add({.name = "finalPrice", .label = pick("Final price", "Prix final", "Eindprijs"), .description = "Final price",
           .type = "F", .length = 12, .decimals = 2, .legacyFieldName = "PRICE", .family = familyPrices()});
    m.add({.name = "finalPrices", .label = pick("Final price", "Prix final", "Eindprijs"),
           .description = "Final price #", .type = "F", .length = 12, .decimals = 2, .repeatCountKey = "SIZE",
           .legacyFieldName = "PRICE", .family = familyPrices()});
    m.add({.name = "qtyFrom", .label = pick("Quantity from", "Quantité de", "Minimum aantal"),
           .description = "Minimum quantity", .type = "F", .length = 10, .decimals = 3, .legacyFieldName = "QTY",
           .family = familyConditions()});
    m.add({.name = "qtyTo", .label = pick("Quantity to", "Quantité à", "Maximum aantal"),
           .description = "Maximum quantity", .type = "F", .length = 10, .decimals = 3, .legacyFieldName = "QTY",
           .family = familyConditions()});
    m.add({.name = "dateFrom", .label = pick("Date from", "Date de", "Begindatum"), .description = "Starting date",
           .type = "D", .length = 8, .family = familyConditions()});
    m.add({.name = "dateTo", .label = pick("Date to", "Date à", "Einddatum"), .description = "End date", .type = "D",
           .length = 8, .family = familyConditions()});
    m.add({.name = "thirdPartyItemReference",
           .label = pick("Third party item reference", "Référence tiers de l'article", "Referentie derden artikel"),
           .description = pick("Third party item reference",
                               "Third party item reference",
                               "Referentie derden van het artikel"),
           .type = "C", .length = 20, .legacyFieldName = "CUSTREF", .family = familyThirdParty()});
    m.add({.name = "currencyCode", .label = pick("Currency", "Devise", "Valuta"), .description = "Currency",
           .type = "C", .length = 3, .lookup = "CURRENCY", .family = familyThirdParty()});
    m.add({.name = "deliveryDelay",
           .label = pick("Delivery delay (# days)", "Délai de livraison (# jours)", "Levertermijn (# dagen)"),
           .description = "Delivery delay in days", .type = "I", .length = 3, .family = familyThirdParty()});
    m.add({.name = "thirdPartyItemName",
           .label = pick("Third party item name", "Libellé tiers de l'article", "Derde-omschrijving artikel"),
           .description = "Third party wording of item", .type = "C", .length = 30, .legacyFieldName = "ART_NAME",
           .family = familyThirdParty()});
    m.add({.name = "tariffNumber", .label = pick("Tariff", "Tarif", "Tarief"), .description = "Tariff", .type = "I",
           .length = 1, .family = familyThirdParty()});
    m.add({.name = "journalId", .label = pick("Journal", "Journal", "Dagboek"), .description = "Journal code",
           .type = "C", .length = 8, .lookup = "Journal", .family = familySource()});
    m.add({.name = "number", .label = pick("Number", "Numéro", "Nummer"), .description = "Journal number", .type = "I",
           .length = 8, .lookup = "Doc", .family = familySource()});
    m.add({.name = "docRowId", .label = pick("Link to the document row", "ID ligne liée", "ID gekoppelde regel"),
           .type = "C", .length = 10, .lookup = "DocRow", .family = familySource()});
    m.add({.name = "date", .label = pick("Date", "Date", "Datum"), .description = "Date", .type = "D", .length = 8,
           .family = familyMiscellaneous()});
    m.add({.name = "marginPc", .label = pick("Margin %", "% Marge", "% Marge"), .description = "% Margin", .type = "F",
           .length = 7, .decimals = 2, .legacyFieldName = "MARGIN", .family = familyMiscellaneous()});
}

}  // namespace neska

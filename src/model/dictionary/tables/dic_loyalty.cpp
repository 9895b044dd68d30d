/*
 * Describes the lines of the loyalty cards to the data dictionary. The constructor gives the base
 * class the record schema, the texts and the table group, then hands over buildFields, which adds
 * one description per field. The builder is static, so it works on the map it receives and not on
 * an object.
 */
#include "model/dictionary/tables/dic_loyalty.h"

#include "model/om_api/loyalty.h"

namespace neska {

DicLoyalty::DicLoyalty()
    : DicTable(Loyalty::recordSchema(), "the_loyalty card", "the_loyalty cards",
               pick("Loyalty cards (POS)", "Carte de fidélité", "Klantenkaart"), TableGroup::document) {
    attachFields(&DicLoyalty::buildFields);
}

void DicLoyalty::buildFields(DicFieldMap& m) {
    // Journal and number form the key together, so number 12 can occur under two journals without
    // a clash.
    m.add({.name = "journalId", .label = pick("Journal", "Journal", "Dagboek"), .type = "C", .length = 8, .isKey = true,
           .order = 1, .lookup = "Journal"});
    m.add({.name = "number", .label = pick("Number", "Numéro", "Nummer"), .type = "I", .length = 8, .isKey = true,
           .order = 2, .lookup = "Doc"});
    m.add({.name = "thirdPartyId", .label = pick("Third party", "Tiers", "Derden"), .type = "C", .length = 10,
           .order = 3, .lookup = "ThirdParty"});
    m.add({.name = "date", .label = pick("Date", "Date", "Datum"), .type = "T", .length = 8});
    // No field has order 4.
    m.add({.name = "amount", .label = pick("Amount", "Montant", "Bedrag"), .description = "Amount of the sale",
           .type = "F", .length = 12, .decimals = 2, .order = 5});
    // True is the pending state, so a search for lines already rewarded must ask for false.
    m.add({.name = "isOpen", .label = pick("Open (not rewarded)", "Ouvert", "Open"),
           .description = pick("This entry on the loyalty card is not yet used",
                               "Ligne de la carte ouverte (non encore créditée)",
                               "Regel van de nog niet volle klantenkaart (waar of vals)"),
           .type = "L", .length = 1, .order = 6});
    m.add({.name = "journalId2", .label = pick("Linked journal", "Journal lié", "Gekoppeld dagboek"), .type = "C",
           .length = 8, .lookup = "Journal"});
    m.add({.name = "number2", .label = pick("Linked number", "Numéro lié", "Gekoppeld nummer"), .type = "I",
           .length = 8, .lookup = "Doc"});
    // Same type, length and decimals as the field of this name in DicThirdParty, so a percentage
    // that fits one fits the other.
    m.add({.name = "loyaltyDiscountPc",
           .label = pick("Loyalty discount %", "% remise fidélité", "% klantenkaartkorting"), .type = "F", .length = 5,
           .decimals = 2, .legacyFieldName = "DISCOUNT"});
}

}  // namespace neska

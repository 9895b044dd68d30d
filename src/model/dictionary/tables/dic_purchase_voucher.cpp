/*
 * Describes the follow-up of purchase vouchers to the data dictionary. The constructor hands the
 * schema, texts and table group to the base class and attaches the static buildFields. The fields
 * follow a voucher from the document line that generates it to the one that consumes it, with its
 * amount, its limit date and the third parties concerned.
 */
#include "model/dictionary/tables/dic_purchase_voucher.h"

#include "model/om_api/purchase_voucher.h"

namespace neska {

DicPurchaseVoucher::DicPurchaseVoucher()
    : DicTable(PurchaseVoucher::recordSchema(), "the_purchase voucher", "the_purchase vouchers",
               pick("Purchase vouchers follow-up table", "Bons d'achat", "Aankoopbonnen"), TableGroup::document) {
    attachFields(&DicPurchaseVoucher::buildFields);
}

// The English descriptions of the two row links are cut as they were entered.
void DicPurchaseVoucher::buildFields(DicFieldMap& m) {
    // The id alone is the key; the links to third parties, document lines and the item are plain
    // fields, so several vouchers may share them.
    m.add({.name = "purchaseVoucherId", .label = "ID",
           .description = "Internal Identification code  of a purchase voucher", .type = "C", .length = 10,
           .isKey = true});
    m.add({.name = "amount", .label = pick("Amount", "Montant", "Bedrag"), .description = "Amount", .type = "F",
           .length = 12, .decimals = 2, .legacyFieldName = "PRICE"});
    // Length 10 matches the key thirdPartyId in DicThirdParty. A longer key there would need the
    // same change here and in the beneficiary below.
    m.add({.name = "thirdPartyId", .label = pick("Third party", "Tiers", "Derden"),
           .description = "Internal customer code", .type = "C", .length = 10, .lookup = "ThirdParty"});
    // Out and in are told apart by the voucher's life: the out line creates it and the in line
    // uses it up. Both links have the same type, length and lookup, so nothing in the definition
    // would reveal a swap of the two.
    m.add({.name = "docRowIdOut",
           .label = pick("Row out (generate the voucher)", "ID ligne out (génération bon)",
                         "ID regel out (aanmaken bon)"),
           .description = pick("Internal Identification code of the document line (voucher g",
                               "Identifiant interne ligne de document (création du bon)",
                               "Internal Identification code of the document line (voucher g"),
           .type = "C", .length = 10, .lookup = "DocRow"});
    m.add({.name = "docRowIdIn",
           .label = pick("Row in (consume the voucher)", "ID ligne in (utilisation bon)",
                         "ID regel in (gebruikt bon)"),
           .description = pick("Internal Identification code of the document line  (voucher",
                               "Identifiant interne ligne de document (récupération du bon)",
                               "Internal Identification code of the document line  (voucher"),
           .type = "C", .length = 10, .lookup = "DocRow"});
    m.add({.name = "validUntil", .label = pick("Valid until", "Date limite de validité", "Limietgeldigheidsdatum"),
           .description = "Limit valid date", .type = "D", .length = 8});
    m.add({.name = "itemId", .label = pick("Item", "Article", "Artikel"), .description = "Item code", .type = "C",
           .length = 20, .lookup = "Item"});
    // A second link to the third parties, separate from thirdPartyId, so the beneficiary can be
    // someone other than the customer named there.
    m.add({.name = "thirdPartyIdBeneficiary",
           .label = pick("Third party beneficiary", "Bénéficiaire bon d'achat", "Begunstigde van de aankoopbon"),
           .description = pick("Internal customer code of the purchase voucher beneficiary",
                               "Code client interne du bénéficiaire du bon d'achat",
                               "Internal customer code of the purchase voucher beneficiary"),
           .type = "C", .length = 10, .lookup = "ThirdParty"});
}

}  // namespace neska

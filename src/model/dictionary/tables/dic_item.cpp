/*
 * Describes the fields of an item, from its names and prices to purchasing, taxes, stock and
 * point-of-sale settings. The constructor attaches buildFields, which fills the map field by
 * field, taking the section names from the family and subFamily functions and the value maps of
 * coded fields from Maps. A repeatCountKey such as SIZE or ART_TARIF turns a field into one value
 * per size or per tariff, and a shared useKey ties several fields to one key. The hints state
 * formulas that link the prices, but nothing here computes them.
 */
#include "model/dictionary/tables/dic_item.h"

#include "model/om_api/item.h"
#include "model/services/maps.h"

namespace neska {

DicItem::DicItem()
    : DicTable(Item::recordSchema(), "the_item", "the_items", pick("Items", "Articles", "Artikelen"),
               TableGroup::item) {
    // buildFields is static and reads no member of the object, so its address is all that has to
    // be attached.
    attachFields(&DicItem::buildFields);
}

// Each of these functions keeps its text in a local static, which C++ creates once on the first
// call, even with several threads, and destroys at program exit. The returned reference therefore
// stays valid after the call, and the text is ready even for code that runs while other globals
// are still being set up.
const std::string& DicItem::familyStatus() { static const std::string s = "Status"; return s; }
const std::string& DicItem::familySale() { static const std::string s = "Sale"; return s; }
const std::string& DicItem::subFamilyBook() { static const std::string s = "Book"; return s; }
const std::string& DicItem::familySize() { static const std::string s = "Size"; return s; }
const std::string& DicItem::subFamilySalePrice() { static const std::string s = "Sale price"; return s; }
const std::string& DicItem::subFamilyTarif() { static const std::string s = "Tarif"; return s; }
const std::string& DicItem::subFamilyFinalPrice() { static const std::string s = "Final price"; return s; }
// Used under both Sale and Purchase, so a sub-section is identified only by the pair of family and
// subFamily.
const std::string& DicItem::subFamilyAccounting() { static const std::string s = "Accounting"; return s; }
const std::string& DicItem::familyPurchase() { static const std::string s = "Purchase"; return s; }
const std::string& DicItem::subFamilySupplier() { static const std::string s = "Supplier"; return s; }
const std::string& DicItem::subFamilyPrice() { static const std::string s = "Price"; return s; }
const std::string& DicItem::subFamilyOrder() { static const std::string s = "Order"; return s; }
const std::string& DicItem::familyIntrastat() { static const std::string s = "Intrastat"; return s; }
const std::string& DicItem::familyTax() { static const std::string s = "Tax"; return s; }
const std::string& DicItem::familyStock() { static const std::string s = "Stock"; return s; }
const std::string& DicItem::familyBatchAndSerial() { static const std::string s = "Batch and serial"; return s; }
const std::string& DicItem::familyCompoundItem() { static const std::string s = "Compound item"; return s; }
// This section and the one from familyPos are different: the loyalty fields sit here,
// barcodeSource and isNotInTotalQty in the other.
const std::string& DicItem::familyPointOfSale() { static const std::string s = "Point of sale"; return s; }
const std::string& DicItem::subFamilyFidelity() { static const std::string s = "Fidelity"; return s; }
const std::string& DicItem::familyPos() { static const std::string s = "Pos"; return s; }

// Labels, descriptions and the value maps of the coded fields are taken in the interface
// language of the first build; "Sale" is not contiguous, as the field order is fixed.
void DicItem::buildFields(DicFieldMap& m) {
    // The label is the same in every language, so it does not go through pick. Length 20 is
    // repeated by itemId in the document rows and stock positions, which have to grow along with
    // it.
    m.add({.name = "itemId", .label = "Code", .type = "C", .length = 20, .isKey = true, .order = 1});
    // An item has several names, counted by ART_LANG, where a document row has a single one of the
    // same length.
    m.add({.name = "names", .label = pick("Name", "Nom", "Naam"), .type = "C", .length = 30,
           .repeatCountKey = "ART_LANG", .legacyFieldName = "ART_NAME"});
    // ARTFAMILY in lookup and ART_FAMILY in useKey are two different strings; the underscore is
    // not a spelling variant.
    m.add({.name = "familyCode", .label = pick("Family", "Famille", "Familie"), .type = "C", .length = 20,
           .lookup = "ARTFAMILY", .useKey = "ART_FAMILY"});
    // The count key is the item's own ART_ANA and not the LINE_ANA of the document rows, so the
    // two lists need not be equally long.
    m.add({.name = "analyticsIds", .label = pick("Analytics", "Analytiques", "Analytische code"), .type = "C",
           .length = 10, .repeatCountKey = "ART_ANA", .legacyFieldName = "ART_ANA#", .lookup = "Analytics"});
    m.add({.name = "unit", .label = pick("Unit", "Unité", "Eenheid"), .type = "C", .length = 8,
           .legacyFieldName = "UNIT", .lookup = "UNIT", .useKey = "ART_UNIT"});
    m.add({.name = "comment", .label = pick("Comment", "Note", "Opmerking"), .type = "M", .length = 4,
           .useKey = "ART_MEMO"});
    m.add({.name = "isHidden", .label = pick("Hidden", "En sommeil", "Slapend"), .type = "L", .length = 1,
           .family = familyStatus()});
    m.add({.name = "isTemplate", .label = "Template", .type = "L", .length = 1, .family = familyStatus(),
           .useKey = "ART_TEMPLATE"});
    // A negative flag: false is the case where discounts are allowed. isNoGlobalDiscount is
    // separate and concerns only the global percentage, so an item can stay out of the global
    // discount and still have one of its own.
    m.add({.name = "isNoDiscount", .label = pick("No discount", "Hors remise", "Excl. korting"), .type = "L",
           .length = 1, .family = familyStatus(), .useKey = "ART_DISCEXCL"});
    m.add({.name = "isNoGlobalDiscount",
           .label = pick("Excluded from global %", "Article hors remise globale", "Artikel uit global korting"),
           .type = "L", .length = 1, .family = familyStatus(), .useKey = "ART_OUTGDISC"});
    // The outcome depends on two categories, the item's and the third party's, so one item can
    // lead to different accounts for two customers.
    m.add({.name = "bookingCategory",
           .label = pick("Booking category", "Catégorie comptable", "Boekhoudcategorie"),
           .description = "Crossed with the booking category of the third party, it gives the VAT code and the "
                          "account number",
           .type = "C", .length = 10, .lookup = "ARTACC", .family = familySale(), .subFamily = subFamilyBook()});
    // Refers to a SizeGrid record by its ID, as colorGridId does for colours, whereas colorList
    // holds its content in the item itself.
    m.add({.name = "sizeGridId", .label = pick("Grid of sizes", "Grille de tailles", "Matentabellen"), .type = "C",
           .length = 10, .lookup = "SizeGrid", .family = familySize()});
    m.add({.name = "colorGridId", .label = pick("Grid of colors", "Palette de couleur", "Kleurenpallet"), .type = "C",
           .length = 10, .lookup = "ColorGrid", .family = familySize()});
    m.add({.name = "colorList", .label = pick("Color list", "Liste des couleurs", "Kleurenlijst"), .type = "M",
           .length = 4, .family = familySize()});
    // salePrice, salePrices and tariffSalePrices share the key ART_SALE_PRICE, so whatever acts on
    // that key reaches all three.
    m.add({.name = "salePrice", .label = pick("Sale", "Vente", "Verkoop"),
           .description = pick("Sales price", "Prix de vente", "Sales price"), .type = "F", .length = 12, .decimals = 2,
           .legacyFieldName = "PRICE", .family = familySale(), .subFamily = subFamilySalePrice(),
           .useKey = "ART_SALE_PRICE"});
    // One sale price per size, so an item with three sizes has three prices here. The # in the
    // hint marks the place of the size number.
    m.add({.name = "salePrices", .label = pick("Sale", "Vente", "Verkoop"),
           .description = pick("Sales price of size  #", "Prix de vente de la taille #", "Verkoopprijs maat #"),
           .type = "F", .length = 12, .decimals = 2, .repeatCountKey = "SIZE", .legacyFieldName = "PRICE",
           .family = familySale(), .subFamily = subFamilySalePrice(), .useKey = "ART_SALE_PRICE"});
    // Meant for all sales of the item, unlike loyaltyDiscountPc, which belongs to the loyalty
    // program. A value of 10.00 on a price of 50.00 leaves 45.00.
    m.add({.name = "saleDiscountPc", .label = pick("Sale %", "% remise vente", "% korting bij verkoop"),
           .description = "Discount for all sale", .type = "F", .length = 5, .decimals = 2, .family = familySale(),
           .subFamily = subFamilySalePrice(), .useKey = "ART_SALEDISC"});
    // The quantity from which each tariff starts, boundary included, as the label says. With
    // starts of 1, 10 and 50, a sale of 9 is still in the first tariff and a sale of 10 is in the
    // second. The coefficients, sale prices, final prices and margins of the tariffs use the same
    // count key ART_TARIF, so the values at one index belong to one tariff.
    m.add({.name = "tariffQtys", .label = pick("Qty >=", "Qté >=", "Hvl >="),
           .description = pick("Start quantity of tariff #", "Tarif par quantité #", "Tarief per aantal #"),
           .type = "F", .length = 10, .decimals = 3, .repeatCountKey = "ART_TARIF", .legacyFieldName = "QTY",
           .family = familySale(), .subFamily = subFamilyTarif()});
    // By the French hint, the tariff price is the cost price times this coefficient: a cost of
    // 10.00 and a coefficient of 1.80 give 18.00 at the same index of tariffSalePrices. The key
    // ART_COEF is shared with salePriceCoef.
    m.add({.name = "tariffCoefs", .label = pick("Coef x", "Coef x", "Coëf x"),
           .description = pick("Coefficient of tariff #",
                               "Prix de vente = Prix de revient * CoefTarif",
                               "Coëfficiënt tarief #"),
           .type = "F", .length = 5, .decimals = 2, .repeatCountKey = "ART_TARIF", .legacyFieldName = "COEF",
           .family = familySale(), .subFamily = subFamilyTarif(), .useKey = "ART_COEF"});
    m.add({.name = "tariffSalePrices", .label = pick("Sale", "Vente", "Verkoop"),
           .description = pick("Sales price of tariff #", "Prix de vente du tarif #", "Verkoopprijs tarief #"),
           .type = "F", .length = 12, .decimals = 2, .repeatCountKey = "ART_TARIF", .legacyFieldName = "PRICE",
           .family = familySale(), .subFamily = subFamilyTarif(), .useKey = "ART_SALE_PRICE"});
    // The tariff price with all taxes included, next to tariffSalePrices: at 21 % VAT alone, 18.00
    // there goes with 21.78 here.
    m.add({.name = "tariffFinalPrices", .label = pick("Final", "Final", "Eindprijs"),
           .description = pick("Final price all taxes included of tariff #", "Prix final TVAC", "BTW Inc."),
           .type = "F", .length = 7, .decimals = 2, .repeatCountKey = "ART_TARIF", .legacyFieldName = "PRICE",
           .family = familySale(), .subFamily = subFamilyTarif(), .useKey = "ART_FINAL_PRICE"});
    // Leads from the sale price to the final price: 15.00 with a coefficient of 1.21 gives 18.15.
    // It has a key of its own, apart from the ART_COEF of the two other coefficients.
    m.add({.name = "finalPriceCoef", .label = pick("Coef x", "Coef x", "Coëf x"),
           .description = pick("Final price coefficient",
                               "Prix final = Prix de vente * CoefFinal",
                               "Coëfficiënt eindprijs"),
           .type = "F", .length = 5, .decimals = 2, .legacyFieldName = "COEF", .family = familySale(),
           .subFamily = subFamilyFinalPrice(), .useKey = "ART_COEFFINAL"});
    // The final price also exists per size in finalPrices and per tariff in tariffFinalPrices, all
    // under ART_FINAL_PRICE, so a change to one has to consider the other two.
    m.add({.name = "finalPrice", .label = pick("Final", "Final", "Eindprijs"),
           .description = pick("Final price all taxes included", "Prix de vente TTC", "Verkoopprijs BTW incl."),
           .type = "F", .length = 12, .decimals = 2, .legacyFieldName = "PRICE", .family = familySale(),
           .subFamily = subFamilyFinalPrice(), .useKey = "ART_FINAL_PRICE"});
    m.add({.name = "finalPrices", .label = pick("Final", "Final", "Eindprijs"),
           .description = pick("Final price all taxes included size #",
                               "Prix de vente TTC #",
                               "Verkoopprijs BTW incl. #"),
           .type = "F", .length = 12, .decimals = 2, .repeatCountKey = "SIZE", .legacyFieldName = "PRICE",
           .family = familySale(), .subFamily = subFamilyFinalPrice(), .useKey = "ART_FINAL_PRICE"});
    // Three VAT codes cover national, EU and international sales, and three accounts follow the
    // same split. The labels within each group of three are identical, so the user tells them
    // apart by the hint. Each VAT code shares its useKey with the account of the same region, here
    // with saleAccountNational.
    m.add({.name = "saleVatCodeNational", .label = pick("Sale VAT", "TVA vente", "BTW verkoop"),
           .description = pick("VAT code national sales", "Code TVA vente nationale", "BTW-code verkoop"), .type = "C",
           .length = 5, .lookup = "VAT", .family = familySale(), .subFamily = subFamilyAccounting(),
           .useKey = "ART_SALE_NATIONAL"});
    m.add({.name = "saleVatCodeCommunity", .label = pick("Sale VAT", "TVA vente", "BTW verkoop"),
           .description = pick("VAT code EU sale", "Code TVA vente UE", "BTW-code verkopen EU"), .type = "C",
           .length = 5, .lookup = "VAT", .family = familySale(), .subFamily = subFamilyAccounting(),
           .useKey = "ART_SALE_COMMUNITY"});
    m.add({.name = "saleVatCodeInternational",
           .label = pick("Sale VAT", "TVA vente", "BTW verkoop"),
           .description = pick("VAT code international sale",
                               "Code TVA vente internat.",
                               "BTW-code verkopen internat."),
           .type = "C", .length = 5, .lookup = "VAT", .family = familySale(), .subFamily = subFamilyAccounting(),
           .useKey = "ART_SALE_INTERNATIONAL"});
    // The account and the VAT code of a sale come from the same region: an EU sale goes with
    // saleAccountCommunity and saleVatCodeCommunity.
    m.add({.name = "saleAccountNational", .label = pick("Sale account", "Compte vente", "Rekening verkopen"),
           .description = pick("Account National sale", "Imputation vente national", "nationaal"), .type = "C",
           .length = 8, .lookup = "ACCOUNT", .family = familySale(), .subFamily = subFamilyAccounting(),
           .useKey = "ART_SALE_NATIONAL"});
    m.add({.name = "saleAccountCommunity", .label = pick("Sale account", "Compte vente", "Rekening verkopen"),
           .description = pick("Account EU sale", "Imputation vente UE", "EU"), .type = "C", .length = 8,
           .lookup = "ACCOUNT", .family = familySale(), .subFamily = subFamilyAccounting(),
           .useKey = "ART_SALE_COMMUNITY"});
    m.add({.name = "saleAccountInternational", .label = pick("Sale account", "Compte vente", "Rekening verkopen"),
           .description = pick("Account international sale", "Imputation vente internat.", "Internationaal"),
           .type = "C", .length = 8, .lookup = "ACCOUNT", .family = familySale(), .subFamily = subFamilyAccounting(),
           .useKey = "ART_SALE_INTERNATIONAL"});
    // The only field of the Sale family without a subFamily, so code that groups by sub-section
    // has to cope with one that is not set.
    m.add({.name = "saleQty", .label = pick("Sale quantity", "Quantité à la vente", "Aantal bij verkoop"), .type = "F",
           .length = 10, .decimals = 3, .legacyFieldName = "QTY", .family = familySale(), .useKey = "ART_SALEQTY"});
    m.add({.name = "supplierReference",
           .label = pick("Supplier reference", "Référence du fournisseur", "Referentie bij de leverancier"),
           .type = "C", .length = 20, .legacyFieldName = "CUSTREF", .family = familyPurchase(),
           .subFamily = subFamilySupplier(), .useKey = "ART_BUYARTID"});
    // supplierReference is the code the item has at this supplier, so a new supplier here makes
    // the old reference meaningless.
    m.add({.name = "supplierThirdPartyId", .label = pick("Supplier", "Fournisseur", "Leverancier"), .type = "C",
           .length = 10, .lookup = "ThirdParty", .family = familyPurchase(), .subFamily = subFamilySupplier(),
           .useKey = "ART_MAIN_SUP"});
    // Counted in whole days: goods ordered on the 1st with a term of 14 are due on the 15th.
    m.add({.name = "purchaseDelayInDay",
           .label = pick("Delivery term (# days)", "Délai de livraison (# jours)", "Levertermijn in dagen"),
           .type = "I", .length = 3, .family = familyPurchase(), .subFamily = subFamilySupplier(),
           .useKey = "ART_BUYDELAY"});
    // Sits with the purchase fields although its result is a sale price: a purchase price of 10.00
    // and a coefficient of 1.50 give a salePrice of 15.00. salePriceMarginPc expresses the same
    // relation in another way, so a change to a price, the coefficient or the margin makes the
    // others outdated until they are worked out again.
    m.add({.name = "salePriceCoef", .label = pick("Coef x", "Coef x", "Coëf x"),
           .description = pick("salePrice = purchasePrice * coefficient",
                               "Prix de vente = Prix de revient * Coef",
                               "salePrice = purchasePrice * coefficient"),
           .type = "F", .length = 5, .decimals = 2, .legacyFieldName = "COEF", .family = familyPurchase(),
           .subFamily = subFamilyPrice(), .useKey = "ART_COEF"});
    m.add({.name = "purchasePrice", .label = pick("Purchase price", "Prix d'achat", "Aankoopprijs"), .type = "F",
           .length = 12, .decimals = 2, .legacyFieldName = "PRICE", .family = familyPurchase(),
           .subFamily = subFamilyPrice(), .useKey = "ART_BUY_PRICE"});
    m.add({.name = "purchasePrices", .label = pick("Purchase", "Achat", "Aankoop"),
           .description = pick("Purchasing price of size #", "Prix d'achat de la taille #", "Aankoopprijs maat #"),
           .type = "F", .length = 12, .decimals = 2, .repeatCountKey = "SIZE", .legacyFieldName = "PRICE",
           .family = familyPurchase(), .subFamily = subFamilyPrice(), .useKey = "ART_BUY_PRICE"});
    // Taken off the purchase price: 200.00 with a value of 10.00 leaves 180.00.
    m.add({.name = "purchaseDiscountPc", .label = pick("Discount %", "% Remise", "% Korting"),
           .description = "% discount on the purchase price", .type = "F", .length = 5, .decimals = 2,
           .legacyFieldName = "DISCOUNT", .family = familyPurchase(), .subFamily = subFamilyPrice(),
           .useKey = "ART_DISCOUNT"});
    // For a supplier price that already contains VAT. A price of 121.00 with 21.00 here stands for
    // 100.00 net, found by dividing by 1.21; taking 21 % off would wrongly give 95.59.
    m.add({.name = "purchaseVatPc",
           .label = pick("Including VAT %", "% TVA inclus", "% BTW inclusieve"),
           .description = pick("% VAT of purchase price when it is a price supplier's Vat included",
                               "% tva du prix public en devise",
                               "% VAT of purchase price when it is a price supplier's Vat included"),
           .type = "F", .length = 5, .decimals = 2, .family = familyPurchase(), .subFamily = subFamilyPrice(),
           .useKey = "BUYPRICEVATI"});
    // Decides how the number in expenses is read, and both share the key ART_EXPENSES. With
    // expenses of 5 and a purchase price of 200.00, method 1 means 5.00 in the folder's currency,
    // method 2 means 10.00, and method 3 means 5.00 in the supplier's currency, which has to be
    // converted before it can be added to folder amounts.
    m.add({.name = "expensesMethod",
           .label = pick("Expenses method", "Type de frais", "Soort kosten"),
           .description = "1 = expense amount in the currency of the folder, 2 = % of the purchase price, 3 = expense "
                          "amount in the currency of the supplier",
           .type = "I", .length = 1, .map = Maps::expensesMethods(), .family = familyPurchase(),
           .subFamily = subFamilyPrice(), .useKey = "ART_EXPENSES"});
    // An amount or a percentage depending on expensesMethod, so this number says nothing without
    // that field, and changing the method changes what a stored value means.
    m.add({.name = "expenses", .label = pick("Expenses", "Frais", "Kosten"), .type = "F", .length = 12, .decimals = 2,
           .legacyFieldName = "PRICE", .family = familyPurchase(), .subFamily = subFamilyPrice(),
           .useKey = "ART_EXPENSES"});
    // Measured on the sale price and not on the cost: buying at 10.00 and selling at 15.00 gives
    // 5.00 / 15.00, or 33.33 %, although the coefficient is 1.50. With a sale price of zero the
    // division has no result.
    m.add({.name = "salePriceMarginPc", .label = pick("% margin", "% marge", "% marge"),
           .description = pick("on sales price", "% de marge sur le prix de vente", "% marge op de verkoopprijs"),
           .type = "F", .length = 7, .decimals = 2, .legacyFieldName = "MARGIN", .family = familyPurchase(),
           .subFamily = subFamilyPrice()});
    // The same margin for each tariff, to be read at the index of the tariff price it describes.
    // It is shown with the purchase prices, while the tariff prices themselves are under Sale.
    m.add({.name = "tariffSalePriceMarginPcs", .label = pick("% margin", "% marge", "% marge"),
           .description = pick("on sales price #", "% de marge sur le prix de vente #", "% marge op verkoopprijs #"),
           .type = "F", .length = 7, .decimals = 2, .repeatCountKey = "ART_TARIF", .legacyFieldName = "MARGIN",
           .family = familyPurchase(), .subFamily = subFamilyPrice()});
    // No hint lists the codes of this field, so the value map is what gives them a readable text.
    m.add({.name = "computeOrderMethod",
           .label = pick("Compute order method", "Mode de réapprovisionnement", "Herbestellingswijze"), .type = "I",
           .length = 1, .map = Maps::orderMethodsItem(), .family = familyPurchase(), .subFamily = subFamilyOrder()});
    // True while the computed quantities to order are current. The flag is local, so the server's
    // copy of an item does not tell whether they are.
    m.add({.name = "isOrderComputed",
           .label = pick("Compute of order up-to-date?", "Calcul commandes à jour", "Bestelling berekening OK"),
           .description = "Are the to order qty up-to-date?", .type = "L", .length = 1, .isLocal = true,
           .family = familyPurchase(), .subFamily = subFamilyOrder()});
    m.add({.name = "purchaseQty", .label = pick("Purchase quantity", "Quantité à l'achat", "Aantal bij aankoop"),
           .type = "F", .length = 10, .decimals = 3, .legacyFieldName = "QTY", .family = familyPurchase(),
           .subFamily = subFamilyOrder(), .useKey = "ART_BUYQTY"});
    // The purchase side mirrors the sale side: three VAT codes and three accounts, paired by
    // region through the useKey. A further region would need four entries, a VAT code and an
    // account for sales and the same for purchases.
    m.add({.name = "purchaseVatCodeNational", .label = pick("Purchase VAT", "TVA achat", "BTW aankoop"),
           .description = pick("VAT code national purchase", "Code TVA achat national", "nationaal"), .type = "C",
           .length = 5, .lookup = "VAT", .family = familyPurchase(), .subFamily = subFamilyAccounting(),
           .useKey = "ART_PURCHASE_NATIONAL"});
    m.add({.name = "purchaseVatCodeCommunity", .label = pick("Purchase VAT", "TVA achat", "BTW aankoop"),
           .description = pick("VAT code EU purchase", "Code TVA achat UE", "EU"), .type = "C", .length = 5,
           .lookup = "VAT", .family = familyPurchase(), .subFamily = subFamilyAccounting(),
           .useKey = "ART_PURCHASE_COMMUNITY"});
    m.add({.name = "purchaseVatCodeInternational", .label = pick("Purchase VAT", "TVA achat", "BTW aankoop"),
           .description = pick("VAT code international purchase", "Code TVA achat internat.", "internationaal"),
           .type = "C", .length = 5, .lookup = "VAT", .family = familyPurchase(), .subFamily = subFamilyAccounting(),
           .useKey = "ART_PURCHASE_INTERNATIONAL"});
    m.add({.name = "purchaseAccountNational", .label = pick("Purchase account", "Compte achat", "Rekening aankopen"),
           .description = pick("Account national purchase", "Imputation achat national", "nationaal"), .type = "C",
           .length = 8, .lookup = "ACCOUNT", .family = familyPurchase(), .subFamily = subFamilyAccounting(),
           .useKey = "ART_PURCHASE_NATIONAL"});
    m.add({.name = "purchaseAccountCommunity", .label = pick("Purchase account", "Compte achat", "Rekening aankopen"),
           .description = pick("Account EU purchase", "Imputation achat UE", "EU"), .type = "C", .length = 8,
           .lookup = "ACCOUNT", .family = familyPurchase(), .subFamily = subFamilyAccounting(),
           .useKey = "ART_PURCHASE_COMMUNITY"});
    m.add({.name = "purchaseAccountInternational",
           .label = pick("Purchase account", "Compte achat", "Rekening aankopen"),
           .description = pick("Account international purchase", "Imputation achat internat.", "internationa"),
           .type = "C", .length = 8, .lookup = "ACCOUNT", .family = familyPurchase(),
           .subFamily = subFamilyAccounting(), .useKey = "ART_PURCHASE_INTERNATIONAL"});
    m.add({.name = "intrastatCode", .label = pick("Commodity code", "Code marchandise", "Goederencode"), .type = "C",
           .length = 10, .lookup = "INTRASTAT", .family = familyIntrastat()});
    m.add({.name = "intrastatOriginCountryCode", .label = pick("Country of origin", "Pays d'origine", "Land oorsprong"),
           .type = "C", .length = 2, .lookup = "COUNTRY", .family = familyIntrastat()});
    m.add({.name = "intrastatWeightKg", .label = pick("Weight (kg)", "Poids (kg)", "Gewicht (kg)"), .type = "F",
           .length = 8, .decimals = 2, .legacyFieldName = "KG", .family = familyIntrastat()});
    // Each tax scheme has its own code field and its own lookup. The code fields all have length
    // 25, so the length does not show a code entered under the wrong scheme; only the lookup can.
    m.add({.name = "taxBebatCode", .label = pick("BEBAT code", "Code taxe BEBAT", "Code BEBAT taks"), .type = "C",
           .length = 25, .lookup = "T_BEBAT", .family = familyTax()});
    m.add({.name = "taxBebatQty", .label = pick("Number of cells", "Quantité de pile", "Aantal batterijen"),
           .type = "F", .length = 10, .decimals = 3, .legacyFieldName = "QTY", .family = familyTax()});
    // One decimal more than intrastatWeightKg, as a single cell weighs little: 0.023 kg keeps its
    // grams, where two decimals would leave 0.02.
    m.add({.name = "taxBebatWeight", .label = pick("Weight (kg)", "Poids de la pile (kg)", "Gewicht van de batterij"),
           .type = "F", .length = 10, .decimals = 3, .legacyFieldName = "PRICE", .family = familyTax()});
    m.add({.name = "taxRecupelCode", .label = pick("RECUPEL code", "Code taxe RECUPEL", "Code RECUPEL taks"),
           .type = "C", .length = 25, .lookup = "T_RECUPEL", .family = familyTax()});
    m.add({.name = "taxReprobelCode", .label = pick("REPROBEL code", "Code taxe REPROBEL", "Code REPROBEL taks"),
           .type = "C", .length = 25, .lookup = "T_REPROBEL", .family = familyTax()});
    m.add({.name = "taxAuvibelCode", .label = pick("AUVIBEL code", "Code taxe AUVIBEL", "Code AUVIBEL taks"),
           .type = "C", .length = 25, .lookup = "T_AUVIBEL", .family = familyTax()});
    // Decimal hours, not hours and minutes: a duration of 90 minutes is 1.50.
    m.add({.name = "taxAuvibelDuration",
           .label = pick("Duration (hours)", "Durée du support (heures)", "Lengte van de drager in uren"), .type = "F",
           .length = 8, .decimals = 2, .family = familyTax()});
    m.add({.name = "taxFostPlusCode", .label = pick("FOSTPLUS code", "Code taxe FOSTPLUS", "Takscode FOSTPLUS"),
           .type = "C", .length = 25, .lookup = "T_FOSTPLUS", .family = familyTax()});
    // Forms a range with maxStockQty: with a minimum of 5, a maximum of 20 and 3 pieces left, the
    // stock is below the minimum and 17 pieces bring it up to the maximum.
    m.add({.name = "minStockQty", .label = pick("Minimum stock", "Stock minimum", "Minimumvoorraad"), .type = "F",
           .length = 10, .decimals = 3, .legacyFieldName = "QTY", .family = familyStock(), .useKey = "ART_MINQTY"});
    m.add({.name = "maxStockQty", .label = pick("Maximum stock", "Stock maximum", "Maximumvoorraad"), .type = "F",
           .length = 10, .decimals = 3, .legacyFieldName = "QTY", .family = familyStock(), .useKey = "ART_MAXQTY"});
    // By the hint, method 2 means that no stock is managed, so the minimum and maximum above have
    // nothing to act on. Methods 3 and 4 are those for which the batch or serial number on rows
    // and stock positions matters.
    m.add({.name = "stockMethod",
           .label = pick("Stock management method", "Type de gestion des stocks", "Type voorraad"),
           .description = "1 = regular stock management, 2 = no stock management, 3 = batch, 4 = serial, 5 = big "
                          "series",
           .type = "I", .length = 1, .map = Maps::stockTypes(), .family = familyStock()});
    // The period over which the rotation is computed, not the rotation itself, although the French
    // and Dutch labels can be read that way.
    m.add({.name = "rotationDays", .label = pick("Number of days", "Rotation en jours", "Rotatie in dagen"),
           .description = "Number of days to compute the stock rotation", .type = "I", .length = 4,
           .family = familyStock(), .useKey = "ART_ROTATION"});
    // A number followed by Y, M or D, stored as text; length 5 leaves four digits for the number.
    // Convert it before comparing or sorting: as text, 30D comes after 2Y although it is far
    // shorter.
    m.add({.name = "warrantyDuration",
           .label = pick("Warranty duration", "Période de garantie (ex: 2Y)", "Garantieperiode (vb: 2Y)"),
           .description = pick("e.g.: 2Y, 6M, 30D",
                               "Période de garantie (ex: 2Y, 6M, 30D)",
                               "Garantieperiode (vb: 2Y, 6M, 30D)"),
           .type = "C", .length = 5, .family = familyBatchAndSerial(), .useKey = "ART_WARDELAY"});
    // isComponent and isCompound are independent flags, so an item can be both, such as a
    // subassembly that is made of parts and goes into a finished product.
    m.add({.name = "isComponent", .label = pick("Component", "Composant (matériaux)", "Onderdeel (materiaal)"),
           .description = "materials", .type = "L", .length = 1, .family = familyCompoundItem()});
    m.add({.name = "isCompound", .label = pick("Compound", "Composé (produit fini)", "Samengesteld (eindproduct)"),
           .description = "finished product", .type = "L", .length = 1, .family = familyCompoundItem()});
    m.add({.name = "productionCostPrice", .label = pick("Production cost", "Coût de production", "Productiekost"),
           .type = "F", .length = 7, .decimals = 2, .legacyFieldName = "PRICE", .family = familyCompoundItem()});
    // The hint lists 1, 2, 4 and 5 but no 3, so treat the codes as separate values and not as a
    // range to count through.
    m.add({.name = "compoundType", .label = pick("Compound type", "Type de composition", "Type samenstelling"),
           .description = "1=not compound, 2=production, 4=kit linked items, 5=kit commercial", .type = "I",
           .length = 1, .map = Maps::compoundTypes(), .family = familyCompoundItem()});
    // A negative flag: true takes the item out of the loyalty program, and false is the case in
    // which loyaltyDiscountPc has a meaning.
    m.add({.name = "isNotOnLoyaltyCard",
           .label = pick("Excluded from loyalty program",
                         "Exclu des cartes de fidélité",
                         "Uitgesloten van klantenkaart"),
           .type = "L", .length = 1, .family = familyPointOfSale(), .subFamily = subFamilyFidelity(),
           .useKey = "ART_FIDEL"});
    m.add({.name = "loyaltyDiscountPc", .label = pick("Loyalty discount %", "Remise fidélité %", "Klantenkaartkorting"),
           .type = "F", .length = 5, .decimals = 2, .legacyFieldName = "DISCOUNT", .family = familyPointOfSale(),
           .subFamily = subFamilyFidelity(), .useKey = "ART_FIDELDISC"});
    // Tells how the barcode is created and does not hold the barcode itself; the document rows
    // have their own barcode field.
    m.add({.name = "barcodeSource", .label = pick("Barcode source", "Création du code à barres", "Aanmaken barcode"),
           .description = "Creating barcode", .type = "I", .length = 1, .map = Maps::barcodeSources(),
           .family = familyPos()});
    // Meant for lines that are not goods to be counted, such as a delivery charge: 3 shirts and 1
    // charge give a total quantity of 3 instead of 4 when the charge has this flag.
    m.add({.name = "isNotInTotalQty",
           .label = pick("Not in total quantity", "Pas dans le total des qtés", "Niet in aantallen document"),
           .description = pick("Do not account this item in the document quantities",
                               "Ne pas comptabiliser cet article dans les quantités du document",
                               "Dit artikel niet verrekenen in de aantallen van het document"),
           .type = "L", .length = 1, .family = familyPos()});
}

}  // namespace neska

/*
 * Describes the fields of a document row, grouped in the form sections that the family functions
 * of the class name. The constructor attaches buildFields for the stored fields, and
 * appendComputedFields adds the looked-up and computed ones to the map. The entries are plain data
 * except qty, which carries a toText function that turns the record into text after checking that
 * it is a DocRow. Fields that hold several values, per size, discount or analytic code, are marked
 * by a repeatCountKey.
 */
#include "model/dictionary/tables/dic_doc_row.h"

#include <optional>
#include <string>
#include <string_view>

#include "model/dictionary/computed_fields.h"
#include "model/dictionary/dic_field.h"
#include "model/dictionary/string_from.h"
#include "model/om_api/doc_row.h"

namespace neska {

namespace {

// Narrows a general record to DocRow for the qty formatter. The pointer form of dynamic_cast
// yields null for another record type, so the caller gets a DicTypeError that names the class of
// the record instead of a bare std::bad_cast. The returned reference points at the caller's own
// record and is valid only as long as that record lives.
const DocRow& requireDocRow(const BaseConvert& record) {
    if (const auto* row = dynamic_cast<const DocRow*>(&record)) return *row;
    throw DicTypeError("qty: a record of " + record.schema().className + " is not a document row");
}

}  // namespace

DicDocRow::DicDocRow()
    : DicTable(DocRow::recordSchema(), "the_document row", "the_document rows",
               pick("Document rows", "Lignes des documents", "Regels documenten"), TableGroup::document) {
    attachFields(&DicDocRow::buildFields);
}

// Passes the same map on, so the computed values land beside the stored fields and both kinds
// share one set of names.
void DicDocRow::appendComputedFields(DicFieldMap& fields) const { appendDocRowComputedFields(fields); }

void DicDocRow::buildFields(DicFieldMap& m) {
    // The section names are fetched once here, and each field from barcode to compositionLevel
    // uses one of them. Mind option and options: they are two sections whose names differ by a
    // single letter.
    const std::string item = familyItem();
    const std::string option = familyOption();
    const std::string price = familyPrice();
    const std::string quantities = familyQuantities();
    const std::string options = familyOptions();
    const std::string order = familyOrder();
    const std::string warehouses = familyWarehouses();
    const std::string compound = familyCompoundItem();

    // docRowId2, docRowId3 and parentDocRowId hold values of this field and have the same length
    // of 10, so widening the ID means widening all four.
    m.add({.name = "docRowId", .label = "ID", .type = "C", .length = 10, .isKey = true, .order = 1});
    m.add({.name = "doc_id", .label = "Doc id", .type = "I", .length = 10, .isLocal = true});
    m.add({.name = "journalId", .label = pick("Journal", "Journal", "Dagboek"), .type = "C", .length = 8, .order = 2,
           .lookup = "Journal"});
    m.add({.name = "number", .label = pick("Number", "Numéro", "Nummer"), .type = "I", .length = 8, .order = 3,
           .lookup = "Doc"});
    m.add({.name = "rowOrder", .label = pick("Row order", "Numéro de ligne", "Regelnummer"), .type = "I", .length = 5,
           .order = 4});
    m.add({.name = "thirdPartyId", .label = pick("Third party ID", "Tiers", "Derden"),
           .description = "Company (customer/supplier)", .type = "C", .length = 10, .lookup = "ThirdParty"});
    // Copies of the document's own values, kept on the row for local queries.
    m.add({.name = "date", .label = pick("Date", "Date", "Datum"), .description = "It's the same as Doc.date",
           .type = "D", .length = 8, .isLocal = true});
    // Being a copy, it has to be refreshed when the type on the document changes, or local queries
    // on the rows keep finding the old one.
    m.add({.name = "journalType", .label = pick("Journal type", "Type journal", "Type dagboek"),
           .description = "It's the same as Doc.journalType", .type = "C", .length = 2, .isLocal = true});

    // Item
    m.add({.name = "barcode", .label = pick("Barcode", "Code à barres", "Barcode"), .type = "C", .length = 20,
           .legacyFieldName = "BARCODE", .family = item});
    // Length 15 matches the batch number of the stock positions, as 20 does for the item, 5 for
    // the colour and 2 for the warehouse. Unequal lengths would let a row hold a value that its
    // stock position cannot.
    m.add({.name = "batchSerialNumber", .label = pick("Batch/Serial ID", "N° de lot/série", "Serie-/lotnr."),
           .type = "C", .length = 15, .legacyFieldName = "LOTSER", .family = item});
    m.add({.name = "itemId", .label = pick("Item", "Article", "Artikel"), .type = "C", .length = 20, .order = 5,
           .lookup = "Item", .family = item});
    m.add({.name = "colorId", .label = pick("Color", "Couleur", "Kleur"), .type = "C", .length = 5,
           .legacyFieldName = "COLOR", .order = 6, .family = item});
    m.add({.name = "size", .label = pick("Size", "Taille", "Maat"), .type = "C", .length = 10,
           .legacyFieldName = "SIZE", .order = 7, .family = item});
    m.add({.name = "indexOfSize", .label = pick("Size index", "Index taille", "Index maat"), .type = "I", .length = 4,
           .family = item});
    // The row has an item name of its own, with the length of 30 that names has in the item
    // dictionary; a longer item name needs both changed.
    m.add({.name = "name", .label = pick("Item name", "Nom article", "Naam artikel"), .description = "Item name",
           .type = "C", .length = 30, .legacyFieldName = "ART_NAME", .family = item});
    m.add({.name = "comment", .label = pick("Comment", "Note", "Beschrijving"), .description = "Item description",
           .type = "M", .length = 4, .family = item});

    // Option
    m.add({.name = "printStyle", .label = pick("Print style", "Style d'impression", "Stijl"), .type = "C", .length = 3,
           .lookup = "STYLE", .family = option});
    m.add({.name = "purchaseVoucherId",
           .label = pick("Purchase voucher", "Bon d'achat", "Aankoopbon"),
           .description = pick("Internal Identification code  of a purchase voucher",
                               "Internal Identification code  of a purchase voucher",
                               "Interne referentie van een aankoopbon"),
           .type = "C", .length = 10, .lookup = "PurchaseVoucher", .family = option});

    // Price
    m.add({.name = "unitPrice", .label = pick("Unit price", "Prix unitaire", "Eenheidsprijs"), .type = "F",
           .length = 12, .decimals = 2, .legacyFieldName = "PRICE", .family = price});
    // One price per size. Label and legacy name are the same as for unitPrice, so only the field
    // name and the repeatCountKey tell the two apart.
    m.add({.name = "unitPrices", .label = pick("Unit price", "Prix unitaire", "Eenheidsprijs"), .type = "F",
           .length = 12, .decimals = 2, .repeatCountKey = "SIZE", .legacyFieldName = "PRICE", .family = price});
    m.add({.name = "discountPc", .label = "%", .description = pick("", "% remise", "% Korting"), .type = "F",
           .length = 5, .decimals = 2, .legacyFieldName = "DISCOUNT", .family = price});
    // DISCOUNT appears twice with two roles: as repeatCountKey it belongs to the number of
    // discounts on the row, while the legacy name is the one that the single discountPc has as
    // well.
    m.add({.name = "discountPcs", .label = "%", .description = pick("", "% remise", ""), .type = "F", .length = 5,
           .decimals = 2, .repeatCountKey = "DISCOUNT", .legacyFieldName = "DISCOUNT", .family = price});
    m.add({.name = "vatCode", .label = pick("Vat code", "TVA", "BTW"), .type = "C", .length = 5, .lookup = "VAT",
           .family = price});
    m.add({.name = "vatPc", .label = pick("Vat %", "% TVA", "% BTW"), .type = "F", .length = 5, .decimals = 2,
           .family = price});
    // Amount without VAT, which the French and Dutch labels say and the English one does not. A
    // row of 100.00 at 21 % VAT goes with 121.00 in amountVatIncluded.
    m.add({.name = "amount", .label = pick("Amount", "Montant HTVA", "Bedrag BTW excl."), .type = "F", .length = 17,
           .decimals = 2, .family = price});
    m.add({.name = "amountVatIncluded", .label = pick("Amount VAT incl", "Montant TVAC", "Bedrag BTW incl."),
           .type = "F", .length = 17, .decimals = 2, .family = price});
    m.add({.name = "costAmount", .label = pick("Cost amount", "Coût", "Aankoopwaarde"),
           .description = pick("Purchase value of item sold", "Valeur achat des marchandises vendues",
                               "Aankoopwaarde van de verkochte goederen"),
           .type = "F", .length = 12, .decimals = 2, .legacyFieldName = "PRICE", .family = price});

    // Quantities
    // Shown and printed with every decimal it holds (receipts, list cards, layouts).
    m.add({.name = "qty", .label = pick("Quantity", "Quantité", "Aantal"), .type = "F", .length = 10, .decimals = 3,
           .legacyFieldName = "QTY", .order = 8, .family = quantities,
           .toText = [](const BaseConvert& r, std::optional<int64_t>, std::string_view format) {
               // The optional number is left unnamed and ignored, so the text depends on qty and
               // the format alone. A record of another type throws before any text is made.
               return StringFrom::quantity(requireDocRow(r).qty, format);
           }});
    // The quantities per size use the legacy name QTYI where the single qty uses QTY. dlvs and dlv
    // are split in the same way.
    m.add({.name = "qtys", .label = pick("Qty", "Qté", "Aantal"),
           .description = pick("Quantity size #", "Quantity size #", "Aantal maat #"), .type = "F", .length = 10,
           .decimals = 3, .repeatCountKey = "SIZE", .legacyFieldName = "QTYI", .family = quantities});
    // The delivered part of the row, with the type and decimals of qty so that the two can be
    // subtracted: 5 ordered and 3 delivered leave 2 to deliver.
    m.add({.name = "dlv", .label = pick("Deliv", "Qté livrée", "Geleverd aantal"), .description = "Delivered quantity",
           .type = "F", .length = 10, .decimals = 3, .legacyFieldName = "QTY", .family = quantities});
    m.add({.name = "dlvs", .label = pick("Dlv", "Liv.", "Geleverd"),
           .description = pick("Delivered quantity #", "Delivered quantity #", "Geleverd aantal"), .type = "F",
           .length = 10, .decimals = 3, .repeatCountKey = "SIZE", .legacyFieldName = "QTYI", .family = quantities});
    m.add({.name = "qtyPack", .label = pick("Quantity pack", "Nombre de pack", "Verpakking"),
           .description = pick("Packaging", "Conditionnement", "Packaging"), .type = "F", .length = 10, .decimals = 3,
           .legacyFieldName = "QTY", .family = quantities});

    // Options
    m.add({.name = "unit", .label = pick("Unit", "Unité", "Eenheid"), .type = "C", .length = 8,
           .legacyFieldName = "UNIT", .lookup = "UNIT", .family = options});
    // The count key and the legacy name differ only by the final #. They are two separate strings,
    // so do not make them equal.
    m.add({.name = "analyticsIds", .label = pick("Analytics", "Analytiques", "Analytische"), .type = "C", .length = 10,
           .repeatCountKey = "LINE_ANA", .legacyFieldName = "LINE_ANA#", .lookup = "Analytics", .family = options});
    m.add({.name = "deliveryDate", .label = pick("Delivery date", "Date livraison", "Leveringsdatum"), .type = "D",
           .length = 8, .family = options});

    // Order
    m.add({.name = "updateType",
           .label = pick("Update type", "Type de mise à jour", "Type wijziging"),
           .description = "Allows to optimize the update of SQL DB (0=regular, 1=docdet.dlv only, 2=docpay only, "
                          "3=dochead only)",
           .type = "I", .length = 2, .isLocal = true, .family = order});
    // A row can hold two links at once, this one to its order row and docRowId3 to a supplier
    // order row, so setting or clearing one must leave the other alone.
    m.add({.name = "docRowId2",
           .label = pick("Linked order row", "Ligne liée", "Gekoppelde lijn"),
           .description = pick("To link the delivery row to the order row", "BCC->OFF, NEC->BCC, BLF->BCF",
                               "To link the delivery row to the order row"),
           .type = "C", .length = 10, .lookup = "DocRow", .family = order});
    m.add({.name = "docRowId3",
           .label = pick("Linked supplier order row", "Ligne fournisseur liée", "Gekoppelde leverancier lijn"),
           .description = pick("Used in back (order) to back (order)", "BCC->BCF, NEC->BLF, FAC->BLF",
                               "Used in back (order) to back (order)"),
           .type = "C", .length = 10, .lookup = "DocRow", .family = order});
    // Blank is a state of its own, a row not yet delivered, so an empty value must not be taken
    // for a missing one.
    m.add({.name = "status", .label = pick("Status", "Statut", "Statuut"),
           .description = "Blank = it's a row not yet delivered, 'V' = it's delivered, '>' = reported on another "
                          "order, 'X' = closed manually",
           .type = "C", .length = 1, .family = order});

    // Warehouses
    m.add({.name = "warehouseCode", .label = pick("Warehouse", "Dépôt", "Magazijn"), .type = "C", .length = 2,
           .lookup = "STOCK", .family = warehouses});
    m.add({.name = "archivedWarehouseCode",
           .label = pick("Archived warehouse", "Dépôt archivé", "Gearchiveerde magazijn"), .type = "C", .length = 2,
           .lookup = "STOCK", .family = warehouses});
    // Destination of a stock transfer. It is local, unlike warehouseCode, so the destination does
    // not travel with the row.
    m.add({.name = "warehouseCodeTo",
           .label = pick("Warehouse to transfer to", "Dépôt destination", "Bestemmingmagazijn"), .type = "C",
           .length = 2, .isLocal = true, .lookup = "STOCK", .family = warehouses});

    // Compound item
    m.add({.name = "parentDocRowId", .label = pick("Parent row ID", "Ligne parent", "Ouders regel"), .type = "C",
           .length = 10, .family = compound});
    // Depth of the row inside a compound item, while parentDocRowId names the row above it. Moving
    // a row under another parent can therefore require a new level too.
    m.add({.name = "compositionLevel", .label = pick("Level", "Niveau", "Niveau"), .type = "I", .length = 1,
           .family = compound});
    // Whether the stock counts the stored row: kept by the row saves, never sent.
    m.add({.name = "isStockApplied", .label = pick("Stock applied", "Stock appliqué", "Voorraad verwerkt"),
           .type = "L", .length = 1, .isLocal = true});
    // Rows that the document's delete took away come back with its restore; never sent.
    m.add({.name = "isDeletedWithDoc", .label = pick("Deleted with document", "Supprimée avec le document",
                                                    "Verwijderd met document"),
           .type = "L", .length = 1, .isLocal = true});
}

}  // namespace neska

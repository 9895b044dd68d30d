/*
 * Describes the fields of a document payment line: labels, types, lengths, lookups and hints. The
 * constructor passes the record schema, the names and the table group to DicTable and then
 * attaches buildFields, which adds one entry per field to the map it is given. The three texts in
 * each pick call stand in the order English, French, Dutch.
 */
#include "model/dictionary/tables/dic_doc_payment.h"

#include "model/om_api/doc_payment.h"

namespace neska {

DicDocPayment::DicDocPayment()
    : DicTable(DocPayment::recordSchema(), "the_document payment", "the_document payments",
               pick("Document payments (POS)", "Paiements des documents", "Betaling documenten"),
               TableGroup::document) {
    // Only the address of the function is passed, which works because buildFields is static and
    // needs no object.
    attachFields(&DicDocPayment::buildFields);
}

// Mind the server names that do not follow the field names: comment travels as "note",
// reference as "comment", paymentModeCode as "type" and description as "lib".
void DicDocPayment::buildFields(DicFieldMap& m) {
    // The designators have to follow the member order of the field struct, as C++20 demands;
    // members left out take their defaults.
    m.add({.name = "docPaymentId", .label = "ID", .type = "C", .length = 10, .isKey = true, .order = 1});
    // Local link to the document, kept out of what is sent; journalId and number name the document
    // without it.
    m.add({.name = "doc_id", .label = "Doc id", .type = "I", .length = 10, .isLocal = true});
    m.add({.name = "journalId", .label = pick("Journal", "Journal", "Dagboek"), .type = "C", .length = 8, .order = 2,
           .lookup = "Journal"});
    m.add({.name = "number", .label = pick("Number", "Numéro", "Nummer"), .type = "I", .length = 8, .order = 3,
           .lookup = "Doc"});
    // journalId2 and number2 repeat the journalId and number pair for a linked document, with the
    // same lengths and lookups, so a change to one pair belongs in the other too.
    m.add({.name = "journalId2", .label = pick("Linked journal", "Journal lié", "Gekoppelde dagboek"), .type = "C",
           .length = 8, .lookup = "Journal"});
    m.add({.name = "number2", .label = pick("Linked number", "Numéro lié", "Gekoppelde nummer"), .type = "I",
           .length = 8, .lookup = "Doc"});
    // The codes reach the user through the hint alone: no value map here.
    m.add({.name = "operationPos", .label = pick("POS operation", "Opération POS", "POS operatie"),
           .description = "FC=Open cashdraw,DD=Expense,RD=Recipe,TB=Transf.bank,PC=Pay.cust,PF=Pay.sup,AC=deposit",
           .type = "C", .length = 2, .order = 4});
    m.add({.name = "paymentModeCode", .label = pick("Payment mode", "Mode de paiement", "Betaalwijze"), .type = "C",
           .length = 5, .order = 5, .lookup = "PAYMODE"});
    m.add({.name = "paymentId", .label = pick("Payment ID", "ID", "ID"), .type = "C", .length = 16,
           .lookup = "Payment"});
    m.add({.name = "amount", .label = pick("Paid amount", "Montant payé", "Betaald bedrag"), .type = "F", .length = 10,
           .decimals = 2, .order = 6});
    m.add({.name = "discount", .label = pick("Discounted amount", "Montant remise", "Korting"), .type = "F",
           .length = 17, .decimals = 2});
    m.add({.name = "comment", .label = pick("Comment", "Note", "Notitie"), .type = "C", .length = 120});
    m.add({.name = "account", .label = pick("General account", "Compte général", "Algemeene rekening"), .type = "C",
           .length = 12});
    m.add({.name = "description", .label = pick("Description", "Description", "Omschrijving"),
           .description = "Name of the third party or the general account", .type = "C", .length = 40});
    m.add({.name = "currencyCode", .label = pick("Currency", "Devise", "Valuta"), .type = "C", .length = 5,
           .lookup = "CURRENCY"});
    // A rate has nine decimals because small rates need them: 0.007692308 would shrink to 0.01
    // with the two decimals of an amount.
    m.add({.name = "currencyRate", .label = pick("Currency rate", "Taux devise", "Wisselkoers"), .type = "F",
           .length = 16, .decimals = 9});
    m.add({.name = "currencyAmount", .label = pick("Currency amount", "Montant devise", "Bedrag valuta"), .type = "F",
           .length = 12, .decimals = 2});
    m.add({.name = "reference", .label = pick("Reference", "Note", "Commentaar"),
           .description = "Reference for payment (Nr of cheque, ...)", .type = "C", .length = 35});
    // Lines that the document's delete took away come back with its restore; never sent.
    m.add({.name = "isDeletedWithDoc", .label = pick("Deleted with document", "Supprimé avec le document",
                                                    "Verwijderd met document"),
           .type = "L", .length = 1, .isLocal = true});
}

}  // namespace neska

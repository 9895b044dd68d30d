/*
 * Builds the dictionary entry of the back-office payments: the constructor passes the schema,
 * texts and group to the base class, then attaches the static builder that adds the field
 * descriptions.
 */
#include "model/dictionary/tables/dic_payment.h"

#include "model/om_api/payment.h"

namespace neska {

DicPayment::DicPayment()
    : DicTable(Payment::recordSchema(), "the_payment", "the_payments",
               pick("Payments (back-office)", "Paiements (back-office)", "Betalingen (back-office)"),
               TableGroup::document) {
    attachFields(&DicPayment::buildFields);
}

void DicPayment::buildFields(DicFieldMap& m) {
    m.add({.name = "paymentId",
           .label = pick("Reference (bank statement Nr)", "Référence (numéro d'extrait)",
                         "Referentie (afschriftnummer)"),
           .type = "C", .length = 16, .order = 1});
    m.add({.name = "date", .label = pick("date", "Date", "Datum"), .type = "D", .length = 8, .order = 2});
    m.add({.name = "paymentModeCode", .label = pick("Payment mode", "Mode de paiement", "Betaalwijze"), .type = "C",
           .length = 5, .order = 3, .lookup = "PAYMODE"});
    // Length 10 against 12 for the amount of a loyalty line, both with two decimals, so the widest
    // amounts there do not fit here.
    m.add({.name = "amount", .label = pick("Amount", "Montant", "Bedrag"), .type = "F", .length = 10, .decimals = 2,
           .order = 4});
    m.add({.name = "comment", .label = pick("Comment", "Note", "Opmerking"), .type = "C", .length = 40});
}

}  // namespace neska

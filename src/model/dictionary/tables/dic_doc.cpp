#include "model/dictionary/tables/dic_doc.h"

#include "model/dictionary/computed_fields.h"
#include "model/om_api/doc.h"
#include "model/services/maps.h"

namespace neska {

DicDoc::DicDoc()
    : DicTable(Doc::recordSchema(), "the_document", "the_documents", pick("Documents", "Documents", "Documenten"),
               TableGroup::document) {
    attachFields(&DicDoc::buildFields);
}

void DicDoc::appendComputedFields(DicFieldMap& fields) const { appendDocComputedFields(fields); }

void DicDoc::buildFields(DicFieldMap& m) {
    const std::string key = familyKey();
    const std::string header = familyHeader();
    const std::string status = familyStatus();
    const std::string thirdParty = familyThirdParty();
    const std::string delivery = familyDelivery();
    const std::string total = familyTotal();
    const std::string local = familyLocal();
    const std::string misc = familyMiscellaneous();

    m.add({.name = "docId", .label = "ID", .type = "C", .length = 10, .isKey = true, .order = 1});
    m.add({.name = "journalId", .label = pick("Journal", "Journal", "Dagboek"), .type = "C", .length = 8, .order = 2,
           .lookup = "Journal", .family = key});
    m.add({.name = "number", .label = pick("Number", "Numéro", "Nummer"), .type = "I", .length = 8, .order = 3,
           .family = key});

    // Header
    // The journal types depend on the folder kind and its options when the map is built.
    m.add({.name = "journalType", .label = pick("Journal type", "Type journal", "Type dagboek"),
           .description = "CP=customer price offer, CO=order, CD=delivery, CI=invoice, CN=credit note, Sx for "
                          "supplier, ...)",
           .type = "C", .length = 2, .order = 4, .map = Maps::journalTypes(), .family = header});
    m.add({.name = "date", .label = pick("Date", "Date", "Datum"), .type = "D", .length = 8, .order = 5,
           .family = header});
    m.add({.name = "currencyCode", .label = pick("Currency", "Devise", "Valuta"), .type = "C", .length = 3,
           .lookup = "CURRENCY", .family = header});
    m.add({.name = "currencyRate", .label = pick("Currency rate", "Cours devise", "Wisselkoers"), .type = "F",
           .length = 16, .decimals = 9, .family = header});
    m.add({.name = "agentCode", .label = pick("Agent", "Agent", "Vertegenw."), .type = "C", .length = 6,
           .lookup = "AGENT", .family = header});
    m.add({.name = "analyticsIds", .label = pick("Analytics", "Analytiques", "Analytische"), .type = "C", .length = 10,
           .repeatCountKey = "DOC_ANA", .legacyFieldName = "DOC_ANA#", .lookup = "Analytics", .family = header});
    m.add({.name = "comment", .label = pick("Comment", "Note", "Notitie"), .type = "M", .length = 4, .family = header});
    m.add({.name = "yourReference", .label = pick("Reference", "Référence tiers", "Referentie derden"), .type = "C",
           .length = 20, .legacyFieldName = "YOURREF", .family = header});
    m.add({.name = "timeCreation", .label = pick("Creation time", "Date création", "Aanmaakdatum"), .type = "T",
           .length = 8, .family = header});
    m.add({.name = "globalDiscountPc", .label = pick("Global discount %", "% remise globale", "% globale korting"),
           .type = "F", .length = 5, .decimals = 2, .legacyFieldName = "DISCOUNT", .family = header});
    m.add({.name = "paymentTerm", .label = pick("Payment term", "Délai de paiement", "Betaaltermijn"),
           .description = "30, 30E, 30E15, ...", .type = "C", .length = 6, .lookup = "PAYDELAY", .family = header,
           .subFamily = subFamilyPayment()});
    m.add({.name = "dueDate", .label = pick("Due date", "Date d'échéance", "Vervaldatum"), .type = "D", .length = 8,
           .family = header, .subFamily = subFamilyPayment()});
    m.add({.name = "subscriptionFrequency",
           .label = pick("Subscription frequency", "Fréquence abonnement", "Frequentie"),
           .description = pick("Frequency 0=-, 1=day, 2=week., 3=month, 4=year",
                               "Fréquence 0=-, 1=jour, 2=sem., 3=mois, 4=an",
                               "Frequentie 0=-, 1=dag, 2=week., 3=maand, 4=jaar"),
           .type = "I", .length = 1, .family = header, .subFamily = subFamilySubscription()});
    m.add({.name = "subscriptionCount",
           .label = pick("Subscription occurrence", "Occurence abonnement", "Aantal maal de frequentie"),
           .description = pick("Number times subscription frequency. Example 3 -> every 3 month.",
                               "Nombre de fois la fréquence de l'abonnement (2 => tous les 2 sem)",
                               "Aantal maal de frequentie van het abonnement"),
           .type = "I", .length = 3, .family = header, .subFamily = subFamilySubscription()});
    // Its French description is the English one.
    const char* subIndex = "In the subscription journal = initial index, in the generated document = index of the day";
    m.add({.name = "subscriptionInitialIndex",
           .label = pick("Subscription index", "Index initial abonnement", "Initieel index abonnement"),
           .description = pick(subIndex, subIndex, "Index van het abonnement (initieel of van dagboek)"), .type = "F",
           .length = 8, .decimals = 2, .legacyFieldName = "SUBINDEX", .family = header,
           .subFamily = subFamilySubscription()});

    // Status
    m.add({.name = "status", .label = pick("Status", "Statut", "Statuut"),
           .description = "GE=generated, OP=open, TI=to invoice, IN=invoiced", .type = "C", .length = 2,
           .lookup = "Status", .family = status});
    m.add({.name = "emailDate", .label = pick("Email sending date", "Date envoi email", "E-mail verzenddatum"),
           .description = pick("", "Date d'envoi par email", ""), .type = "T", .length = 8, .family = status});
    m.add({.name = "emailAddress", .label = pick("Email sending address", "Adresse email", "E-mail adres"), .type = "C",
           .length = 65, .family = status});
    m.add({.name = "isClosed", .label = pick("Closed", "Clôturé", "Afgesloten"),
           .description = "0=open, 1=closed: Order delivered, delivery invoiced, invoice booked.", .type = "I",
           .length = 1, .family = status});
    // The Peppol sending state and the batch selection stay on the device.
    m.add({.name = "isToSendToPeppol",
           .label = pick("To send to Peppol", "A envoyer à Peppol", "Te sturen naar Peppol"), .type = "L", .length = 1,
           .isLocal = true, .family = status});
    m.add({.name = "dateSentToPeppol",
           .label =
               pick("Last date sent to Peppol", "Dernière date d'envoi à Peppol", "Laatste verzending naar Peppol"),
           .type = "T", .length = 8, .isLocal = true, .family = status});
    m.add({.name = "isSelected",
           .label = pick("Selected for batch processing", "Sélectionné pour traitement",
                         "Geselecteerd voor batchverwerk"),
           .type = "L", .length = 1, .isLocal = true, .family = status});
    // Both statuses hold the position of the status code in their map, not the code.
    m.add({.name = "peppolTechnicalStatus", .label = pick("Technical status", "Statut technique", "Technische status"),
           .type = "I", .length = 2, .isLocal = true, .map = Maps::zaviviOutboundDocumentTechnicalStatus(),
           .family = status});
    m.add({.name = "peppolBusinessStatus", .label = pick("Business status", "Statut commercial", "Commerciële status"),
           .type = "I", .length = 2, .isLocal = true, .map = Maps::zaviviOutboundDocumentBusinessStatus(),
           .family = status});

    // Third party
    m.add({.name = "thirdPartyId", .label = pick("Company ID", "ID société", "ID bedrijf"), .type = "C", .length = 10,
           .lookup = "ThirdParty", .family = thirdParty});
    m.add({.name = "thirdPartyCode", .label = pick("Company Code", "Code société", "Code bedrijf"), .type = "C",
           .length = 10, .order = 6, .lookup = "ThirdParty", .family = thirdParty});
    m.add({.name = "thirdPartyName", .label = pick("Company name", "Nom société", "Naam bedrijf"), .type = "C",
           .length = 40, .legacyFieldName = "CUST_NAME", .family = thirdParty});
    m.add({.name = "linkedThirdPartyId", .label = pick("Linked third party", "Tiers lié", "Gekoppelde derden"),
           .type = "C", .length = 10, .lookup = "ThirdParty", .family = thirdParty});
    m.add({.name = "deliveryContactId",
           .label = pick("Contact delivery address", "ID contact/adresse livraison", "ID persoon/adres levering"),
           .description = "Code for delivery address / person", .type = "C", .length = 10, .lookup = "Contact",
           .family = thirdParty});
    m.add({.name = "invoiceContactId",
           .label = pick("Contact invoice address", "ID contact/adresse facturation", "ID persoon/adres facturatie"),
           .description = "Code for invoicing address", .type = "C", .length = 10, .family = thirdParty});

    // Delivery
    m.add({.name = "deliveryDateFrom",
           .label = pick("Delivery date from", "Date de livraison de", "Datum levering van"), .type = "D", .length = 8,
           .family = delivery});
    m.add({.name = "deliveryDateTo", .label = pick("Delivery date to", "Date de livraison à", "Datum levering tot"),
           .type = "D", .length = 8, .family = delivery});
    m.add({.name = "deliveryModeCode", .label = pick("Delivery mode", "Mode de livraison", "Leverwijze"), .type = "C",
           .length = 4, .lookup = "DLVMODE", .family = delivery});

    // Totals: the four VAT lists run in parallel, one position per VAT code of the document.
    const std::string vat = subFamilyVat();
    m.add({.name = "totalBaseAmounts", .label = pick("Base amount", "Montant base", "Belastbaar"), .type = "F",
           .length = 12, .decimals = 2, .repeatCountKey = "VAT", .family = total, .subFamily = vat});
    m.add({.name = "totalVatCodes", .label = pick("VAT", "Code TVA", "BTW code"), .type = "C", .length = 5,
           .repeatCountKey = "VAT", .lookup = "VAT", .family = total, .subFamily = vat});
    m.add({.name = "totalVatPcs", .label = pick("VAT %", "% TVA", "% BTW"), .type = "F", .length = 5, .decimals = 2,
           .repeatCountKey = "VAT", .family = total, .subFamily = vat});
    m.add({.name = "totalVatAmounts", .label = pick("VAT amount", "Montant TVA", "Bedrag BTW"), .type = "F",
           .length = 12, .decimals = 2, .repeatCountKey = "VAT", .family = total, .subFamily = vat});
    m.add({.name = "amountToPay", .label = pick("To pay", "A payer", "Te betalen"), .type = "F", .length = 12,
           .decimals = 2, .order = 7, .family = total, .subFamily = subFamilyTotal()});
    m.add({.name = "amountPaid", .label = pick("Paid", "Payé", "Betaald"), .type = "F", .length = 12, .decimals = 2,
           .family = total, .subFamily = subFamilyTotal()});
    m.add({.name = "amountUnpaidDiscounted", .label = pick("Unpaid discounted amount", "Escompte", "Betal.Kort."),
           .type = "F", .length = 17, .decimals = 2, .family = total, .subFamily = subFamilyTotal()});
    m.add({.name = "depositBalance",
           .label = pick("Deposit balance", "Montant de l'acompte", "Bedrag van het voorschot"), .type = "F",
           .length = 17, .decimals = 2, .family = total, .subFamily = subFamilyDeposit()});
    m.add({.name = "depositTotal",
           .label = pick("Deposit total", "Total des acomptes reçus", "Tot. ontvangen voorschotten"), .type = "F",
           .length = 12, .decimals = 2, .legacyFieldName = "PRICE", .family = total, .subFamily = subFamilyDeposit()});
    m.add({.name = "depositDeliverysJson", .label = pick("Deposit note", "Note acomptes", "Notitie voorschoten"),
           .description = "List of deliveries with the corresponding deposit amount", .type = "M", .length = 4,
           .family = total, .subFamily = subFamilyDeposit()});

    // Local editing state
    m.add({.name = "isNew", .label = pick("Document never finished", "Nouveau document", "Nieuw document"),
           .description = "The document is new (never saved-terminated)", .type = "L", .length = 1, .isLocal = true,
           .family = local});
    m.add({.name = "isEditing",
           .label = pick("User is editing", "Document en cours d'édition", "Document wordt bewerkt"),
           .description = "The user is editing the document (could be new or not)", .type = "L", .length = 1,
           .isLocal = true, .family = local});
    // Local, yet sent to the server (never read back).
    m.add({.name = "updateType",
           .label = pick("Update type", "Type de mise à jour dans l'API", "Type wijziging in API"),
           .description = "Allows to optimize the update of SQL DB (0=regular, 1=docdet.dlv only, 2=docpay only, "
                          "3=dochead only)",
           .type = "I", .length = 2, .isLocal = true, .family = local});

    // Miscellaneous
    m.add({.name = "bookingNumber",
           .label = pick("Booking Number", "N° laison à la comptabilité", "Nr. boekhoudkoppeling"),
           .description = "0 = not yet booked", .type = "I", .length = 5, .family = misc});
    m.add({.name = "posOperation", .label = pick("POS operation", "Opération POS", "POS operatie"),
           .description = "FC=Open cashdraw,DD=Expense,RD=Recipe,TB=Transf.bank,PC=Pay.cust,PF=Pay.sup,AC=deposit",
           .type = "C", .length = 2, .map = Maps::posOperations(), .family = misc});
    m.add({.name = "structuredCommunication",
           .label = pick("Structured communication", "Communication structurée", "Gestructureerde mededeling"),
           .type = "C", .length = 20, .family = misc});
    m.add({.name = "actionFolderId", .label = pick("Action folder", "Dossier CRM", "CRM dossier"),
           .description = "CRM folder", .type = "C", .length = 10, .family = misc, .subFamily = subFamilyCrm()});
    m.add({.name = "journalId2", .label = pick("Linked journal", "Journal lié", "Brondagboek"),
           .description = pick("", "OFF->BCC, BCF->BCC, NEC->FAC, FAC->NC", ""), .type = "C", .length = 8,
           .lookup = "Journal", .family = misc, .subFamily = subFamilyLinkedDocument()});
    m.add({.name = "number2", .label = pick("Linked number", "Numéro lié", "Bronnummer"), .type = "I", .length = 8,
           .lookup = "Doc", .family = misc, .subFamily = subFamilyLinkedDocument()});
    m.add({.name = "reminderNote",
           .label = pick("Reminder note", "Note rappels de paiements", "Notitie op aanmaningen"), .type = "M",
           .length = 4, .family = misc, .subFamily = subFamilyReminder()});
    m.add({.name = "reminderLevel",
           .label = pick("Reminder level", "Dernier niveau de rappel", "Laatste aanmaningsniveau"), .type = "I",
           .length = 1, .family = misc, .subFamily = subFamilyReminder()});

    m.add({.name = "purchaseVoucherId", .label = pick("Purchase voucher", "Bon d'achat", "Aankoopbon"),
           .description = "Link to the generated purchase voucher", .type = "C", .length = 10,
           .lookup = "PurchaseVoucher", .family = familyPos()});
    m.add({.name = "journalId3",
           .label = pick("Subscription journal", "Journal abonnement lié", "Abonnement brondagboek"),
           .description = "Linked subscription journal", .type = "C", .length = 8, .lookup = "Journal",
           .family = familyLinked()});
    m.add({.name = "number3", .label = pick("Subscription number", "Numéro abonnement lié", "Abonnement bronnummer"),
           .description = "Linked subscription number", .type = "I", .length = 8, .lookup = "Doc",
           .family = familyLinked()});
    m.add({.name = "earlyPaymentDiscountPc",
           .label = pick("Early payment discount %", "% escompte", "% Betalingskorting"), .type = "F", .length = 4,
           .decimals = 1, .legacyFieldName = "PAYDISC", .family = familyPayment(), .subFamily = subFamilyPaydisc()});
    m.add({.name = "earlyPaymentDiscountAmount",
           .label = pick("Early payment discount amount", "Montant escompte", "Totale betalingskorting"), .type = "F",
           .length = 17, .decimals = 2, .family = familyPayment(), .subFamily = subFamilyPaydisc()});
}

}  // namespace neska

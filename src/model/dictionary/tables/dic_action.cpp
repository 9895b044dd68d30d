/*
 * Describes the table of actions on the record schema of Action. The constructor gives the base
 * class the titles and the static function buildFields, which adds the fields to the map it
 * receives. Each field carries its type, length and labels, and where needed a lookup to another
 * table or a map of coded values. Fields that belong together share a family and often a
 * sub-family, whose texts are fetched once before the group and reused, so that the group stays
 * under exactly one heading.
 */
#include "model/dictionary/tables/dic_action.h"

#include "model/om_api/action.h"
#include "model/services/maps.h"

namespace neska {

DicAction::DicAction()
    : DicTable(Action::recordSchema(), "the_action", "the_actions", pick("Actions", "Actions", "Acties"),
               TableGroup::crm) {
    attachFields(&DicAction::buildFields);
}

void DicAction::buildFields(DicFieldMap& m) {
    // The only key field of the table. With actionTypeId and subject it is also one of the three
    // fields that have an order number; a new one must fit into that sequence.
    m.add({.name = "actionId", .label = pick("ID", "ID", "ID"), .type = "C", .length = 10, .isKey = true, .order = 1});
    m.add({.name = "actionTypeId", .label = pick("Type", "Type", "Type"), .type = "C", .length = 20, .order = 2,
           .lookup = "ActionType"});

    // The third party and its contact share this family and have no sub-family.
    const std::string thirdParty = familyThirdParty();
    m.add({.name = "thirdPartyId", .label = pick("Third party", "Tiers", "Derden"), .type = "C", .length = 10,
           .lookup = "ThirdParty", .family = thirdParty});
    m.add({.name = "contactId", .label = pick("Contact person", "Contact (personne)", "Contact (persoon)"),
           .description = pick("", "", "Interne referentie van de 'kind'-tabel"), .type = "C", .length = 10,
           .lookup = "Contact", .family = thirdParty});

    // This family runs on to linkedActionId, divided by sub-family into description,
    // classification, quotation, linked action and closing.
    const std::string action = familyAction();
    const std::string description = subFamilyDescription();
    // The legacy name is given beside the field name, so renaming one does not change the other.
    m.add({.name = "subject", .label = pick("Subject", "Sujet", "Onderwerp"), .type = "C", .length = 120,
           .legacyFieldName = "SUBJECT", .order = 3, .family = action, .subFamily = description});
    m.add({.name = "body", .label = pick("Body", "Corps", "Body"), .type = "M", .length = 4, .family = action,
           .subFamily = description});
    m.add({.name = "bodyInRawText", .label = pick("Body in raw text", "Corps en texte brut", "Body in brute tekst"),
           .type = "M", .length = 4, .family = action, .subFamily = description});
    m.add({.name = "location", .label = pick("Location", "Localisation", "Locatie"), .type = "M", .length = 4,
           .family = action, .subFamily = description});

    const std::string classification = subFamilyClassification();
    // This lookup name is in capitals, unlike the other lookups of this table, and must be kept as
    // written.
    m.add({.name = "status", .label = pick("Status", "Statut", "Statuut"), .type = "C", .length = 5,
           .lookup = "HISTSTATUS", .family = action, .subFamily = classification});
    // The codes are spelled out in the description in three languages as well as being given by
    // the map, so a change to the codes has to be made in both places.
    m.add({.name = "priority", .label = pick("Priority", "Priorité", "Voorrang"),
           .description = pick("1=low, 2=average, 3=high", "Priorité (1=basse, 2=moyenne, 3=haute)",
                               "Voorrang (1=lage, 2=middelmatige, 3=hoge)"),
           .type = "I", .length = 1, .map = Maps::actionPriorities(), .family = action,
           .subFamily = classification});
    m.add({.name = "userId", .label = pick("Following user", "Utilisateur", "Gebruiker"), .type = "C", .length = 8,
           .lookup = "User", .family = action, .subFamily = classification});
    // A due date is a plain date (type "D"), while closeDate further down is a date with a time
    // (type "T").
    m.add({.name = "dueDate", .label = pick("Due date", "Date d'échéance", "Vervaldatum"), .type = "D", .length = 8,
           .family = action, .subFamily = classification});
    m.add({.name = "actionFolderId", .label = pick("Folder", "Dossier", "Dossier"), .type = "C", .length = 10,
           .lookup = "ActionFolder", .family = action, .subFamily = classification});

    const std::string quotation = subFamilyQuotation();
    // This field and docNumber describe one document in either of two roles: the labels speak of a
    // quotation, the descriptions also of a Peppol invoice. The invoice made for the action's
    // billing has its own fields at the end.
    m.add({.name = "docJournalId", .label = pick("Quotation journal", "Journal d'offre", "Offerte dagboek"),
           .description = "Quotation or Peppol invoice journal", .type = "C", .length = 8, .lookup = "Journal",
           .family = action, .subFamily = quotation});
    m.add({.name = "docNumber", .label = pick("Quotation number", "Numéro de l'offre", "Nummer van de offerte"),
           .description = "Quotation or Peppol invoice number", .type = "I", .length = 8, .lookup = "Doc",
           .family = action, .subFamily = quotation});

    // The lookup leads back to this same table, so one action can refer to another.
    m.add({.name = "linkedActionId", .label = pick("Linked action", "Action liée", "Gekoppelde actie"), .type = "C",
           .length = 10, .lookup = "Action", .family = action, .subFamily = subFamilyLinkedAction()});

    const std::string closing = subFamilyClosing();
    // The closing fields are separate from the status, and nothing here ties them to it: code that
    // closes an action has to see to both.
    m.add({.name = "closeDate", .label = pick("Closing date time", "Date clôture", "Datum afsluiting"), .type = "T",
           .length = 8, .family = action, .subFamily = closing});
    // Unlike userId, no lookup.
    m.add({.name = "closeUserId", .label = pick("Closing user", "Utilisateur clôture", "Gebruiker afsluiting"),
           .description = pick("", "", "Gebruiker die de actie heeft afgesloten"), .type = "C", .length = 10,
           .family = action, .subFamily = closing});

    // One code per analytic level of actions.
    m.add({.name = "analyticss", .label = pick("Analytics", "Analytiques", "Analytische"), .type = "C", .length = 10,
           .repeatCountKey = "HIST_ANA", .legacyFieldName = "HIST_ANA#", .lookup = "Analytics",
           .family = familyAnalytics()});

    // The planning fields keep date and time apart: the dates have type "D" and the times are
    // texts of at most 8 characters, so a moment is complete only with both fields.
    const std::string timesheet = familyTimesheet();
    m.add({.name = "startDate", .label = pick("Start date", "Date de début", "Begindatum"),
           .description = "Planning Start date", .type = "D", .length = 8, .family = timesheet});
    m.add({.name = "startTime", .label = pick("Start time", "Heure de début", "Beginuur"),
           .description = "Planning starting time", .type = "C", .length = 8, .family = timesheet});
    m.add({.name = "endDate", .label = pick("End date", "Date de fin", "Einddatum"), .description = "Planning End date",
           .type = "D", .length = 8, .family = timesheet});
    m.add({.name = "endTime", .label = pick("End time", "Heure de fin", "Einduur"),
           .description = "Planning ending time", .type = "C", .length = 8, .family = timesheet});
    // This is a decimal number of hours, while elapsedSeconds counts whole seconds: a quarter of
    // an hour is 0.25 here and 900 there. Neither is derived from the other in this definition.
    m.add({.name = "hoursToBill", .label = pick("Hours to bill", "Heures à facturer", "Te faktureren uren"),
           .type = "F", .length = 6, .decimals = 2, .family = timesheet});
    m.add({.name = "elapsedSeconds",
           .label = pick("Elapsed time", "Temps écoulé (secondes)", "Verstreken tijd (seconden)"),
           .description = "Elapsed seconds for this action", .type = "I", .length = 7, .family = timesheet});

    // The billing family covers all the remaining fields, in the sub-families type, hours, travel
    // and invoice.
    const std::string billing = familyBilling();
    // As with priority, the codes appear both in the description and in the map and must stay in
    // step. This description is one English text for all languages.
    m.add({.name = "billingStatus", .label = pick("Billing status", "Statut de facturation", "Factureringsstatus"),
           .description = "1=no billing, 2=to check, 3=to bill", .type = "I", .length = 1,
           .map = Maps::actionBillingStatus(), .family = billing, .subFamily = subFamilyType()});

    const std::string hours = subFamilyHours();
    // PRICE is also the legacy name of travelUnitPrice, and DISCOUNT that of both discount fields,
    // so within this table a legacy name does not identify a field; the name does.
    m.add({.name = "unitPrice", .label = pick("Unit price", "Prix unitaire facturation", "Eenheidsprijs facturering"),
           .type = "F", .length = 12, .decimals = 2, .legacyFieldName = "PRICE", .family = billing,
           .subFamily = hours});
    // The billable hours have their own field, apart from hoursToBill in the timesheet family, so
    // a change to one leaves the other as it was.
    m.add({.name = "qty", .label = pick("Count of hours", "Nombre d'heures facturables", "Aantal factureerbare uren"),
           .type = "F", .length = 10, .decimals = 2, .legacyFieldName = "QTY", .family = billing, .subFamily = hours});
    m.add({.name = "discountPc", .label = pick("Discount %", "% remise", "% Korting"), .type = "F", .length = 5,
           .decimals = 2, .legacyFieldName = "DISCOUNT", .family = billing, .subFamily = hours});

    // Travel repeats the pattern of the hours, with a price, a quantity and a discount of its own,
    // so the two parts can be billed on different terms.
    const std::string travel = subFamilyTravel();
    m.add({.name = "travelUnitPrice",
           .label = pick("Travel unit price", "Prix unitaire déplacement", "Eenheidsprijs verplaatsing"), .type = "F",
           .length = 12, .decimals = 2, .legacyFieldName = "PRICE", .family = billing, .subFamily = travel});
    // Unlike qty, its counterpart for the hours, this quantity has no legacy name.
    m.add({.name = "travelCount", .label = pick("Travel quantity", "Quantité déplacement", "Hoeveelheid verplaatsing"),
           .type = "F", .length = 6, .decimals = 2, .family = billing, .subFamily = travel});
    m.add({.name = "travelDiscountPc",
           .label = pick("Travel discount %", "% remise déplacement", "% Korting verplaatsing"), .type = "F",
           .length = 5, .decimals = 2, .legacyFieldName = "DISCOUNT", .family = billing, .subFamily = travel});

    // The three invoice fields go from the general to the particular: the journal, the document
    // number and the row, each with a lookup to its own table.
    const std::string invoice = subFamilyInvoice();
    m.add({.name = "invoiceJournalId",
           .label = pick("Invoice journal", "Journal de facturation", "Factureringsdagboek"), .type = "C", .length = 8,
           .lookup = "Journal", .family = billing, .subFamily = invoice});
    m.add({.name = "invoiceNumber", .label = pick("Invoice number", "Numéro de facture", "Factuurnummer"), .type = "I",
           .length = 8, .lookup = "Doc", .family = billing, .subFamily = invoice});
    // The row is referred to by a text identifier of 10 characters, unlike the invoice number
    // above, which is an integer.
    m.add({.name = "invoiceDocRowId",
           .label = pick("Invoice row", "ID ligne facture liée", "ID lijn gekoppelde faktuur"), .type = "C",
           .length = 10, .lookup = "DocRow", .family = billing, .subFamily = invoice});
}

}  // namespace neska

#include "model/dictionary/tables/dic_action_folder.h"

#include "model/om_api/action_folder.h"
#include "model/services/maps.h"

namespace neska {

DicActionFolder::DicActionFolder()
    : DicTable(ActionFolder::recordSchema(), "the_action folder", "the_action folders",
               pick("Action folders", "Dossiers des actions", "Dossiers van de acties"), TableGroup::crm) {
    attachFields(&DicActionFolder::buildFields);
}

const std::string& DicActionFolder::familyOpportunity() {
    static const std::string value = "Opportunity";
    return value;
}

void DicActionFolder::buildFields(DicFieldMap& m) {
    m.add({.name = "actionFolderId", .label = "ID", .type = "C", .length = 10, .isKey = true, .order = 1});
    m.add({.name = "parentId", .label = pick("Parent folder", "Dossier parent", "Ouders dossier"), .type = "C",
           .length = 10, .order = 2, .lookup = "ActionFolder"});
    m.add({.name = "text1", .label = pick("Description 1", "Description 1", "Beschrijving 1"), .type = "C",
           .length = 40, .order = 3});
    m.add({.name = "text2", .label = pick("Description 2", "Description 2", "Beschrijving 2"), .type = "C",
           .length = 40});
    m.add({.name = "userId", .label = pick("UserId", "Utilisateur", "Gebruiker"), .type = "C", .length = 8,
           .lookup = "User"});
    m.add({.name = "externalReference", .label = pick("External reference", "Référence externe", "Externe code"),
           .type = "C", .length = 20, .order = 4});

    const std::string& opportunity = familyOpportunity();
    m.add({.name = "type", .label = pick("Opportunity type", "Type d'opportunité", "Soort opportuniteit"), .type = "C",
           .length = 10, .lookup = "CRMOPPTYPE", .family = opportunity});
    m.add({.name = "thirdPartyId", .label = pick("Third party", "Tiers", "Derde"), .type = "C", .length = 10,
           .lookup = "ThirdParty", .family = opportunity});
    m.add({.name = "contactId", .label = pick("Contact person", "Contact", "Contact"), .type = "C", .length = 10,
           .lookup = "Contact", .family = opportunity});
    m.add({.name = "budget", .label = "Budget", .type = "F", .length = 12, .decimals = 2, .legacyFieldName = "PRICE",
           .family = opportunity});
    m.add({.name = "endingDate", .label = pick("Closing date", "Date de clôture", "Afsluitdatum"), .type = "D",
           .length = 8, .family = opportunity});
    m.add({.name = "forecastPc", .label = pick("Forecast %", "% de chance", "Slaagkans %"),
           .description = "The % of chances", .type = "I", .length = 3, .family = opportunity});
    // The status labels are taken in the language of the moment the map is built.
    m.add({.name = "status", .label = pick("Status", "Statut", "Statuut"),
           .description = "Status `TODO`, `WAIT`, `OK`, `KO`", .type = "C", .length = 4, .map = Maps::actionStatus(),
           .family = opportunity});
    m.add({.name = "step", .label = pick("Step", "Etape", "Etappe"), .type = "C", .length = 10, .lookup = "CRMOPPSTEP",
           .family = opportunity});
    m.add({.name = "reasonLossSuccess",
           .label = pick("Reason for loss or success", "Raison de la perte/succès", "Reden mislukken of slagen"),
           .type = "M", .length = 4, .family = opportunity});
    m.add({.name = "lastQuotationJournalId",
           .label = pick("Journal last quotation", "Journal dernière offre", "Dagboek van de laatst offerte"),
           .description = "Journal of the last linked offer", .type = "C", .length = 8, .lookup = "Journal",
           .family = opportunity});
    m.add({.name = "lastQuotationNumber",
           .label = pick("Number last quotation", "Numéro dernière offre", "Nummer van de laatst offerte"),
           .description = "Number of the last linked offer", .type = "I", .length = 8, .lookup = "Doc",
           .family = opportunity});
}

}  // namespace neska

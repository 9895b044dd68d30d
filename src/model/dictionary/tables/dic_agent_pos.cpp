#include "model/dictionary/tables/dic_agent_pos.h"

#include "model/dictionary/string_from.h"
#include "model/om_api/agent_pos.h"

namespace neska {

DicAgentPos::DicAgentPos()
    : DicTable(AgentPos::recordSchema(), "the_agent", "the_agents",
               pick("Agent for POS", "Vendeurs POS", "Verkopers POS"), TableGroup::pos) {
    attachFields(&DicAgentPos::buildFields);
}

namespace {

struct Text3 {
    const char* english;
    const char* french;
    const char* dutch;
};

// One permission flag of a form section.
DicField permission(const char* name, Text3 label, Text3 description, const std::string& family,
                    const std::string& subFamily) {
    return {.name = name,
            .label = DicTable::pick(label.english, label.french, label.dutch),
            .description = DicTable::pick(description.english, description.french, description.dutch),
            .type = "L",
            .length = 1,
            .family = family,
            .subFamily = subFamily};
}

// Display only: storing, export and comparison read the password through get.
std::string maskedPassword(const BaseConvert& record, std::optional<int64_t>, std::string_view format) {
    const auto* agent = dynamic_cast<const AgentPos*>(&record);
    if (!agent)
        throw DicTypeError("password: a record of " + record.schema().className +
                           " is not a record of the table AgentPos");
    return StringFrom::string(agent->password.empty() ? "" : DicAgentPos::kPasswordMask, format);
}

}  // namespace

void DicAgentPos::buildFields(DicFieldMap& m) {
    m.add({.name = "agentPosId", .label = pick("ID", "ID", "Interne referentie"), .type = "C", .length = 10,
           .isKey = true, .order = 1});
    m.add({.name = "agentCode", .label = pick("Code", "Code", "Code"), .type = "C", .length = 6, .order = 2,
           .lookup = "AGENT"});
    // Filled on this installation from the agent code's entry; the server has no such column.
    m.add({.name = "name", .label = pick("Name", "Nom", "Naam"), .type = "C", .length = 40, .isLocal = true});
    m.add({.name = "isGetPassword",
           .label = pick("Must enter password", "Mot de passe obligatoire", "Wachtwoord verplicht"), .type = "L",
           .length = 1});
    m.add({.name = "password", .label = pick("Password", "Mot de passe", "Wachtwoord"),
           .description = pick("", "Mot de passe", ""), .type = "C", .length = 20, .toText = &maskedPassword});
    m.add({.name = "picture", .label = pick("Picture", "Photo", "Photo"),
           .description = pick("", "Chemin vers la photo de l'agent", ""), .type = "C", .length = 250});
    m.add({.name = "comment", .label = pick("Comment", "Note", "Notitie"), .description = pick("", "Note", ""),
           .type = "M", .length = 4});
    m.add({.name = "displayOrder", .label = pick("Display order", "Ordre d'affichage", "Afbeeldvolgorde"),
           .description = pick("", "Ordre d'affichage", ""), .type = "I", .length = 3});

    const std::string cash = familyCashdrawer();
    const std::string ticket = familyTicketDetail();
    const std::string history = familyReviewHistory();
    const std::string misc = familyMiscellaneous();
    const std::string canAdd = subFamilyCanAdd();
    const std::string canModify = subFamilyCanModify();
    const Text3 mayAdd{"", "Peut ajouter", "Toevoeging van"};
    const Text3 mayModify{"", "Peut modifier", ""};

    m.add(permission("canAddCashdrawOpening", {"Open cash drawer", "Ouverture de la caisse", "Beginsaldo kassa"},
                     mayAdd, cash, canAdd));
    m.add(permission("canCloseCashdrawer", {"Close cash drawer", "Clôture de la caisse", "Kassa afsluiten"},
                     {"", "Peut ajouter", ""}, cash, canAdd));
    m.add(permission("canAddBankTransfer", {"Bank transfer", "Transfert bancaire", "Banktransfer"}, mayAdd, cash,
                     canAdd));
    m.add(permission("canAddExpense", {"Miscellaneous expense", "Dépense diverse", "Diverse uitgave"}, mayAdd, cash,
                     canAdd));
    m.add(permission("canAddRevenue", {"Miscellaneous income", "Recette diverse", "Diverse ontvangsten"}, mayAdd, cash,
                     canAdd));
    m.add(permission("canAddCustomerPayment", {"Customer Payment", "Paiement client", "Klanten betaling"}, mayAdd, cash,
                     canAdd));
    m.add(permission("canAddSupplierPayment", {"Supplier Payment", "Paiement fournisseur", "Leveranciersbetaling"},
                     mayAdd, cash, canAdd));
    m.add(permission("canModifyHisCashTransactions",
                     {"His cash transactions", "Ses op. de caisse", "Zijn kassaverrichtingen"},
                     {"", "Peut modifier", "Wijziging van de kassaverrichtingen"}, cash, canModify));
    m.add(permission("canModifyAllCashTransactions",
                     {"Other's cash transactions", "Les op. de caisse des autres", "kassaverrichtingen van anderen"},
                     {"", "Peut modifier", "Wijziging van de kassaverrichtingen van de andere verkopers"}, cash,
                     canModify));

    m.add(permission("canModifyPrice", {"Unit price", "Prix", "Prijs"}, mayModify, ticket, canModify));
    m.add(permission("canModifyDiscount", {"Discount", "Remise", "Kortin"}, mayModify, ticket, canModify));
    m.add(permission("canModifyDescription", {"Description", "Description", "Artikelomschrijving"}, mayModify, ticket,
                     canModify));
    m.add(permission(
        "canModifyPreviousRows", {"Previous rows", "Articles précédents", "Reeds eerder ingevoerde verkoo"},
        {"Else, he can only modify the last row of the ticket", "Peut modifier", "Toelating om een  te wijzigen"},
        ticket, canModify));

    m.add(permission("canModifyHisSales", {"His sales", "Ses ventes", "Zijn verkopen"}, mayModify, history, canModify));
    m.add(permission("canModifyAllSales", {"Other's sales", "Les ventes des autres", "Verkopen van anderen"},
                     {"", "Peut modifier", "Wijziging van de verkopen van de andere verkopers"}, history, canModify));
    m.add(permission("canModifyHisOrders", {"His orders", "Ses commandes", "Zijn bestellingen"},
                     {"", "Peut modifier", "Wijziging van zijn bestellingen"}, history, canModify));
    m.add(
        permission("canModifyAllOrders", {"Other's orders", "Les commandes des autres", "Bestellingen van de anderen"},
                   {"", "Peut modifier", "Wijziging van de bestellingen van de andere verkopers"}, history, canModify));
    m.add(permission("canModifyAllDocuments",
                     {"Other's documents", "Les documents des autres", "Doc. van andere verkopers"},
                     {"", "Peut modifier", "Recht om de  te wijzigen"}, history, canModify));
    m.add(permission("canModifyHisPayments", {"His sales payments", "Ses paiements", "Zijn betalingen"},
                     {"", "Peut modifier", "Wijziging van de betaling van zijn verkopen"}, history, canModify));
    m.add(permission("canModifyAllPayments",
                     {"Other's sales payments", "Les paiements des autres", "Betalingen van anderen"},
                     {"", "Peut modifier", "Wijziging van de betalingen van de verkopen van de andere verkopers"},
                     history, canModify));

    m.add(permission("canModifyCustomers", {"Customers' data", "Les données des clients", "Klant fiche"}, mayModify,
                     misc, canModify));
    m.add(permission("canNegativeStock", {"Go in negative stock", "Passage en stock négatif", "Negatieve voorraad"},
                     {"", "Autorisé", "Overgaan naar een negatieve voorraad toegelaten ?"}, misc, canModify));
}

}  // namespace neska

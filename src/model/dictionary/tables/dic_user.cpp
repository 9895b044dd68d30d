#include "model/dictionary/tables/dic_user.h"

#include "model/om_api/user.h"

namespace neska {

DicUser::DicUser()
    : DicTable(User::recordSchema(), "the_user", "the_users", pick("Users", "Utilisateurs", "Gebruikers"),
               TableGroup::settings) {
    attachFields(&DicUser::buildFields);
}

const std::string& DicUser::familyAccessRights() {
    static const std::string s = "Access rights";
    return s;
}

const std::string& DicUser::familyPointOfSales() {
    static const std::string s = "Point of sales";
    return s;
}

void DicUser::buildFields(DicFieldMap& m) {
    m.add({.name = "userId", .label = "Code", .type = "C", .length = 8, .isKey = true, .order = 1});
    m.add({.name = "language", .label = pick("Language", "Langue", "Taal"), .type = "C", .length = 1,
           .lookup = "LANGUAGE"});
    m.add({.name = "name", .label = pick("Name", "Nom", "Naam"), .type = "C", .length = 40});
    m.add({.name = "email", .label = pick("Email", "Email", "E-mail"), .type = "M", .length = 4});
    m.add({.name = "emailSignature", .label = pick("Signature", "Signature", "Handtekening"), .type = "M",
           .length = 4});
    m.add({.name = "passwordHash", .label = pick("Password", "Mot de passe", "Wachtwoord"), .type = "I", .length = 6,
           .family = familyAccessRights()});
    m.add({.name = "passwordKey", .label = pick("Password key", "Clé du mot de passe", "Wachtwoordsleutel"),
           .type = "M", .length = 4, .family = familyAccessRights()});
    m.add({.name = "userGroupList", .label = pick("Users groups", "Groupes d'utilisateurs", "Gebruikersgroepen"),
           .type = "M", .length = 4, .family = familyAccessRights()});
    m.add({.name = "usePosUi",
           .label = pick("Use the POS interface", "Utilisation de l'interface POS", "De POS interface gebruiken"),
           .type = "L", .length = 1, .family = familyPointOfSales()});
    m.add({.name = "agentPosList",
           .label = pick("List of accessible agents", "Liste des agents accessibles", "Lijst van de verkopers"),
           .description = pick("empty = all", "Liste des agents accessibles via cet utilisateur",
                               "Lijst van de aan deze gebruiker gekoppelde verkopers"),
           .type = "M", .length = 4, .family = familyPointOfSales()});
}

}  // namespace neska

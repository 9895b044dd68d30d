/*
 * Describes the access rights table on the record schema of AccessRight. The constructor gives the
 * base class the titles and a static function, buildFields, which fills the field map it receives.
 * The two codes come first, then the permissions, each a logical field of length 1.
 */
#include "model/dictionary/tables/dic_access_right.h"

#include "model/om_api/access_right.h"

namespace neska {

DicAccessRight::DicAccessRight()
    : DicTable(AccessRight::recordSchema(), "the_access right", "the_access rights",
               pick("Access rights", "Droits d'accès", "Toegangsrechten"), TableGroup::settings) {
    attachFields(&DicAccessRight::buildFields);
}

void DicAccessRight::buildFields(DicFieldMap& m) {
    // The English text also serves as the French description; the Dutch one has its own list of
    // letters.
    const char* kinds = "Start with 'M.' menu, 'J.' journal, 'R.' report, 'T.' table, 'O.' other";
    m.add({.name = "accessRightId", .label = "Code", .description = pick(kinds, kinds, "Start met M., S., T., D."),
           .type = "C", .length = 21, .order = 1});
    m.add({.name = "userGroupId", .label = pick("Group", "Liste des groupes", "Lijst groepen met rechten"),
           .description = pick("", "Liste des groupes ayant le droit", ""), .type = "C", .length = 8, .order = 2});
    // The order numbers give the places in the list card, here after the code and the group, and
    // are independent of the order of declaration.
    m.add({.name = "canView", .label = pick("Can view", "Droit de visualisation", "Visualiseerrecht"), .type = "L",
           .length = 1, .order = 3});
    // Declared before the modify right but shown in no list card.
    m.add({.name = "canAdd", .label = pick("Can add", "Droit d'ajout", "Toevoegrecht"), .type = "L", .length = 1});
    m.add({.name = "canModify", .label = pick("Can modify", "Droit de mise à jour", "Bijwerkingsrecht"), .type = "L",
           .length = 1, .order = 4});
    // From here on no right has an order number, so these four stay out of the list card, as
    // canAdd does.
    m.add({.name = "canDelete", .label = pick("Can delete", "Droit de suppression", "Verwijderrecht"), .type = "L",
           .length = 1});
    m.add({.name = "canPrint", .label = pick("Can print", "Droit d'impression", "Afdrukrecht"), .type = "L",
           .length = 1});
    m.add({.name = "canExport", .label = pick("Can export", "Droit d'export", "Exportrecht"), .type = "L",
           .length = 1});
    m.add({.name = "canImport", .label = pick("Can import", "Droit d'import", "Importrecht"), .type = "L",
           .length = 1});
}

}  // namespace neska

#include "model/dictionary/tables/dic_user_group.h"

#include "model/om_api/user_group.h"

namespace neska {

DicUserGroup::DicUserGroup()
    : DicTable(UserGroup::recordSchema(), "the_user group", "the_user groups",
               pick("Users' groups", "Groupes d'utilisateurs", "Gebruikersgroepen"), TableGroup::settings) {
    attachFields(&DicUserGroup::buildFields);
}

void DicUserGroup::buildFields(DicFieldMap& m) {
    m.add({.name = "userGroupId", .label = "Code", .description = "Users group code", .type = "C", .length = 8,
           .isKey = true, .order = 1});
    m.add({.name = "names", .label = pick("Name", "Nom", "Naam"), .description = "Description", .type = "C",
           .length = 40, .repeatCountKey = "USER_LANG"});
    m.add({.name = "rights", .label = pick("Rights", "Liste des droits", "Lijst rechten"),
           .description = "List of rights", .type = "M", .length = 4});
}

}  // namespace neska

#include "model/dictionary/tables/dic_analytics.h"

#include "model/om_api/analytics.h"
#include "model/services/maps.h"

namespace neska {

DicAnalytics::DicAnalytics()
    : DicTable(Analytics::recordSchema(), "the_analytics", "the_analytics",
               pick("Analytical codes", "Codes analytiques", "Analytische codes"), TableGroup::code) {
    attachFields(&DicAnalytics::buildFields);
}

void DicAnalytics::buildFields(DicFieldMap& m) {
    m.add({.name = "entity", .label = pick("Entity", "Entité", "Entiteit"),
           .description = pick("'A'=item, 'C'=third party, 'D'=document, 'L'=line of document, 'H'=action",
                               "Fichier Art, Cust, Hist, File, Doc, Line", "Bestand Art, Cust, Hist, File, Doc, Line"),
           .type = "C", .length = 1, .isKey = true, .order = 1, .map = Maps::entities()});
    m.add({.name = "level", .label = pick("Level", "N° du plan", "Nr. plan"),
           .description = "Number of analytical plans", .type = "C", .length = 1, .isKey = true, .order = 2});
    m.add({.name = "analyticsId", .label = "Code", .type = "C", .length = 10, .isKey = true, .order = 3});
    // The code of the previous plan under which this one was made; "" at the top plan.
    m.add({.name = "parentId", .label = pick("Parent code", "Code parent", "Code ouder"), .type = "C", .length = 10,
           .isKey = true, .order = 4});
    m.add({.name = "names", .label = pick("Name", "Nom", "Naam"), .type = "C", .length = 40,
           .repeatCountKey = "ANA_LANG", .legacyFieldName = "ANA_NAME"});
    m.add({.name = "comment", .label = pick("Comment", "Note", "Notitie"), .type = "M", .length = 4});
    m.add({.name = "isHiddenInPos", .label = pick("Hidden for POS", "Masqué pour le POS", "Verbergen in POS"),
           .type = "L", .length = 1});
}

}  // namespace neska

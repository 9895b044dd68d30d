#include "model/dictionary/tables/dic_analytics_structure.h"

#include "model/om_api/analytics_structure.h"
#include "model/services/maps.h"

namespace neska {

DicAnalyticsStructure::DicAnalyticsStructure()
    : DicTable(AnalyticsStructure::recordSchema(), "the_analytics structure", "the_analytics structures",
               pick("Analytical structures", "Structures analytiques", "Analytische structuren"),
               TableGroup::settings) {
    attachFields(&DicAnalyticsStructure::buildFields);
}

void DicAnalyticsStructure::buildFields(DicFieldMap& m) {
    m.add({.name = "entity", .label = pick("Entity", "Entité", "Entiteit"),
           .description = pick("A=art, C=cust, H=hist, F=file, D=doc, L=line of document",
                               "Fichier Art, Cust, Hist, File, Doc, Line", "Bestand Art, Cust, Hist, File, Doc, Line"),
           .type = "C", .length = 1, .isKey = true, .order = 1, .map = Maps::entities()});
    // Levels are one-character texts ("1", "2", ...).
    m.add({.name = "level", .label = pick("Level", "N° du plan", "Nr. plan"),
           .description = "Number of analytical plan", .type = "C", .length = 1, .isKey = true, .order = 2});
    m.add({.name = "isChildOfPreviousLevel",
           .label = pick("Child of previous level", "Sous-famille du plan précédent", "Subfamilie van het vorige plan"),
           .type = "L", .length = 1, .order = 3});
    // One name per analytics language.
    m.add({.name = "names", .label = pick("Name", "Nom", "Naam"), .type = "C", .length = 40,
           .repeatCountKey = "ANA_LANG"});
    m.add({.name = "fromFile",
           .label = pick("Inherit from entity", "Hérite de l'entité", "Gehaald van entiteit"),
           .description = pick("File where the default code is taken from",
                               "Fichier d'où le code par défaut est repris",
                               "Bestand waaruit de standaardcode gehaald wordt"),
           .type = "C", .length = 1});
    m.add({.name = "fromLevel",
           .label = pick("Inherit from level", "Hérite du n° de plan", "Gehaald van Nr plan"),
           .description = pick("Number of plan where the default code is taken from",
                               "N° du plan d'où le code par défaut est repris",
                               "Nr. plan waaruit de standaardcode gehaald wordt"),
           .type = "C", .length = 1});
    m.add({.name = "mandatoryForJournals",
           .label = pick("Journals requiring analytics", "Obligatoire dans journaux", "Verplicht in dagbooeks"),
           .description = pick("List of journals where analytics is mandatory",
                               "Liste des journaux où l'analytique est obligatoire",
                               "Lijst dagboeken met verplichte analytische uitsplitsing"),
           .type = "M", .length = 4});
    m.add({.name = "analyticsIdLength",
           .label = pick("Length of the code", "Longueur des codes", "Lengte codes analytisch plan"),
           .description = "Length of the code", .type = "I", .length = 2});
}

}  // namespace neska

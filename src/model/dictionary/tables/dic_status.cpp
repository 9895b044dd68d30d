/*
 * Describes the status codes to the data dictionary. The constructor sets up the base class with
 * the schema, texts and code group, then attaches the static buildFields. The builder also fetches
 * two code maps from Maps, so what it produces depends on the state of those maps when it runs,
 * and not just on the UI language.
 */
#include "model/dictionary/tables/dic_status.h"

#include "model/om_api/status.h"
#include "model/services/maps.h"

namespace neska {

DicStatus::DicStatus()
    : DicTable(Status::recordSchema(), "the_status", "the_status",
               pick("Status of documents, actions, folders, ...", "Statuts des doc., actions, dossiers, ...",
                    "Statuten doc., actie, dossiers, ."),
               TableGroup::code) {
    attachFields(&DicStatus::buildFields);
}

void DicStatus::buildFields(DicFieldMap& m) {
    // First part of the key. The same status code can therefore exist for a document and for an
    // item as two separate records.
    m.add({.name = "entity", .label = pick("Entity", "Entité", "Entiteit"),
           .description = pick("File Item, Cust, Hist, File, Doc", "Fichier Art, Cust, Hist, File, Doc",
                               "Art, Cust, Hist, File, Doc"),
           .type = "C", .length = 1, .isKey = true, .order = 1, .map = Maps::entities()});
    // Taken from the folder open at this moment; the map is rebuilt at login and logout.
    m.add({.name = "journalType", .label = pick("Journal type", "Type journal", "Type dagboek"),
           .description = "Type of document, activity, folder, ...", .type = "C", .length = 2, .isKey = true,
           .order = 2, .map = Maps::journalTypes()});
    // Unique just within its entity and journal type; a search by this code alone can find several
    // records.
    m.add({.name = "status", .label = pick("Status", "Statut", "Statuut"), .description = "Status code", .type = "C",
           .length = 2, .isKey = true, .order = 3});
    m.add({.name = "names", .label = pick("Name", "Nom", "Naam"), .description = "Description", .type = "C",
           .length = 40, .repeatCountKey = "USER_LANG"});
    // A value stored in the records to rank the statuses, not to be confused with the order
    // attribute of the field descriptions.
    m.add({.name = "displayOrder", .label = pick("Display order", "Ordre d'affichage", "Afbeeldvolgorde"),
           .description = "Display order", .type = "I", .length = 4});
    m.add({.name = "isMandatory", .label = pick("isMandatory", "Passage par ce statut obligé", "Verplicht statuut"),
           .description = "Going through this status is mandatory", .type = "L", .length = 1});
    // Same type and length as status, so a code of that field fits here; it carries no map or
    // lookup of its own.
    m.add({.name = "standardStatus",
           .label = pick("Standard status", "Statut standard correspondant", "Code standaardstatuut"),
           .description = "Corresponding standard status code", .type = "C", .length = 2});
}

}  // namespace neska

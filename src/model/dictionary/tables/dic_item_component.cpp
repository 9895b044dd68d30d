#include "model/dictionary/tables/dic_item_component.h"

#include "model/om_api/item_component.h"

namespace neska {

DicItemComponent::DicItemComponent()
    : DicTable(ItemComponent::recordSchema(), "the_component", "the_components",
               pick("Components of compound items", "Composition des articles", "Samenstelling artikelen"),
               TableGroup::item) {
    attachFields(&DicItemComponent::buildFields);
}

void DicItemComponent::buildFields(DicFieldMap& m) {
    m.add({.name = "itemId", .label = pick("Compound item", "Composé (produit fini)", "Eindproduct"), .type = "C",
           .length = 20, .order = 1, .lookup = "Item"});
    m.add({.name = "itemColorId", .label = pick("Compound color", "Couleur composé", "Kleur eindproduct"), .type = "C",
           .length = 5, .legacyFieldName = "COLOR", .order = 2});
    m.add({.name = "order", .label = pick("Display order", "Ordre d'affichage", "Volgorde in de lijst"), .type = "I",
           .length = 4, .order = 3});
    m.add({.name = "componentItemId", .label = pick("Component item code", "Composant (matériaux)", "Materiaal"),
           .type = "C", .length = 20, .order = 4, .lookup = "Item"});
    m.add({.name = "componentColorId", .label = pick("Component item color", "Couleur composant", "Kleur materiaal"),
           .type = "C", .length = 5, .legacyFieldName = "COLOR", .order = 5});
    // The Dutch help texts are the English ones.
    m.add({.name = "qty", .label = pick("Quantity", "Quantité", "Aantal"),
           .description = pick("Required quantity", "Quantité nécessaire", "Required quantity"), .type = "F",
           .length = 12, .decimals = 2, .legacyFieldName = "QTY"});
    m.add({.name = "qtys", .label = pick("Quantity size", "Quantité taille", "Aantal voor maat"),
           .description = pick("Required quantity for size #", "Quantité pour la taille #",
                               "Required quantity for size #"),
           .type = "F", .length = 12, .decimals = 2, .repeatCountKey = "SIZE", .legacyFieldName = "QTY"});
    // An optional text: a new line has no comment at all, and get and set keep it absent.
    m.add({.name = "comment", .label = pick("Comment", "Note", "Opmerking"), .type = "M", .length = 4});
    m.add({.name = "level", .label = pick("Level", "Niveau", "Niveau"), .type = "I", .length = 1});
    m.add({.name = "componentTypeCode", .label = pick("Component type", "Type de composant", "Type materiaal"),
           .type = "C", .length = 5, .lookup = "PARTTYPE"});
}

}  // namespace neska

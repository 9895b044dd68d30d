/*
 * Describes the server table lotser: the constructor gives the table its names and group, then
 * hands attachFields the record schema together with buildFields, which lists the fields.
 */
#include "dictionary/tables/dic_batch_serial.h"

#include "om_api/batch_serial.h"

namespace neska {

// The first argument has to equal the name in kRegistry, because the Tables constructor throws
// std::logic_error when the two differ.
DicBatchSerial::DicBatchSerial()
    : DicTable("BatchSerial", "lotser", "the_batch/serial number", "the_batch/serial numbers",
               pick("Batch/serial numbers", "Numéros de lot et série", "Batch- en serienummers"), TableGroup::item) {
    attachFields(BatchSerial::recordSchema(), &DicBatchSerial::buildFields);
}

void DicBatchSerial::buildFields(DicFieldMap& m) {
    // Position here and order are independent: this field is added first but has order 3, behind
    // itemId (1) and colorId (2).
    m.add({.name = "batchSerialNumber", .apiName = "lotserid",
           .label = pick("Batch/Serial number", "N° de lot/série", "Serie-/lotnr."), .type = "C", .length = 15,
           .legacyFieldName = "LOTSER", .order = 3});
    m.add({.name = "itemId", .apiName = "artid", .label = pick("Item", "Article", "Artikel"), .type = "C",
           .length = 20, .order = 1, .lookup = "Item"});
    m.add({.name = "colorId", .apiName = "color", .label = pick("Color", "Couleur", "Kleur"), .type = "C",
           .length = 5, .legacyFieldName = "COLOR", .order = 2, .lookup = "Color"});
    m.add({.name = "saleEndWarranty", .apiName = "saleendwar",
           .label = pick("End of warranty", "Fin de garantié", "Einde garantie"), .type = "D", .length = 8});
}

}  // namespace neska

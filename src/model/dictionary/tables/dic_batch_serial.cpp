#include "model/dictionary/tables/dic_batch_serial.h"

#include "model/om_api/batch_serial.h"

namespace neska {

DicBatchSerial::DicBatchSerial()
    : DicTable(BatchSerial::recordSchema(), "the_batch/serial number", "the_batch/serial numbers",
               pick("Batch/serial numbers", "Numéros de lot et série", "Batch- en serienummers"), TableGroup::item) {
    attachFields(&DicBatchSerial::buildFields);
}

void DicBatchSerial::buildFields(DicFieldMap& m) {
    m.add({.name = "batchSerialNumber", .label = pick("Batch/Serial number", "N° de lot/série", "Serie-/lotnr."),
           .type = "C", .length = 15, .legacyFieldName = "LOTSER", .order = 3});
    m.add({.name = "itemId", .label = pick("Item", "Article", "Artikel"), .type = "C", .length = 20, .order = 1,
           .lookup = "Item"});
    m.add({.name = "colorId", .label = pick("Color", "Couleur", "Kleur"), .type = "C", .length = 5,
           .legacyFieldName = "COLOR", .order = 2, .lookup = "Color"});
    m.add({.name = "saleEndWarranty", .label = pick("End of warranty", "Fin de garantié", "Einde garantie"),
           .type = "D", .length = 8});
}

}  // namespace neska

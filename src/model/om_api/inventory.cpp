/*
 * Maps a stock position to its server keys and sets how it describes itself. The schema is built
 * once, on the first call of recordSchema, and shared by all positions.
 */
#include "model/om_api/inventory.h"

namespace neska {

const RecordSchema& Inventory::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("Inventory", "stk",
                       {
                           field<&Inventory::itemId>("itemId", "artid"),
                           field<&Inventory::colorId>("colorId", "color"),
                           field<&Inventory::warehouseCode>("warehouseCode", "stkid"),
                           field<&Inventory::batchSerialNumber>("batchSerialNumber", "lotserid"),
                           field<&Inventory::stockQty>("stockQty", "stock"),
                           field<&Inventory::stockQtys>("stockQtys", "stocks"),
                       });
        // Stock positions have no row columns of their own and describe themselves without ids.
        r.toStringLabels = {"itemId", "colorId", "warehouseCode", "batchSerialNumber", "stockQty"};
        // Must be set before the lambda returns, since the finished schema is const. The labels
        // above leave out stockQtys, so a description shows the single stockQty and not the
        // quantities per size.
        r.toStringWithSqlidUuid = false;
        return r;
    }();
    return s;
}

}  // namespace neska

/*
 * Builds, once on first use, the table that ties the batch or serial number's properties to their
 * server keys, and names those shown in rows and descriptions.
 */
#include "model/om_api/batch_serial.h"

namespace neska {

const RecordSchema& BatchSerial::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("BatchSerial", "lotser",
                       {
                           field<&BatchSerial::batchSerialNumber>("batchSerialNumber", "lotserid"),
                           field<&BatchSerial::itemId>("itemId", "artid"),
                           field<&BatchSerial::colorId>("colorId", "color"),
                           field<&BatchSerial::saleEndWarranty>("saleEndWarranty", "saleendwar"),
                       });
        // The null function makes columnValue read the property named last, which must match a
        // field above.
        r.rowColumns = {{"lotserid", 15, nullptr, "batchSerialNumber"},
                        {"artid", 20, nullptr, "itemId"},
                        {"color", 5, nullptr, "colorId"}};
        r.toStringLabels = {"batchSerialNumber", "itemId", "colorId"};
        return r;
    }();
    return s;
}

}  // namespace neska

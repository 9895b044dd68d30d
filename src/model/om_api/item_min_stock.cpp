/*
 * Maps the stock limits of an item to their server keys. The schema is created on the first call
 * of recordSchema and reused afterwards.
 */
#include "model/om_api/item_min_stock.h"

namespace neska {

const RecordSchema& ItemMinStock::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("ItemMinStock", "stkmin",
                       {
                           field<&ItemMinStock::itemId>("itemId", "artid"),
                           field<&ItemMinStock::warehouseCode>("warehouseCode", "stkid"),
                           field<&ItemMinStock::colorId>("colorId", "color"),
                           field<&ItemMinStock::minQty>("minQty", "minqty"),
                           field<&ItemMinStock::minQtys>("minQtys", "minqtys"),
                           field<&ItemMinStock::maxQty>("maxQty", "maxqty"),
                           field<&ItemMinStock::maxQtys>("maxQtys", "maxqtys"),
                       });
        // The three key members come first, followed by minQty alone. A record that differs only
        // in maxQty or in the limits per size therefore looks the same in these columns and in the
        // labels below.
        r.rowColumns = {{"artid", 20, nullptr, "itemId"},
                        {"stkid", 5, nullptr, "warehouseCode"},
                        {"color", 5, nullptr, "colorId"},
                        {"minqty", 10, nullptr, "minQty"}};
        r.toStringLabels = {"itemId", "warehouseCode", "colorId", "minQty"};
        return r;
    }();
    return s;
}

}  // namespace neska

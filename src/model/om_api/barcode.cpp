#include "model/om_api/barcode.h"

namespace neska {

const RecordSchema& Barcode::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("Barcode", "barcode",
                       {
                           field<&Barcode::barcodeId>("barcodeId", "barcodeid"),
                           field<&Barcode::number>("number", ""),
                           field<&Barcode::barcode>("barcode", "barcode"),
                           field<&Barcode::itemId>("itemId", "artid"),
                           field<&Barcode::colorId>("colorId", "color"),
                           field<&Barcode::size>("size", "size"),
                           field<&Barcode::indexOfSize>("indexOfSize", "index"),
                           field<&Barcode::qty>("qty", "qty"),
                       });
        r.rowColumns = {{"barcodeid", 10, nullptr, "barcodeId"},
                        {"barcode", 20, nullptr, "barcode"},
                        {"artid", 20, nullptr, "itemId"},
                        {"color", 5, nullptr, "colorId"},
                        {"size", 10, nullptr, "size"}};
        r.toStringLabels = {"barcodeId", "barcode", "itemId", "colorId", "size"};
        return r;
    }();
    return s;
}

}  // namespace neska

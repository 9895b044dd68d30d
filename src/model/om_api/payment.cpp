/*
 * Builds the shared schema of Payment on the first call, with its JSON keys, row columns and
 * description labels.
 */
#include "model/om_api/payment.h"

namespace neska {

const RecordSchema& Payment::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("Payment", "pay",
                       {
                           field<&Payment::paymentId>("paymentId", "payid"),
                           field<&Payment::date>("date", "date"),
                           field<&Payment::paymentModeCode>("paymentModeCode", "type"),
                           field<&Payment::amount>("amount", "amount"),
                           field<&Payment::comment>("comment", "memo"),
                       });
        // The column titled type shows paymentModeCode, as titles follow the JSON keys and values
        // the property names. The comment, free text of no fixed length, is in neither the rows
        // nor the labels.
        r.rowColumns = {{"payid", 16, nullptr, "paymentId"},
                        {"date", 14, nullptr, "date"},
                        {"type", 5, nullptr, "paymentModeCode"},
                        {"amount", 10, nullptr, "amount"}};
        r.toStringLabels = {"paymentId", "date", "paymentModeCode", "amount"};
        return r;
    }();
    return s;
}

}  // namespace neska

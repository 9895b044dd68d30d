/*
 * Maps the CustomTable record to the server table "table" through one shared schema, built at the
 * first call.
 */
#include "model/om_api/custom_table.h"

namespace neska {

const RecordSchema& CustomTable::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("CustomTable", "table",
                       {
                           field<&CustomTable::tableName>("tableName", ""),
                           field<&CustomTable::apiTableId>("apiTableId", "tableid"),
                           field<&CustomTable::name>("name", "lib"),
                           field<&CustomTable::comment>("comment", "note"),
                       });
        // The server's "lib" is the member name, so the column pairs that key with the label
        // "name".
        r.rowColumns = {{"tableid", 20, nullptr, "apiTableId"}, {"lib", 20, nullptr, "name"}};
        r.toStringLabels = {"apiTableId", "name"};
        return r;
    }();
    return s;
}

}  // namespace neska

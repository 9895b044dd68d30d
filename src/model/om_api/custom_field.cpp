/*
 * Describes the CustomField record for the shared record code: which member goes with which key of
 * the server table "field", and which members make up its row and its text form. The description
 * is built once and then shared by reference, so nothing in it depends on a particular record.
 */
#include "model/om_api/custom_field.h"

namespace neska {

const RecordSchema& CustomField::recordSchema() {
    static const RecordSchema s = [] {
        // Several labels differ from their keys, such as labels with "libs" and lookupTable with
        // "looktable". Keep the two apart: the label follows the member's name, the key follows
        // the server.
        RecordSchema r("CustomField", "field",
                       {
                           field<&CustomField::tableName>("tableName", ""),
                           field<&CustomField::fieldName>("fieldName", ""),
                           field<&CustomField::apiTableId>("apiTableId", "tableid"),
                           field<&CustomField::apiFieldName>("apiFieldName", "field_name"),
                           field<&CustomField::apiFieldType>("apiFieldType", "field_type"),
                           field<&CustomField::apiFieldLength>("apiFieldLength", "field_len"),
                           field<&CustomField::apiFieldDecimals>("apiFieldDecimals", "field_dec"),
                           field<&CustomField::count>("count", "count"),
                           field<&CustomField::size>("size", "size"),
                           field<&CustomField::isPrimaryKey>("isPrimaryKey", "primarykey"),
                           field<&CustomField::searchOrder>("searchOrder", "search"),
                           field<&CustomField::defaultViewOrder>("defaultViewOrder", "defview"),
                           field<&CustomField::lookupTable>("lookupTable", "looktable"),
                           field<&CustomField::labels>("labels", "libs"),
                           field<&CustomField::properties>("properties", "properties"),
                       });
        // Five of the fifteen fields are shown as columns: the table, then the name, type, length
        // and decimals that define the field. The text form below lists the same five in the same
        // order.
        r.rowColumns = {{"tableid", 20, nullptr, "apiTableId"},
                        {"field_name", 10, nullptr, "apiFieldName"},
                        {"field_type", 10, nullptr, "apiFieldType"},
                        {"field_len", 9, nullptr, "apiFieldLength"},
                        {"field_dec", 9, nullptr, "apiFieldDecimals"}};
        r.toStringLabels = {"apiTableId", "apiFieldName", "apiFieldType", "apiFieldLength", "apiFieldDecimals"};
        return r;
    }();
    return s;
}

}  // namespace neska

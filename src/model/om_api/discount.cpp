/*
 * Describes a discount rule to the shared record code, with one column whose value is computed
 * from a list instead of being read from a single field.
 */
#include "model/om_api/discount.h"

namespace neska {

const RecordSchema& Discount::recordSchema() {
    static const RecordSchema s = [] {
        RecordSchema r("Discount", "discount",
                       {
                           field<&Discount::discountId>("discountId", "discountid"),
                           field<&Discount::type>("type", "type"),
                           field<&Discount::fieldValues>("fieldValues", "fields"),
                           field<&Discount::fieldValueMaxs>("fieldValueMaxs", "fieldsmax"),
                           field<&Discount::evaluationOrder>("evaluationOrder", "order"),
                           field<&Discount::discountPc>("discountPc", "discount"),
                           // The server's keys cross the names: "upoutvat" is the net price.
                           field<&Discount::unitPrice>("unitPrice", "upoutvat"),
                           field<&Discount::finalPrice>("finalPrice", "unitprice"),
                           field<&Discount::dateFrom>("dateFrom", "datefrom"),
                           field<&Discount::dateTo>("dateTo", "dateto"),
                       });
        // The first two columns leave the function slot null and name a field label. "field#"
        // matches no field, so it supplies a function in its place.
        r.rowColumns = {{"discountid", 10, nullptr, "discountId"},
                        {"type", 4, nullptr, "type"},
                        {"field#", 20,
                         [](const BaseOM& rec) -> DynValue {
                             // The cast is unchecked: it holds because this schema is the one that
                             // Discount::schema() returns, so the record must be a Discount.
                             const auto& d = static_cast<const Discount&>(rec);
                             // Calling front() on an empty vector is undefined, hence the test
                             // first. Values {"A", "B"} show "A"; an empty list shows empty text.
                             return DynValue(d.fieldValues.empty() ? std::string() : d.fieldValues.front());
                         },
                         ""}};
        r.toStringLabels = {"discountId", "type", "fieldValues[0]"};
        return r;
    }();
    return s;
}

}  // namespace neska

/*
 * Gives ItemOrder its field list and passes JSON output and access by field name on to
 * RecordFields, which works from the record it is handed. toJsonText() builds on toJson(), so both
 * show the same content. The totals and the per-size lists are separate fields and nothing here
 * derives one from the other: code that changes an entry of a list has to bring the matching total
 * up to date itself.
 */
#include "model/om_client/item_order.h"

#include "model/om_api/record_fields.h"
#include "model/om_api/record_json.h"

namespace neska {

// Shared by all ItemOrder objects and also reached through the virtual schema(). It needs no
// instance, which matters because the struct has no default constructor.
const RecordSchema& ItemOrder::recordSchema() {
    using C = ItemOrder;
    // Both texts of a field repeat the member's name, so renaming a member means changing its line
    // in three places. Take care with the two similar names: item_id is the numeric local id,
    // itemId the item's text code.
    static const RecordSchema s("ItemOrder", "",
                                {
                                    field<&C::id>("id", "id"),
                                    field<&C::item_id>("item_id", "item_id"),
                                    field<&C::itemId>("itemId", "itemId"),
                                    field<&C::colorId>("colorId", "colorId"),
                                    field<&C::warehouseCode>("warehouseCode", "warehouseCode"),
                                    field<&C::analyticsIds>("analyticsIds", "analyticsIds"),
                                    field<&C::sizeGridId>("sizeGridId", "sizeGridId"),
                                    field<&C::supplierThirdPartyId>("supplierThirdPartyId", "supplierThirdPartyId"),
                                    field<&C::familyCode>("familyCode", "familyCode"),
                                    field<&C::stockMin>("stockMin", "stockMin"),
                                    field<&C::stockMax>("stockMax", "stockMax"),
                                    field<&C::customerBOqty>("customerBOqty", "customerBOqty"),
                                    field<&C::supplierBOqty>("supplierBOqty", "supplierBOqty"),
                                    field<&C::stockAvailableQty>("stockAvailableQty", "stockAvailableQty"),
                                    field<&C::stockNotAvailableQty>("stockNotAvailableQty", "stockNotAvailableQty"),
                                    field<&C::stockFutureQty>("stockFutureQty", "stockFutureQty"),
                                    field<&C::toOrderQty>("toOrderQty", "toOrderQty"),
                                    field<&C::orderQty>("orderQty", "orderQty"),
                                    field<&C::stockMins>("stockMins", "stockMins"),
                                    field<&C::stockMaxs>("stockMaxs", "stockMaxs"),
                                    field<&C::customerBOqtys>("customerBOqtys", "customerBOqtys"),
                                    field<&C::supplierBOqtys>("supplierBOqtys", "supplierBOqtys"),
                                    field<&C::stockAvailableQtys>("stockAvailableQtys", "stockAvailableQtys"),
                                    field<&C::stockNotAvailableQtys>("stockNotAvailableQtys", "stockNotAvailableQtys"),
                                    field<&C::stockFutureQtys>("stockFutureQtys", "stockFutureQtys"),
                                    field<&C::toOrderQtys>("toOrderQtys", "toOrderQtys"),
                                    field<&C::orderQtys>("orderQtys", "orderQtys"),
                                    field<&C::isRowToOrder>("isRowToOrder", "isRowToOrder"),
                                    field<&C::selectedToOrder>("selectedToOrder", "selectedToOrder"),
                                    field<&C::errors>("errors", "errors"),
                                }, false);
    return s;
}

// Only the members listed in recordSchema() are named to the outside, so a new figure has to be
// added there before it can be expected in the JSON.
Json ItemOrder::toJson() const { return RecordFields::toJson(*this); }

// dump() without an argument writes compact text on one line. It throws when a string is not valid
// UTF-8, so the texts in the record must be UTF-8.
std::string ItemOrder::toJsonText() const { return toJson().dump(); }

// The optional result has to be tested before use, because the property is a run-time text that
// the compiler cannot check against the members.
std::optional<FieldValue> ItemOrder::getField(std::string_view property) const {
    return RecordFields::get(*this, property);
}

std::string ItemOrder::setField(std::string_view property, FieldValue value) {
    // The value is taken by copy and moved on, so a long per-size list is not copied a second
    // time. The returned text is marked nodiscard and has to be looked at by the caller.
    return RecordFields::set(*this, property, std::move(value));
}

}  // namespace neska

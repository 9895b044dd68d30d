#include "om_client/item_order.h"

#include "om_api/plain_record_json.h"

namespace neska {

const PlainFields<ItemOrder>& ItemOrder::fields() {
    using C = ItemOrder;
    static const PlainFields<C> f = {
        plainField<&C::id>("id", "id"),
        plainField<&C::item_id>("item_id", "item_id"),
        plainField<&C::itemId>("itemId", "itemId"),
        plainField<&C::colorId>("colorId", "colorId"),
        plainField<&C::warehouseCode>("warehouseCode", "warehouseCode"),
        plainField<&C::analyticsIds>("analyticsIds", "analyticsIds"),
        plainField<&C::sizeGridId>("sizeGridId", "sizeGridId"),
        plainField<&C::supplierThirdPartyId>("supplierThirdPartyId", "supplierThirdPartyId"),
        plainField<&C::familyCode>("familyCode", "familyCode"),
        plainField<&C::stockMin>("stockMin", "stockMin"),
        plainField<&C::stockMax>("stockMax", "stockMax"),
        plainField<&C::customerBOqty>("customerBOqty", "customerBOqty"),
        plainField<&C::supplierBOqty>("supplierBOqty", "supplierBOqty"),
        plainField<&C::stockAvailableQty>("stockAvailableQty", "stockAvailableQty"),
        plainField<&C::stockNotAvailableQty>("stockNotAvailableQty", "stockNotAvailableQty"),
        plainField<&C::stockFutureQty>("stockFutureQty", "stockFutureQty"),
        plainField<&C::toOrderQty>("toOrderQty", "toOrderQty"),
        plainField<&C::orderQty>("orderQty", "orderQty"),
        plainField<&C::stockMins>("stockMins", "stockMins"),
        plainField<&C::stockMaxs>("stockMaxs", "stockMaxs"),
        plainField<&C::customerBOqtys>("customerBOqtys", "customerBOqtys"),
        plainField<&C::supplierBOqtys>("supplierBOqtys", "supplierBOqtys"),
        plainField<&C::stockAvailableQtys>("stockAvailableQtys", "stockAvailableQtys"),
        plainField<&C::stockNotAvailableQtys>("stockNotAvailableQtys", "stockNotAvailableQtys"),
        plainField<&C::stockFutureQtys>("stockFutureQtys", "stockFutureQtys"),
        plainField<&C::toOrderQtys>("toOrderQtys", "toOrderQtys"),
        plainField<&C::orderQtys>("orderQtys", "orderQtys"),
        plainField<&C::isRowToOrder>("isRowToOrder", "isRowToOrder"),
        plainField<&C::selectedToOrder>("selectedToOrder", "selectedToOrder"),
        plainField<&C::errors>("errors", "errors"),
    };
    return f;
}

Json ItemOrder::toJson() const {
    Json j = Json::object();
    plainFieldsToJson(*this, fields(), j);
    return j;
}

std::string ItemOrder::toJsonText() const { return toJson().dump(); }

std::optional<FieldValue> ItemOrder::getField(std::string_view property) const {
    return plainGetField(*this, fields(), property);
}

std::string ItemOrder::setField(std::string_view property, FieldValue value) {
    return plainSetField(*this, fields(), "ItemOrder", property, std::move(value));
}

}  // namespace neska

#include "model/dictionary/tables/dic_item_order.h"

#include "model/om_client/item_order.h"

namespace neska {

DicItemOrder::DicItemOrder()
    : DicTable(ItemOrder::recordSchema(), "the_item order", "the_item orders",
               pick("Item order", "Commandes articles", "Item order"), TableGroup::local) {
    attachFields(&DicItemOrder::buildFields);
}

void DicItemOrder::buildFields(DicFieldMap& m) {
    // The labels are the same in every language.
    m.add({.name = "item_id", .label = "id", .type = "I", .length = 10, .isKey = true});
    m.add({.name = "itemId", .label = "Item code", .type = "C", .length = 20});
    m.add({.name = "colorId", .label = "Color code", .type = "C", .length = 5, .legacyFieldName = "COLOR",
           .isKey = true});
    m.add({.name = "warehouseCode", .label = "Warehouse code", .type = "C", .length = 2, .isKey = true});
    m.add({.name = "analyticsIds", .label = "Item analytics", .type = "C", .length = 10, .repeatCountKey = "ART_ANA",
           .legacyFieldName = "ART_ANA#"});
    m.add({.name = "sizeGridId", .label = "Size grid code", .type = "C", .length = 10});
    m.add({.name = "supplierThirdPartyId", .label = "Supplier", .type = "C", .length = 10});
    m.add({.name = "familyCode", .label = "Item family code", .type = "C", .length = 20});

    // Each quantity comes in total, then per size under the same label.
    struct Qty {
        const char* total;
        const char* perSize;
        const char* label;
    };
    static const Qty kQtys[] = {
        {"stockMin", "stockMins", "Stock min"},
        {"stockMax", "stockMaxs", "Stock max"},
        {"customerBOqty", "customerBOqtys", "Customer back orders"},
        {"supplierBOqty", "supplierBOqtys", "Supplier back orders"},
        {"stockAvailableQty", "stockAvailableQtys", "Available stock"},
        {"stockNotAvailableQty", "stockNotAvailableQtys", "Unavailable stock"},
        {"stockFutureQty", "stockFutureQtys", "Future stock"},
        {"toOrderQty", "toOrderQtys", "To order qty"},
        {"orderQty", "orderQtys", "Order qty"},
    };
    for (const Qty& q : kQtys)
        m.add({.name = q.total, .label = q.label, .type = "F", .length = 10, .decimals = 3, .legacyFieldName = "QTY"});
    for (const Qty& q : kQtys)
        m.add({.name = q.perSize, .label = q.label, .type = "F", .length = 10, .decimals = 3, .repeatCountKey = "SIZE",
               .legacyFieldName = "QTYI"});

    m.add({.name = "isRowToOrder", .label = "Is row to order",
           .description = "if the BO are not / warehouse, we order only the sum which is tagged here", .type = "L",
           .length = 1});
    m.add({.name = "selectedToOrder", .label = "Selected by the user", .description = "this is updated by the user",
           .type = "L", .length = 1});
    // Repeat key "0": the order-to-supplier process sets the length, a table resize never does.
    m.add({.name = "errors", .label = "Errors", .type = "I", .length = 10, .repeatCountKey = "0"});
}

}  // namespace neska

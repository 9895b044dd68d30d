/*
 * Describes the order settings and loads the values that a supplier-order run works with.
 * SettingsOrder::getSetting() builds defaults and labels from a key, while SettingsOrders::init()
 * reads warehouse lists and one stored flag into its public fields. Those fields are a snapshot:
 * later changes to warehouses or settings show only after another init().
 */
#include "logic/services/settings/settings_order.h"

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "logic/services/settings/settings.h"
#include "store/dao_client/lookup_codes/warehouse_ldao.h"

namespace neska {

namespace {

// These lists only narrow the warehouses offered: one that cannot be read is empty, logged.
std::vector<std::string> warehouses(Result<std::vector<std::string>> list) {
    // The Result is taken by value, so its list can be moved out instead of copied.
    if (list.ok()) return std::move(list).value();
    LogService::error("SettingsOrders.init: " + list.error());
    return {};
}

}  // namespace

std::optional<Setting> SettingsOrder::getSetting(const std::string& key) const {
    struct Flag {
        const char* key;
        bool value;
        const char* label;
    };
    // The table keeps raw labels and only the matching row is translated. A new yes/no setting
    // needs just another row; settings with a list of choices are handled below the loop.
    static constexpr Flag kFlags[] = {
        {"DLV_EDIT_QUANTITY", true, "2367^Edit the delivered quantities"},
        {"ART_CALC_BO", true, "2368^Display the back orders in the item form"},
        {"JNL_ORDER_WITHOUT_DLV_NOT_IN_BO", false, "2369^No back orders for order journal without linked delivery"},
        {"BACK_ORDER_BACKTOBACK", false, "2370^Manage the back-to-back"},
        {"BACK_ORDER_BY_DEPOT", false, "2371^Manage the back orders by warehouse"},
        {"ORDER_BY_ARTICLE", false, "2372^Order method by item"},
    };
    for (const Flag& f : kFlags)
        if (key == f.key) return Setting::of(f.value, TS::l(f.label));
    if (key == "ORDER_BY_ARTICLE_DEFAULT") {
        Setting s = Setting::of(1, TS::l("2373^Quantity to order (default)"));
        s.isInteger = true;
        s.valueLabels = Maps::orderMethodsSettings();
        return s;
    }
    // Warehouse codes separated by a carriage return.
    if (key == "LIST_STOCK_MIN") return Setting::of("", TS::l("2374^Warehouses to warn for minimum stock"));
    return std::nullopt;
}

// Replaces every field, so it can be called again on the same object. A failed list does not stop
// the others from loading.
void SettingsOrders::init() {
    warehousesNotAvailableForSales = warehouses(WarehouseLDAO::getListNotAvailableForSales());
    warehousesNotInBackOrders = warehouses(WarehouseLDAO::getListNotInBackOrders());
    const DynValue byWarehouse = Settings::get("BACK_ORDER_BY_DEPOT");
    // The type is tested first, so a stored value that is not a boolean counts as false.
    isBackOrderByWarehouse = byWarehouse.isBool() && byWarehouse.asBool();
    warehousesAvailableForSales = warehouses(WarehouseLDAO::getListAvailableForSales());
    // Both fields below derive from the list just read: codes "A" and "B" give true and "A", a
    // single code gives false and that code. An empty or unreadable list gives false and no
    // default warehouse.
    hasSeveralWarehouses = warehousesAvailableForSales.size() > 1;
    defaultWarehouse = warehousesAvailableForSales.empty() ? "" : warehousesAvailableForSales.front();
}

}  // namespace neska

/*
 * Writes the choices of an order-to-supplier run as JSON text and reads them back. toMap() leaves
 * out empty lists, empty item bounds and an unset date, and fromJson() starts from the defaults,
 * so what was left out comes back as empty or unset. The key texts are spelled out once in each
 * direction and must stay the same in both.
 */
#include "model/om_client/process_order_to_supplier_parameters.h"

#include "base/tools/json_depth.h"

#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

namespace neska {

namespace {

// Only a list without entries is left out. Two analytics levels both set to any, {"", ""}, are two
// entries and are written, which keeps each entry at its level.
void putList(Json& map, const char* key, const std::vector<std::string>& list) {
    if (!list.empty()) map[key] = list;
}

}  // namespace

Json ProcessOrderToSupplierParameters::toMap() const {
    Json map = Json::object();
    map["recomputeAll"] = recomputeAll;
    map["recomputeOnlyFiltered"] = recomputeOnlyFiltered;
    map["showNeskaSheet"] = showNeskaSheet;
    map["computeOrderMethod"] = computeOrderMethod;
    putList(map, "computeCustomerOrderJournalIds", computeCustomerOrderJournalIds);
    // Written as ISO 8601 text because JSON has no date type; fromJson() turns it back with
    // toDateTime().
    if (computeDeliveryBefore) map["computeDeliveryBefore"] = computeDeliveryBefore->toIso8601();
    putList(map, "computeWarehouseCodes", computeWarehouseCodes);
    if (!filterItemIdFrom.empty()) map["filterItemIdFrom"] = filterItemIdFrom;
    if (!filterItemIdTo.empty()) map["filterItemIdTo"] = filterItemIdTo;
    putList(map, "filterSupplierThirdPartyIds", filterSupplierThirdPartyIds);
    putList(map, "filterFamilyCodes", filterFamilyCodes);
    putList(map, "filterAnalyticsIds", filterAnalyticsIds);
    map["filterShowOnlyToOrder"] = filterShowOnlyToOrder;
    return map;
}

std::string ProcessOrderToSupplierParameters::toJson() const { return toMap().dump(); }

// The object is reset before the text is looked at, so the text must not be one of this object's
// own strings.
std::string ProcessOrderToSupplierParameters::fromJson(const std::string& text) {
    *this = ProcessOrderToSupplierParameters{};
    // Only the very first character counts: a text with a space before the brace is also taken as
    // no object, and gives the defaults without an error.
    if (text.empty() || text.front() != '{') return {};
    // Filled apart from this object, so a failure at a late key does not leave half of the choices
    // applied.
    ProcessOrderToSupplierParameters read;
    try {
        const Json j = parseJson<Json>(text, "the parameters");
        read.recomputeAll = toBool(member(j, "recomputeAll"), "recomputeAll");
        read.recomputeOnlyFiltered = toBool(member(j, "recomputeOnlyFiltered"), "recomputeOnlyFiltered");
        read.showNeskaSheet = toBool(member(j, "showNeskaSheet"), "showNeskaSheet");
        read.computeOrderMethod = toInt(member(j, "computeOrderMethod"), "computeOrderMethod");
        // toMap() omits this key when the list is empty, so the lookup and the conversion also
        // meet absent keys, here and for the other optional entries.
        read.computeCustomerOrderJournalIds =
            toListString(member(j, "computeCustomerOrderJournalIds"), "computeCustomerOrderJournalIds");
        read.computeDeliveryBefore = toDateTime(member(j, "computeDeliveryBefore"), "computeDeliveryBefore");
        read.computeWarehouseCodes = toListString(member(j, "computeWarehouseCodes"), "computeWarehouseCodes");
        read.filterItemIdFrom = toChars(member(j, "filterItemIdFrom"), "filterItemIdFrom");
        read.filterItemIdTo = toChars(member(j, "filterItemIdTo"), "filterItemIdTo");
        read.filterSupplierThirdPartyIds =
            toListString(member(j, "filterSupplierThirdPartyIds"), "filterSupplierThirdPartyIds");
        read.filterFamilyCodes = toListString(member(j, "filterFamilyCodes"), "filterFamilyCodes");
        read.filterAnalyticsIds = toListString(member(j, "filterAnalyticsIds"), "filterAnalyticsIds");
        read.filterShowOnlyToOrder = toBool(member(j, "filterShowOnlyToOrder"), "filterShowOnlyToOrder");
    } catch (const std::exception& e) {
        // Reached for malformed JSON as well as for a value of the wrong kind. The object keeps
        // the defaults set at the top, not its earlier choices.
        return std::string("The order-to-supplier parameters cannot be read: ") + e.what();
    }
    *this = std::move(read);
    return {};
}

}  // namespace neska

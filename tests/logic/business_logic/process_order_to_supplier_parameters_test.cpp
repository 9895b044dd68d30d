/*
 * Checks how the parameters for supplier orders are turned into JSON and read back. toMap and
 * toJson write the fields in a fixed order and leave out empty ones that have no fixed key;
 * fromJson answers an error text, empty on success, and starts from the defaults instead of the
 * object's earlier values. The cases cover defaults, a full round trip, unreadable texts and
 * missing keys.
 */
#include "model/om_client/process_order_to_supplier_parameters.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace neska {
namespace {

using Params = ProcessOrderToSupplierParameters;

// Keeps the map's own order, so comparing the result checks the order of the keys as well as their
// presence.
std::vector<std::string> keysOf(const Json& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map.items()) keys.push_back(key);
    return keys;
}

// Of the thirteen fields, the four flags and the order method are written even at their defaults.
// The other eight, lists, texts and the date, are absent while empty.
TEST(ProcessOrderToSupplierParametersTest, DefaultsGiveTheFiveFixedKeysInOrder) {
    EXPECT_EQ(keysOf(Params{}.toMap()), (std::vector<std::string>{"recomputeAll", "recomputeOnlyFiltered",
                                                                   "showNeskaSheet", "computeOrderMethod",
                                                                   "filterShowOnlyToOrder"}));
    EXPECT_EQ(Params{}.toJson(),
              R"({"recomputeAll":false,"recomputeOnlyFiltered":false,"showNeskaSheet":false,"computeOrderMethod":0,"filterShowOnlyToOrder":false})");
}

TEST(ProcessOrderToSupplierParametersTest, EveryFieldRoundTripsInDeclarationOrder) {
    Params p;
    p.recomputeAll = true;
    p.recomputeOnlyFiltered = true;
    p.showNeskaSheet = true;
    p.computeOrderMethod = 2;
    p.computeCustomerOrderJournalIds = {"CO", "CO2"};
    // In Central European time the clocks jump from 2:00 to 3:00 in this night, so 2:30:15 does
    // not exist there; whatever moment the date holds must still come back equal.
    p.computeDeliveryBefore = DateTime::local(2026, 3, 29, 2, 30, 15);
    p.computeWarehouseCodes = {"W1"};
    p.filterItemIdFrom = "A100";
    p.filterItemIdTo = "B200";
    p.filterSupplierThirdPartyIds = {"SUP1", "SUP2"};
    p.filterFamilyCodes = {"FAM"};
    // An empty entry inside a list is a value and has to survive; only a wholly empty list is left
    // out.
    p.filterAnalyticsIds = {"", "L2"};
    p.filterShowOnlyToOrder = true;

    EXPECT_EQ(keysOf(p.toMap()),
              (std::vector<std::string>{"recomputeAll", "recomputeOnlyFiltered", "showNeskaSheet",
                                        "computeOrderMethod", "computeCustomerOrderJournalIds",
                                        "computeDeliveryBefore", "computeWarehouseCodes", "filterItemIdFrom",
                                        "filterItemIdTo", "filterSupplierThirdPartyIds", "filterFamilyCodes",
                                        "filterAnalyticsIds", "filterShowOnlyToOrder"}));
    Params back;
    // Filled beforehand to show that reading replaces a list: the result is {"FAM"}, not {"left
    // over", "FAM"}.
    back.filterFamilyCodes = {"left over"};
    ASSERT_EQ(back.fromJson(p.toJson()), "");
    EXPECT_EQ(back.recomputeAll, true);
    EXPECT_EQ(back.recomputeOnlyFiltered, true);
    EXPECT_EQ(back.showNeskaSheet, true);
    EXPECT_EQ(back.computeOrderMethod, 2);
    EXPECT_EQ(back.computeCustomerOrderJournalIds, p.computeCustomerOrderJournalIds);
    EXPECT_EQ(back.computeDeliveryBefore, p.computeDeliveryBefore);
    EXPECT_EQ(back.computeWarehouseCodes, p.computeWarehouseCodes);
    EXPECT_EQ(back.filterItemIdFrom, "A100");
    EXPECT_EQ(back.filterItemIdTo, "B200");
    EXPECT_EQ(back.filterSupplierThirdPartyIds, p.filterSupplierThirdPartyIds);
    EXPECT_EQ(back.filterFamilyCodes, p.filterFamilyCodes);
    EXPECT_EQ(back.filterAnalyticsIds, p.filterAnalyticsIds);
    EXPECT_EQ(back.filterShowOnlyToOrder, true);
    EXPECT_EQ(back.toJson(), p.toJson());
}

TEST(ProcessOrderToSupplierParametersTest, TextsThatAreNoObjectOrCannotBeReadLeaveTheDefaults) {
    struct Case {
        const char* text;
        bool answersError;
    };
    // An empty text and a JSON array are accepted without an error, though they set nothing.
    // Broken JSON and a value of the wrong type answer one.
    const Case cases[] = {
        {"", false},
        {R"(["recomputeAll", true])", false},
        {"{recomputeAll", true},
        {R"({"recomputeAll": "yes"})", true},
        {R"({"filterFamilyCodes": "FAM"})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Params p;
        // The object starts away from its defaults, so the comparison below fails if a text that
        // sets nothing, or fails halfway, leaves an old value behind.
        p.recomputeAll = true;
        p.filterFamilyCodes = {"FAM"};
        p.computeDeliveryBefore = DateTime::local(2026, 1, 1);
        const std::string error = p.fromJson(c.text);
        EXPECT_EQ(!error.empty(), c.answersError) << error;
        EXPECT_EQ(p.toJson(), Params{}.toJson());
    }
}

TEST(ProcessOrderToSupplierParametersTest, MissingKeysKeepTheirDefaults) {
    Params p;
    ASSERT_EQ(p.fromJson(R"({"showNeskaSheet": true, "filterFamilyCodes": ["F1", "F2"]})"), "");
    EXPECT_TRUE(p.showNeskaSheet);
    EXPECT_FALSE(p.recomputeAll);
    EXPECT_EQ(p.filterFamilyCodes, (std::vector<std::string>{"F1", "F2"}));
    // An absent date stays without a value rather than becoming some default day.
    EXPECT_FALSE(p.computeDeliveryBefore.has_value());
    EXPECT_TRUE(p.filterItemIdFrom.empty());
}

}  // namespace
}  // namespace neska

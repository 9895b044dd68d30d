/*
 * Pins the JSON form of a folder's access record in both directions: the exact text written, what
 * may be missing when reading, and which errors bad input gives. The tests start from one full
 * record or a minimal text and change one thing at a time. Error messages have to name the wrong
 * key, yet must not quote the text they were given.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/services/cloud_db_access.h"
#include "base/services/cloud_db_access_json.h"

namespace neska {
namespace {

using Json = nlohmann::ordered_json;

// The values are picked to be easily damaged: a number beyond 32 bits (9000000000), blanks around
// a code, a non-ASCII letter and an expiry with milliseconds.
CloudDbAccess fullAccess() {
    CloudDbAccess a;
    a.dbType = "logistics";
    a.dbName = "ACME";
    a.dbToken = "tok-123";
    a.dbTokenExpiringDate = DateTime::utc(2025, 3, 1, 10, 20, 30, 123);
    a.prefixId = "AB";
    a.databaseId = 9000000000;
    a.companyId = 12;
    a.resellerId = 3;
    a.companyCode = " C01 ";
    a.companyVatCountry = "BE";
    a.companyVatNumber = "0123456789";
    a.serialNumber = "SN-é";
    return a;
}

TEST(CloudDbAccessTest, WritesKeysInOrderAndReadsBackTheSameRecord) {
    CloudDbAccess a = fullAccess();
    // Compared as whole text, so a change in the order of keys fails as well as a change in
    // values.
    EXPECT_EQ(a.toJsonText(),
              R"({"dbType":"logistics","dbName":"ACME","dbToken":"tok-123",)"
              R"("dbTokenExpiringDate":"2025-03-01T10:20:30.123Z","prefixId":"AB","databaseId":9000000000,)"
              R"("companyId":12,"resellerId":3,"companyCode":" C01 ","companyVatCountry":"BE",)"
              R"("companyVatNumber":"0123456789","serialNumber":"SN-é"})");
    EXPECT_EQ(CloudDbAccess::fromJsonText(a.toJsonText()), a);
    EXPECT_EQ(cloudDbAccessFromJson(cloudDbAccessToJson(a)), a);

    // A local expiry keeps its frame through the round trip.
    a.dbTokenExpiringDate = DateTime::local(2026, 1, 2, 3, 4, 5);
    EXPECT_EQ(CloudDbAccess::fromJsonText(a.toJsonText()), a);
}

TEST(CloudDbAccessTest, OptionalKeysDefaultAndExpiryMayBeAbsent) {
    const std::string required = R"("dbType":"local-only","dbName":"X","dbToken":"","prefixId":"AB")";
    // Four ways to have no expiry: the key is absent (first and last), null, or a text that is no
    // date. The last one also gives null for a text and a number that have defaults.
    for (const std::string& extra : {std::string(), std::string(R"(,"dbTokenExpiringDate":null)"),
                                    std::string(R"(,"dbTokenExpiringDate":"next tuesday")"),
                                    std::string(R"(,"companyCode":null,"databaseId":null)")}) {
        CloudDbAccess a = CloudDbAccess::fromJsonText("{" + required + extra + "}");
        EXPECT_FALSE(a.dbTokenExpiringDate) << extra;
        EXPECT_EQ(a.companyCode, "");
        EXPECT_EQ(a.databaseId, 0);
        // The id isn't among the written keys, so a record that was read keeps this default.
        EXPECT_EQ(a.id, std::numeric_limits<int64_t>::min());
        Json written = cloudDbAccessToJson(a);
        // A missing expiry is written as null; the key itself stays in the text.
        EXPECT_TRUE(written.at("dbTokenExpiringDate").is_null());
        EXPECT_FALSE(cloudDbAccessFromJson(written).dbTokenExpiringDate);
    }
    // Lenient dates: no milliseconds, an offset.
    EXPECT_EQ(CloudDbAccess::fromJsonText("{" + required + R"(,"dbTokenExpiringDate":"2025-03-01T11:20:30+01:00"})")
                  .dbTokenExpiringDate,
              DateTime::utc(2025, 3, 1, 10, 20, 30));
}

TEST(CloudDbAccessTest, MissingRequiredKeysAndWrongTypesAreTypeErrors) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"prefixId", "prefixId"},           // removed
        {"dbName", R"("dbName":null)"},     // null
        {"dbType", R"("dbType":7)"},        // number for a text
        {"dbToken", R"("dbToken":["x"])"},  // list for a text
        {"databaseId", R"("databaseId":"12")"},
        {"companyId", R"("companyId":1.5)"},
        {"resellerId", R"("resellerId":18446744073709551615)"},
        {"companyCode", R"("companyCode":5)"},
        {"serialNumber", R"("serialNumber":false)"},
        {"dbTokenExpiringDate", R"("dbTokenExpiringDate":20250301)"},
    };
    // A change equal to the key's name means removal; anything else is a JSON fragment whose value
    // replaces the good one. The record is rebuilt for each case, so only one key is wrong at a
    // time.
    for (const auto& [key, change] : cases) {
        Json j = cloudDbAccessToJson(fullAccess());
        if (change == key) {
            j.erase(key);
        } else {
            Json patch = Json::parse("{" + change + "}");
            j[key] = patch[key];
        }
        try {
            cloudDbAccessFromJson(j);
            // Reached only when nothing was thrown. An exception of another type isn't caught here
            // and fails the test as well.
            ADD_FAILURE() << key << " was accepted";
        } catch (const std::invalid_argument& e) {
            // The key is looked for with its quotes, as in "dbName", so a mere part of a longer
            // word doesn't count.
            EXPECT_NE(std::string(e.what()).find("\"" + key + "\""), std::string::npos) << e.what();
        }
    }
}

TEST(CloudDbAccessTest, TextThatIsNotAnObjectIsRefusedWithoutQuotingIt) {
    // A list, an object cut short and an empty text: the first is valid JSON, the other two
    // aren't.
    for (const std::string text : {R"(["x"])", R"({"dbToken":"SECRET)", ""}) {
        try {
            CloudDbAccess::fromJsonText(text);
            ADD_FAILURE() << text << " was accepted";
        } catch (const std::invalid_argument& e) {
            // The input may hold a token, so the message must not repeat it.
            EXPECT_EQ(std::string(e.what()).find("SECRET"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace neska

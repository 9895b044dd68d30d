#include "logic/services/sync_service_export.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "support/cloud_folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// A cloud folder whose server is a local test server speaking the server's protocol.
class LookupCloudTest : public test::CloudFolderTest {
protected:
    // The server holds one table, or none.
    void serverHasTable(const std::string& json) {
        server.get("/codes", [json](const httplib::Request&, httplib::Response& res) {
            res.set_content(json.empty() ? "[]" : "[" + json + "]", "application/json");
        });
    }
};

TEST_F(LookupCloudTest, ATableTheServerHasIsNotCreatedHere) {
    const struct {
        const char* server;
        const char* expected;
    } cases[] = {
        {R"({"sqlid":5,"tableid":2,"name":"UNIT"})",
         "Can't create the lookup table 'UNIT' because it already exists on the server (with with the same id 2)"},
        {R"({"sqlid":5,"tableid":2,"name":"VAT"})",
         "Can't create the lookup table 'UNIT' with the id 2 because the lookup table 'VAT' already exists with the same id"},
        {R"({"sqlid":5,"tableid":9,"name":"UNIT"})",
         "Can't create the lookup table 'UNIT' because it already exists on the server with a different id (9)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        serverHasTable(c.server);
        EXPECT_EQ(LookupTableLDAO::getByName("UNIT").error(), c.expected);
        EXPECT_EQ(LookupTableLDAO::lastError(), c.expected);
        EXPECT_EQ(must(LookupTableLDAO::countAllSync()), 0);
        // The codes of a table that could not be made are not counted as none: the refusal is said.
        EXPECT_EQ(LookupCodeLDAO("UNIT", false).getCount().error(), c.expected);
    }
    // The where text asks by name and id, the name quoted.
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().params.find("where")->second, "[name] = 'UNIT' OR [tableid] = 2");
}

TEST_F(LookupCloudTest, ANewTableIsPostedAtOnceAndRemovedWhenThePostFails) {
    serverHasTable("");
    server.post("/codes", [](const httplib::Request&, httplib::Response& res) { res.set_content("0", "text/plain"); });
    EXPECT_FALSE(LookupTableLDAO::getByName("UNIT").ok());
    EXPECT_EQ(LookupTableLDAO::lastError(), "Can't create the lookup table 'UNIT' for an unknown reason.");
    EXPECT_EQ(must(LookupTableLDAO::countAllSync()), 0);

    server.post("/codes", [](const httplib::Request&, httplib::Response& res) { res.set_content("41", "text/plain"); });
    auto unit = LookupTableLDAO::getByName("UNIT");
    ASSERT_TRUE(unit.ok()) << unit.error();
    EXPECT_EQ(unit->externalIntId, 41);
    // Stored unmarked: the server has it already.
    auto stored = must(LookupTableLDAO::get(unit->id));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->isToSynchronize);
    EXPECT_EQ(stored->externalIntId, 0);

    // A server that cannot be reached blocks the creation.
    server.stop();
    EXPECT_FALSE(LookupTableLDAO::getByName("VAT").ok());
    EXPECT_EQ(LookupTableLDAO::lastError().rfind("Can't create the lookup table 'VAT' because it's not possible to check "
                                                 "on the server if it already exists.\n",
                                                 0),
              0u)
        << "[" << LookupTableLDAO::lastError() << "]";
    EXPECT_EQ(LookupTableLDAO::lastError().find("[rethrow]"), std::string::npos);
}

TEST_F(LookupCloudTest, DeletingACodeTheServerHasAsksTheServerFirst) {
    serverHasTable("");
    server.post("/codes", [](const httplib::Request&, httplib::Response& res) { res.set_content("41", "text/plain"); });
    LookupCodeLDAO units("UNIT");
    LookupCode kg = LookupCodeLDAO::create();
    kg.code = "KG";
    kg.valueAlphas[0] = "KG";
    ASSERT_EQ(units.save(kg), "");
    kg.externalIntId = 300;
    ASSERT_EQ(LookupCodeLDAO::justSaveSync(kg), "");

    // A server delete that fails leaves the code as it was.
    server.del("/incodes.*", [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_content("", "text/plain");
    });
    EXPECT_EQ(LookupCodeLDAO::delete_(kg), "Access to the cloud server denied");
    EXPECT_FALSE(kg.deleted);
    EXPECT_FALSE(must(LookupCodeLDAO::getSync(kg.id))->deleted);

    // softDelete never calls the server.
    const int64_t deletes = requestsTo("DELETE", server.requests().empty() ? "" : server.requests().back().path);
    LookupCode copy = kg;
    ASSERT_EQ(units.softDelete(copy), "");
    EXPECT_EQ(requestsTo("DELETE", server.requests().back().path), deletes);
    copy.deleted = false;
    ASSERT_EQ(units.save(copy), "");

    server.del("/incodes.*", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    kg = *must(LookupCodeLDAO::getSync(kg.id));
    ASSERT_EQ(LookupCodeLDAO::delete_(kg), "");
    EXPECT_TRUE(must(LookupCodeLDAO::getSync(kg.id))->deleted);
    EXPECT_FALSE(must(LookupCodeLDAO::getSync(kg.id))->isToSynchronize);

    // Undeleting asks the server whether it holds the same key; the keys that agree are listed.
    server.get("/incodes", [&kg](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"sqlid":999,"uuid":")" + kg.sysUId + R"(","incodesid":"OTHER","tableid":2,"valas":["KG"],"vala1":"KG"}])",
                        "application/json");
    });
    const std::string refused = LookupCodeLDAO::delete_(kg);
    EXPECT_EQ(refused, "Another lookupCode with the same key already exists on the server.\n"
                       "KG has the same key:\n- sysUID/uuid = " + kg.sysUId + "\n- lookupTableId-code/tableid-vala1 = 2-KG");
    EXPECT_TRUE(must(LookupCodeLDAO::getSync(kg.id))->deleted);
    const auto requests = server.requests();
    EXPECT_EQ(requests.back().params.find("where")->second,
              "[sqlid] = 300 OR [uuid] = '" + kg.sysUId + "' OR [incodesid] = '" + kg.lookupCodeId +
                  "' OR ([tableid] = 2 AND [vala1] = 'KG') ");

    server.get("/incodes", [](const httplib::Request&, httplib::Response& res) { res.set_content("[]", "application/json"); });
    EXPECT_EQ(LookupCodeLDAO::delete_(kg), "");
    EXPECT_FALSE(must(LookupCodeLDAO::getSync(kg.id))->deleted);
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "incodes");
}

}  // namespace
}  // namespace neska

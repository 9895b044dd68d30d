/*
 * Checks the administration and set-up records against exact JSON texts, fixed-width list rows,
 * one-line descriptions, type errors and access by field name. JSON text goes in through either
 * the generic BaseOM reader or a record's own static reader, and the result is compared as text or
 * field by field. Records read by the generic path share nine base keys such as sqlid and uuid;
 * the Admin classes and TableLastSync have key sets and required keys of their own. The constants
 * and small templates at the top feed several tests, so changing one of them moves many
 * expectations at once.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model/om_api/access_right.h"
#include "model/om_api/admin_company.h"
#include "model/om_api/admin_log.h"
#include "model/om_api/admin_user.h"
#include "model/om_api/analytics.h"
#include "model/om_api/analytics_structure.h"
#include "model/om_api/booking_category.h"
#include "model/om_api/custom_field.h"
#include "model/om_api/custom_table.h"
#include "model/om_api/language_context.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/record_json.h"
#include "model/om_api/status.h"
#include "model/om_api/table_last_sync.h"
#include "model/om_api/user.h"
#include "model/om_api/user_group.h"

using namespace neska;

namespace {

const std::string kUuid = "3f0c1a2e-dead-11ee-8000-0242ac120002";

// The text opens a JSON object and stops after a comma, so it parses only once a record's own keys
// and a closing brace are appended. The two stamps differ in form: a Z with three decimals marks a
// UTC time, while the one without Z carries six decimals, and both must come back unchanged. The
// uuid has to stay equal to kUuid, because the description checks read it from here and compare
// with that constant.
const std::string kBase = R"({"sqlid":42,"deleted":false,"options":"","customs":"{\"colour\":\"red\"}",)"
                          R"("s_credate":"2024-03-05T10:00:00.000Z","s_moddate":"2024-03-05T11:30:00.250123",)"
                          R"("s_creuid":"AB JO","s_moduid":"AB JO","uuid":"3f0c1a2e-dead-11ee-8000-0242ac120002",)";

// Reads through the generic template in BaseOM and writes straight back, so any difference in the
// returned text comes from the field table or the conversions of R.
template <typename R>
std::string viaBase(const std::string& text) {
    return BaseOM::fromJsonText<R>(text).toJsonText();
}

// For records that supply their own static fromJsonText. Their texts do not begin with the base
// keys, so they are not built on kBase.
template <typename R>
std::string viaOwn(const std::string& text) {
    return R::fromJsonText(text).toJsonText();
}

// Function pointers for different record types fit one table because std::function hides the type.
// The name serves only to label a failing case.
struct RoundTrip {
    const char* name;
    std::string text;
    std::function<std::string(const std::string&)> readWrite;
};

}  // namespace

// Equality of the whole text pins key order, number form, date form and escaping together. Memo
// values are given as empty texts and not as null, because a null memo is read as a present empty
// text and would be written back differently.
TEST(AdminRecordsTest, ServerPayloadsRoundTripToTheSameText) {
    const std::vector<RoundTrip> cases = {
        {"CustomTable", kBase + R"("tableid":"projects","lib":"Projects","note":"yearly"})", viaBase<CustomTable>},
        {"CustomField",
         kBase + R"("tableid":"projects","field_name":"budget","field_type":"N","field_len":12,"field_dec":2,)"
                 R"("count":"","size":"BUDGET","primarykey":false,"search":1,"defview":2,"looktable":"",)"
                 R"("libs":["Budget","Budget","Begroting"],"properties":""})",
         viaBase<CustomField>},
        {"AnalyticsStructure",
         kBase + R"("file":"A","number":"1","subfamily":true,"names":["Family","Famille","Familie"],)"
                 R"("fromfile":"C","fromnumber":"2","listjnl":"VF\r\nVC","len":6})",
         viaBase<AnalyticsStructure>},
        {"Analytics",
         kBase + R"("file":"A","number":"2","code":"SHOES","parentid":"WEAR","names":["Shoes","Chaussures"],)"
                 R"("note":"","poshide":true})",
         viaBase<Analytics>},
        {"BookingCategory",
         kBase + R"("accid":"BE01","custaccid":"BE","artaccid":"GOODS","saleacc":"700000","buyacc":"604000",)"
                 R"("anas":["100",""]})",
         viaBase<BookingCategory>},
        {"Status",
         kBase + R"("file":"D","type":"VF","status":"OP","names":["Open","Ouvert"],"order":1,"mandatory":true,)"
                 R"("gstatus":"O"})",
         viaBase<Status>},
        {"User",
         kBase + R"("userid":"JO","userlang":"F","username":"Jo Peeters","email":"jo@example.com",)"
                 R"("emailsign":"Jo\r\nSales","userpswd":123456789012,"ugrouplist":"ADMIN\r\nSALES","userpos":true,)"
                 R"("agentlist":""})",
         viaBase<User>},
        {"UserGroup", kBase + R"("ugroupid":"SALES","libs":["Sales","Ventes","Verkoop"],"rights":"M.DOC;J.VF"})",
         viaBase<UserGroup>},
        {"AccessRight",
         kBase + R"("rightsid":"J.VF","ugroupid":"SALES","view":true,"add":true,"mod":false,"del":false,)"
                 R"("print":true,"export":false,"import":true})",
         viaBase<AccessRight>},
        {"LookupTable",
         kBase + R"("tableid":12,"name":"STOCK","prompts":["Warehouses","Dépôts","Magazijnen"],"type":6,)"
                 R"("uselang":false,"button":"Warehouse","titleas":["Code","Name"],"lenas":[10,40],"picas":["",""],)"
                 R"("titlens":["Order"],"lenns":[4],"picns":["9999"],"titlels":["Not in back orders"],)"
                 R"("titlem":"Note"})",
         viaBase<LookupTable>},
        {"TableLastSync",
         R"({"tableName":"dochead","isUpdatedOnly":true,"changeTrackingVersion":1234,)"
         R"("lastUpdate":"2024-03-05T10:00:00.000Z","filter":"journalId = 'VF' ","count":17,"maxSqlId":9876})",
         viaOwn<TableLastSync>},
        {"AdminLog",
         R"({"sqlId":7,"source":"C","reseller_Id":3,"databaseToken_Id":11,"database_Id":5,"level":5,)"
         R"("message":"ERR:disk full","stackTrace":"","count":2,"deleted":false,"created":"2024-03-05T10:00:00.000Z",)"
         R"("modified":null,"createdBy":"SYSTEM  ","modifiedBy":"SYSTEM  "})",
         viaOwn<AdminLog>},
        {"AdminCompany",
         R"({"sqlId":77,"code":"ACME","name":"Acme Tools","reseller_Id":3,"address":"Rue Haute 1, 1000 Brussels",)"
         R"("phone":"+32 2 000 00 00","vatCountry":"BE","vatNumber":"0123456789","contact":"Jo",)"
         R"("email":"info@example.com",)"
         R"("language":"FR","serialNumber":"SN-1","comment":"","cloudStorageProvider":"","cloudStorageJson":"",)"
         R"("emailProvider":"smtp","emailJson":"{}","emailProvidersJson":"[]","peppolStart":"2024-01-02T08:00:00.000",)"
         R"("peppolStartUser_Id":9,"peppolIBANs":"BE71096123456769","peppolVatId":"v-1","peppolNameId":"n-1",)"
         R"("peppolIBANIds":"i-1","peppolHistory":"","peppolReasonBlocked":"","deleted":false,)"
         R"("created":"2023-05-01T09:00:00.000Z","modified":"2024-01-02T08:00:00.000Z","createdBy":"admin",)"
         R"("modifiedBy":"admin "})",
         viaOwn<AdminCompany>},
        {"AdminUser",
         R"({"sqlId":88,"login":"jo","password":"hashed","email":"jo@example.com","language":"FR","company_Id":77,)"
         R"("reseller_Id":3,"logisticsUserid":"JO","mobile":"","firstName":"Jo","lastName":"Peeters","role":2,)"
         R"("comment":"","start":"2023-05-01T00:00:00.000","stop":null,"deleted":false,"created":null,"modified":null,)"
         R"("createdBy":"","modifiedBy":""})",
         viaOwn<AdminUser>},
    };
    // Trailing blanks count too: the log's user stamps "SYSTEM  " and the bookmark's filter, which
    // ends in a blank, have to survive the trip.
    for (const RoundTrip& c : cases) EXPECT_EQ(c.readWrite(c.text), c.text) << c.name;
}

// A column is as wide as its values need or as its title, whichever the record specifies, plus one
// separating blank. For example "tableid" followed by 14 blanks makes 21 characters: 20 for the
// value and one separator. Titles and rows must agree on this, or the columns no longer line up.
TEST(AdminRecordsTest, RowsHaveTheSpecifiedWidths) {
    // The uuid title takes 4 + 33 = 37 characters, which is a 36-character uuid and its separator.
    // The id and sqlid columns are 8 wide plus a blank, so "12" is followed by seven blanks in the
    // row tail.
    const std::string titleTail = "d id       sqlid    uuid" + std::string(33, ' ') + "s_moduid ";
    const std::string rowTail = "  12       42       " + kUuid + " AB JO ";
    // Gives a record the values that rowTail expects. It takes a BaseOM reference, so one lambda
    // serves all the record types in the table.
    auto stored = [](BaseOM& r) {
        r.id = 12;
        r.externalIntId = 42;
        r.sysUId = "3f0c1a2e-dead-11ee-8000-0242ac120002";
        r.sysModificationUserId = "AB JO";
    };
    auto sp = [](int n) { return std::string(n, ' '); };

    CustomTable table;
    table.apiTableId = "projects";
    table.name = "Projects";
    CustomField field;
    field.apiTableId = "projects_of_the_year_2024";  // 25 characters: cut to 20
    field.apiFieldName = "budget";
    field.apiFieldType = "N";
    field.apiFieldLength = 12;
    field.apiFieldDecimals = 2;
    AnalyticsStructure plan;
    plan.entity = "A";
    plan.level = "1";
    plan.isChildOfPreviousLevel = true;
    Analytics code;
    code.entity = "A";
    code.level = "2";
    code.analyticsId = "SHOES";
    code.parentId = "WEAR";
    Status status;
    status.entity = "D";
    status.journalType = "VF";
    status.status = "OP";
    User user;
    user.userId = "JO";
    UserGroup group;
    group.userGroupId = "SALES";
    AccessRight right;
    right.accessRightId = "J.VF";
    right.userGroupId = "SALES";
    right.canView = true;
    LookupTable lookupTable;
    lookupTable.lookupTableId = 12;
    lookupTable.name = "STOCK";

    // Holds a pointer because the loop changes the record before printing it. Title and row cover
    // just the record's own columns; the common tail is added in the comparison.
    struct Row {
        BaseOM* record;
        std::string title;
        std::string row;
    };
    const std::vector<Row> rows = {
        {&table, "tableid" + sp(14) + "lib" + sp(18), "projects" + sp(13) + "Projects" + sp(13)},
        {&field, "tableid" + sp(14) + "field_name field_type field_len field_dec ",
         "projects_of_the_year budget" + sp(5) + "N" + sp(10) + "12" + sp(8) + "2" + sp(9)},
        {&plan, "file number subfamily ", "A" + sp(4) + "1" + sp(6) + "X" + sp(9)},
        {&code, "file number code" + sp(7) + "parentid" + sp(3),
         "A" + sp(4) + "2" + sp(6) + "SHOES" + sp(6) + "WEAR" + sp(7)},
        {&status, "file type status ", "D" + sp(4) + "VF" + sp(3) + "OP" + sp(5)},
        {&user, "userid" + sp(3), "JO" + sp(7)},
        {&group, "ugroupid ", "SALES" + sp(4)},
        {&right, "rightsid" + sp(13) + "ugroupid view mod" + sp(2), "J.VF" + sp(17) + "SALES" + sp(4) + "X" + sp(9)},
        {&lookupTable, "tableid name" + sp(17), "12" + sp(6) + "STOCK" + sp(16)},
    };
    for (const Row& r : rows) {
        // This also prepares the check after the loop: plan keeps id 12, server id 42, the uuid
        // and the user from here, and its later row is expected to show them.
        stored(*r.record);
        const std::string& name = r.record->schema().className;
        EXPECT_EQ(r.record->rowTitle(), r.title + titleTail) << name;
        EXPECT_EQ(r.record->rowString(), r.row + rowTail) << name;
    }

    // A plan that does not hang under the previous one shows blanks in the subfamily column;
    // a deleted record an "X" in column d.
    plan.isChildOfPreviousLevel = false;
    // With the subfamily flag off, that column gives 10 blanks, 9 for its width and one separator,
    // so the "X" that follows belongs to the deleted column and not to subfamily.
    plan.deleted = true;
    EXPECT_EQ(plan.rowString(), "A" + sp(4) + "1" + sp(6) + sp(10) + "X 12       42       " + kUuid + " AB JO ");
}

// A description is a run of "label = value " pairs, each closed by a blank, that uses property
// names and not JSON keys. Passing true appends the server id and uuid for the classes that
// support it.
TEST(AdminRecordsTest, DescriptionsUseTheLabelsOfEachClass) {
    // The key "x" is there to follow the comma that ends kBase. No record here reads it, so it
    // also shows that an unknown key is ignored.
    Json base = Json::parse(kBase + R"("x":0})");
    // Works on a copy, so the keys of one record do not leak into the next. Own keys are set after
    // the base ones and would replace a base key of the same name.
    auto with = [&base](const char* own) {
        Json j = base;
        Json o = Json::parse(own);
        for (auto& [k, v] : o.items()) j[k] = v;
        return j;
    };
    const std::string tail = "externalIntId = 42 sysUId = " + kUuid + " ";
    // The record is held by reference, so each one must be a named variable that outlives the
    // table.
    struct Case {
        const BaseOM& record;
        std::string expected;
        bool idsAdded;
    };
    CustomTable table = fromJson<CustomTable>(with(R"({"tableid":"projects","lib":"Projects"})"));
    CustomField field = fromJson<CustomField>(
        with(R"({"tableid":"t","field_name":"f","field_type":"N","field_len":12,"field_dec":2})"));
    AnalyticsStructure plan = fromJson<AnalyticsStructure>(with(R"({"file":"A","number":"1","subfamily":true})"));
    Analytics code = fromJson<Analytics>(with(R"({"file":"A","number":"2","code":"SHOES","parentid":"WEAR"})"));
    Status status = fromJson<Status>(with(R"({"file":"D","type":"VF","status":"OP"})"));
    UserGroup group = fromJson<UserGroup>(with(R"({"ugroupid":"SALES"})"));
    AccessRight right = fromJson<AccessRight>(with(R"({"rightsid":"J.VF","ugroupid":"SALES","view":true})"));
    // The buying account is set here yet missing from the expected text: a description shows a
    // chosen part of the fields, not the whole record.
    BookingCategory category = fromJson<BookingCategory>(
        with(R"({"accid":"BE01","custaccid":"BE","artaccid":"GOODS","saleacc":"700000","buyacc":"604000"})"));
    const std::vector<Case> cases = {
        {table, "apiTableId = projects name = Projects ", true},
        {field, "apiTableId = t apiFieldName = f apiFieldType = N apiFieldLength = 12 apiFieldDecimals = 2 ", true},
        {plan, "entity = A level = 1 isChildOfPreviousLevel = true ", true},
        {code, "entity = A level = 2 analyticsId = SHOES parentId = WEAR ", true},
        {status, "entity = D journalType = VF status = OP ", true},
        {group, "userGroupId = SALES ", true},
        {right, "accessRightId = J.VF userGroupId = SALES canView = true canModify = false ", true},
        // A booking category never adds the server id pairs.
        {category,
         "bookingCategoryId = BE01 thirdPartyBookingCategoryId = BE itemBookingCategory = GOODS saleAccount = 700000 ",
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.record.toString(), c.expected);
        // When idsAdded is false the argument must change nothing, so the same text is expected
        // with and without it.
        EXPECT_EQ(c.record.toString(true), c.expected + (c.idsAdded ? tail : ""));
    }

    // The administration classes ignore the request for ids. The company has server id 5 set and
    // its description still ends after the name, and a log entry describes itself as an empty
    // text.
    AdminCompany company;
    company.code = "ACME";
    company.name = "Acme Tools";
    company.externalIntId = 5;
    EXPECT_EQ(company.toString(true), "code = ACME name = Acme Tools ");
    AdminUser adminUser;
    adminUser.login = "jo";
    adminUser.password = "secret";
    EXPECT_EQ(adminUser.toString(true), "login = jo ");  // the password is never shown
    AdminLog log;
    log.message = "ERR:x";
    EXPECT_EQ(log.toString(true), "");
}

// Some properties exist only in memory: they are neither taken from JSON nor written to it, even
// when a key of the same name arrives. Memo fields are optional, and reading JSON always leaves
// them present.
TEST(AdminRecordsTest, LocalFieldsNeverTravelAndMemosComeBackPresent) {
    CustomField f = fromJson<CustomField>(
        Json::parse(R"({"tableName":"Projects","fieldName":"budget","tableid":"projects","libs":[null,"Budget  "]})"));
    EXPECT_EQ(f.tableName, "");
    EXPECT_EQ(f.fieldName, "");
    // A null inside a list of texts becomes an empty text, so the later labels keep their
    // positions; "Budget  " loses its trailing blanks.
    EXPECT_EQ(f.labels, (std::vector<std::string>{"", "Budget"}));
    f.tableName = "Projects";
    Json out = recordToJson(f);
    EXPECT_FALSE(out.contains("tableName"));
    EXPECT_FALSE(out.contains("fieldName"));
    EXPECT_EQ(out["properties"], "");  // a memo read from JSON is present

    // An absent memo does not survive a round trip as absent: a new table writes null, and reading
    // that null gives a present, empty text. Code that tells the two apart must do so before the
    // record travels.
    CustomTable t;
    Json tj = recordToJson(t);
    EXPECT_TRUE(tj["note"].is_null());
    CustomTable back = fromJson<CustomTable>(tj);
    ASSERT_TRUE(back.comment.has_value());
    EXPECT_EQ(*back.comment, "");

    // The language is reachable by name through getField although it has no JSON key, so being a
    // declared field and being written are separate matters.
    LanguageContext language("F");
    EXPECT_EQ(recordToJson(language).size(), 9u);  // the base keys only: never stored
    EXPECT_EQ(std::get<std::string>(*language.getField("language")), "F");
}

// A null or missing value falls back to the default of its kind, and a number with decimals is
// cut, not rounded: 2.7 gives 2. A value of another JSON kind is refused rather than converted, so
// the text "10" does not become the number 10.
TEST(AdminRecordsTest, ValuesConvertByKindAndWrongKindsAreTypeErrors) {
    CustomField f = fromJson<CustomField>(Json::parse(R"({"field_len":10.0,"primarykey":null,"search":2.7})"));
    EXPECT_EQ(f.apiFieldLength, 10);
    EXPECT_FALSE(f.isPrimaryKey);
    EXPECT_EQ(f.searchOrder, 2);

    User u = fromJson<User>(Json::parse(R"({"userpswd":123456.0,"userid":"  JO  "})"));
    EXPECT_EQ(u.passwordHash, 123456);
    EXPECT_EQ(u.userId, "  JO");  // leading blanks stay
    EXPECT_EQ(fromJson<User>(Json::object()).passwordHash, 0);
    EXPECT_EQ(fromJson<Status>(Json::parse(R"({"order":2.7,"mandatory":null})")).displayOrder, 2);

    // Rights that the server leaves out are read as not granted.
    AccessRight r = fromJson<AccessRight>(Json::parse(R"({"rightsid":"J.VF","ugroupid":"SALES"})"));
    EXPECT_FALSE(r.canView || r.canAdd || r.canModify || r.canDelete || r.canPrint || r.canExport || r.canImport);

    // Each read is wrapped in a function so that it runs inside EXPECT_THROW. Called while the
    // list is being built, the first exception would end the test.
    const std::vector<std::pair<const char*, std::function<void()>>> bad = {
        {"field_len text", [] { fromJson<CustomField>(Json::parse(R"({"field_len":"10"})")); }},
        {"count number", [] { fromJson<CustomField>(Json::parse(R"({"count":3})")); }},
        {"names text", [] { fromJson<Status>(Json::parse(R"({"names":"Open"})")); }},
        {"poshide text", [] { fromJson<Analytics>(Json::parse(R"({"poshide":"T"})")); }},
        {"libs numbers", [] { fromJson<UserGroup>(Json::parse(R"({"libs":[1]})")); }},
        {"view number", [] { fromJson<AccessRight>(Json::parse(R"({"view":1})")); }},
        {"len text", [] { fromJson<AnalyticsStructure>(Json::parse(R"({"len":"6"})")); }},
        {"anas text", [] { fromJson<BookingCategory>(Json::parse(R"({"anas":"100"})")); }},
        {"lib number", [] { fromJson<CustomTable>(Json::parse(R"({"lib":3})")); }},
        {"uselang text", [] { fromJson<LookupTable>(Json::parse(R"({"uselang":"T"})")); }},
        {"rights number", [] { fromJson<UserGroup>(Json::parse(R"({"rights":1})")); }},
    };
    for (const auto& [name, read] : bad) EXPECT_THROW(read(), TypeError) << name;
}

// Unlike the generic records, these demand three keys: a whole-number sqlId and the texts
// createdBy and modifiedBy. Other keys may be missing, but one that is present must still have the
// right kind.
TEST(AdminRecordsTest, AdministrationRecordsNeedTheServerIdAndTheStampUsers) {
    const std::string ok = R"({"sqlId":1,"createdBy":"SYSTEM  ","modifiedBy":"x","message":"m  "})";
    AdminLog log = AdminLog::fromJsonText(ok);
    EXPECT_EQ(log.createdBy, "SYSTEM  ");  // taken as it stands
    EXPECT_EQ(log.message, "m");
    // The local id is not filled from the server's answer. It stays at the smallest 64-bit
    // integer, the mark of a record not yet stored locally.
    EXPECT_EQ(log.id, std::numeric_limits<int64_t>::min());

    // The cases cover a required key that is missing, null or of the wrong kind, a sqlId with a
    // fraction, a top level that is not an object, and text that is not JSON. A parse failure
    // surfaces as TypeError too, so callers have one exception to catch.
    for (const char* bad : {R"({"createdBy":"a","modifiedBy":"b"})",
                            R"({"sqlId":null,"createdBy":"a","modifiedBy":"b"})",
                            R"({"sqlId":1.5,"createdBy":"a","modifiedBy":"b"})",
                            R"({"sqlId":"1","createdBy":"a","modifiedBy":"b"})",
                            R"({"sqlId":1,"modifiedBy":"b"})", R"({"sqlId":1,"createdBy":null,"modifiedBy":"b"})",
                            R"({"sqlId":1,"createdBy":"a","modifiedBy":3})",
                            "[]", "{broken"}) {
        EXPECT_THROW(AdminLog::fromJsonText(bad), TypeError) << bad;
        EXPECT_THROW(AdminUser::fromJsonText(bad), TypeError) << bad;
        EXPECT_THROW(AdminCompany::fromJsonText(bad), TypeError) << bad;
    }
    EXPECT_THROW(AdminLog::fromJsonText(R"({"sqlId":1,"createdBy":"a","modifiedBy":"b","level":"5"})"), TypeError);

    // A decimal form is accepted for sqlId when it has no fraction: 2.0 gives 2, whereas 1.5 is
    // refused above.
    AdminUser user = AdminUser::fromJsonText(R"({"sqlId":2.0,"role":2.0,"createdBy":"","modifiedBy":""})");
    EXPECT_EQ(user.externalIntId, 2);
    EXPECT_EQ(user.role, 2);

    // Own texts lose their trailing blanks while the user stamps keep them, so "ACME  " becomes
    // "ACME" but "a " stays as it is. A date that was not sent stays absent and is written as
    // null.
    AdminCompany company =
        AdminCompany::fromJsonText(R"({"sqlId":3,"code":"ACME  ","createdBy":"a ","modifiedBy":""})");
    EXPECT_EQ(company.code, "ACME");
    EXPECT_EQ(company.createdBy, "a ");
    EXPECT_FALSE(company.peppolStart);
    EXPECT_TRUE(company.toJson()["peppolStart"].is_null());

    // The key list is compared in order, so moving a field in the record breaks this check even if
    // no key is added or lost.
    Json fresh = AdminLog().toJson();
    std::vector<std::string> keys;
    for (auto& [k, v] : fresh.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"sqlId", "source", "reseller_Id", "databaseToken_Id", "database_Id",
                                              "level", "message", "stackTrace", "count", "deleted", "created",
                                              "modified", "createdBy", "modifiedBy"}));
    // The server id of a new entry is 0, unlike the local id, which starts at the smallest
    // integer.
    EXPECT_EQ(fresh["sqlId"], 0);
    EXPECT_TRUE(fresh["created"].is_null());
}

// setField returns an empty text on success and a message otherwise. It does not convert: the
// value must already have the kind of the field, and a refused value leaves the field as it was.
TEST(AdminRecordsTest, AdministrationCommonFieldsAreSetByNameWithTheirTypes) {
    AdminLog log;
    EXPECT_NE(log.setField("externalIntId", std::string("12")), "");
    EXPECT_EQ(log.externalIntId, 0);
    // The value is a variant, so writing int64_t out picks the integer alternative that the field
    // expects.
    EXPECT_EQ(log.setField("externalIntId", int64_t{12}), "");
    EXPECT_EQ(log.setField("id", int64_t{3}), "");
    EXPECT_EQ(log.setField("isToSynchronize", true), "");
    EXPECT_EQ(log.setField("synchronizeError", std::string("offline")), "");
    EXPECT_EQ(log.setField("created", DateTime::local(2024, 3, 5)), "");
    // An empty alternative clears an optional date. A date given as text is refused, even in ISO
    // form, because parsing belongs to the JSON reader.
    EXPECT_EQ(log.setField("modified", std::monostate{}), "");
    EXPECT_NE(log.setField("modified", std::string("2024-03-05")), "");
    EXPECT_NE(log.setField("deleted", int64_t{1}), "");
    EXPECT_NE(log.setField("nothing", int64_t{1}), "");
    EXPECT_EQ(log.externalIntId, 12);
    EXPECT_EQ(log.id, 3);
    EXPECT_TRUE(log.isToSynchronize);
    EXPECT_EQ(log.synchronizeError, "offline");
    EXPECT_EQ(*log.created, DateTime::local(2024, 3, 5));
    log.level = 6;
    EXPECT_EQ(std::get<int64_t>(*log.getField("level")), 6);
    // The local fields never travel.
    Json j = log.toJson();
    EXPECT_FALSE(j.contains("id") || j.contains("isToSynchronize") || j.contains("synchronizeError"));

    // The stamp fields of the other two administration classes go through the same name and kind
    // checks.
    AdminCompany company;
    EXPECT_EQ(company.setField("createdBy", std::string("me")), "");
    AdminUser user;
    EXPECT_NE(user.setField("modifiedBy", int64_t{1}), "");
}

// The bookmark demands two texts, tableName and filter. An empty filter is valid, but a null or
// missing one is an error; the other keys fall back to false, 0 or an absent date.
TEST(AdminRecordsTest, TableBookmarkCarriesNoBaseKeys) {
    TableLastSync t = TableLastSync::fromJsonText(R"({"tableName":"jnl","filter":""})");
    EXPECT_EQ(t.tableName, "jnl");
    EXPECT_FALSE(t.isUpdatedOnly);
    EXPECT_EQ(t.changeTrackingVersion, 0);
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(t.maxSqlId, 0);
    EXPECT_FALSE(t.lastUpdate);

    for (const char* bad : {R"({"tableName":"jnl","filter":null})", R"({"tableName":"jnl"})", R"({"filter":""})",
                            R"({"tableName":null,"filter":""})", R"({"tableName":"jnl","filter":"","count":"3"})"})
        EXPECT_THROW(TableLastSync::fromJsonText(bad), TypeError) << bad;

    // Base keys are neither read nor written, whichever path reads the record.
    const Json answer = Json::parse(R"({"sqlid":"x","uuid":null,"tableName":"item ","filter":" a ","count":3})");
    // The sqlid text and the null uuid would each be a type error in a record that reads the base
    // keys. Here they pass because they are not looked at. The texts also keep their trailing
    // blanks.
    TableLastSync own = TableLastSync::fromJson(answer);
    EXPECT_EQ(own.tableName, "item ");
    EXPECT_EQ(own.filter, " a ");
    // These base keys have valid values, so a reader that used them would store 5 and "u". The
    // fields staying at 0 and empty proves that the generic path skips them as well.
    TableLastSync generic =
        fromJson<TableLastSync>(Json::parse(R"({"sqlid":5,"uuid":"u","tableName":"item","filter":""})"));
    EXPECT_EQ(generic.externalIntId, 0);
    EXPECT_EQ(generic.sysUId, "");
    EXPECT_EQ(generic.tableName, "item");

    // The constructor takes the table, the updated-only flag and the time of the last update. A
    // UTC time is written with a Z, and the counters start at 0.
    TableLastSync sent("dochead", true, DateTime::utc(2024, 3, 5, 10));
    EXPECT_EQ(sent.toJsonText(),
              R"({"tableName":"dochead","isUpdatedOnly":true,"changeTrackingVersion":0,)"
              R"("lastUpdate":"2024-03-05T10:00:00.000Z","filter":"","count":0,"maxSqlId":0})");
}

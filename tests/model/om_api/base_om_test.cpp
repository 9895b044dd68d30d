/*
 * Pins the behaviour that records inherit from BaseOM, using User, LookupCode and LookupTable as
 * samples. JSON is read into typed fields, strictly for the base keys and more leniently for a
 * record's own keys, and written back in a fixed key order. The same fields also drive the list
 * rows, the descriptions and the access by name, while custom values live in one JSON text inside
 * the record. Expected texts are compared character by character.
 */
#include <gtest/gtest.h>

#include "model/om_api/lookup_code.h"
#include "model/om_api/record_json.h"
#include "model/om_api/user.h"

using namespace neska;

// Absent dates and memos are written as null, while plain texts are written as "". The local id
// has no key in the output, so the server does not see it.
TEST(BaseOMTest, NewRecordWritesTheBaseKeysFirstAndNoLocalField) {
    User u;
    Json j = recordToJson(u);
    EXPECT_EQ(j.dump(),
              R"({"sqlid":0,"deleted":false,"options":"","customs":"","s_credate":null,"s_moddate":null,)"
              R"("s_creuid":"","s_moduid":"","uuid":"","userid":"","userlang":"","username":"","email":null,)"
              R"("emailsign":null,"userpswd":0,"ugrouplist":null,"userpos":false,"agentlist":null})");
    EXPECT_EQ(u.id, kNewRecordId);
}

// A missing base key keeps its default, but a key that is present is checked: null is accepted for
// the deleted flag and the dates, not for sqlid or uuid. A sqlid of 5.0 passes because it is
// whole; 1.5 does not.
TEST(BaseOMTest, BaseKeysAreReadOnlyWhenPresentAndStrictly) {
    User u = fromJson<User>(Json::object());
    EXPECT_EQ(u.externalIntId, 0);
    EXPECT_FALSE(u.sysCreationDateTime);

    u = fromJson<User>(Json::parse(R"({"deleted":null,"s_credate":null,"uuid":"ab  ","s_moduid":"JO ","sqlid":5.0})"));
    EXPECT_FALSE(u.deleted);
    EXPECT_FALSE(u.sysCreationDateTime);
    EXPECT_EQ(u.sysUId, "ab  ");  // base texts keep their blanks
    EXPECT_EQ(u.sysModificationUserId, "JO ");
    EXPECT_EQ(u.externalIntId, 5);

    for (const char* bad : {R"({"sqlid":null})", R"({"uuid":null})", R"({"sqlid":1.5})", R"({"sqlid":"1"})",
                            R"({"deleted":"true"})", R"({"options":3})"})
        EXPECT_THROW(fromJson<User>(Json::parse(bad)), TypeError) << bad;
    EXPECT_THROW(fromJson<User>(Json::array()), TypeError);
}

// Own keys are more lenient than base keys: 3.7 is cut to 3 instead of refused, and null gives an
// empty text. Only a value of another JSON kind throws.
TEST(BaseOMTest, OwnKeysConvertByKind) {
    User u = fromJson<User>(Json::parse(R"({"userid":"JO  ","userpswd":3.7,"username":null})"));
    EXPECT_EQ(u.userId, "JO");  // own texts lose trailing blanks
    EXPECT_EQ(u.passwordHash, 3);
    EXPECT_EQ(u.name, "");
    EXPECT_FALSE(u.usePosUi);
    ASSERT_TRUE(u.email.has_value());  // a memo read from JSON is always present
    EXPECT_EQ(*u.email, "");

    EXPECT_THROW(fromJson<User>(Json::parse(R"({"userid":12})")), TypeError);
    EXPECT_THROW(fromJson<User>(Json::parse(R"({"userpos":"T"})")), TypeError);
    EXPECT_THROW(fromJson<User>(Json::parse(R"({"userpswd":"12"})")), TypeError);
}

// The Z decides the frame. A time read with Z is written with Z, one without it stays local, and
// no shift is applied between them. A date text that cannot be read is not an error: the field is
// simply absent.
TEST(BaseOMTest, DatesTravelAsIsoTextInTheirFrame) {
    User u = fromJson<User>(Json::parse(R"({"s_credate":"2024-03-05T10:00:00Z","s_moddate":"2024-03-05 10:00"})"));
    Json j = recordToJson(u);
    EXPECT_EQ(j["s_credate"], "2024-03-05T10:00:00.000Z");
    EXPECT_EQ(j["s_moddate"], "2024-03-05T10:00:00.000");
    for (const char* bad : {R"({"s_credate":"05/03/2024"})", R"({"s_credate":""})"})
        EXPECT_FALSE(fromJson<User>(Json::parse(bad)).sysCreationDateTime) << bad;
}

TEST(BaseOMTest, ListsConvertElementByElement) {
    LookupCode c = fromJson<LookupCode>(
        Json::parse(R"({"valas":["EUR ",null,"x","",""],"valns":[0,1,2.5],"valls":[true,false],"vala1":"XYZ"})"));
    EXPECT_EQ(c.valueAlphas, (std::vector<std::string>{"EUR", "", "x", "", ""}));
    EXPECT_EQ(c.valueNumerics, (std::vector<double>{0.0, 1.0, 2.5}));
    EXPECT_EQ(c.valueBooleans, (std::vector<bool>{true, false}));
    EXPECT_EQ(c.code, "EUR");  // from the first text value, never from "vala1"
    EXPECT_EQ(recordToJson(c)["vala1"], "EUR");

    LookupTable t = fromJson<LookupTable>(Json::parse(R"({"lenas":[20,10],"tableid":1.0,"prompts":[]})"));
    EXPECT_EQ(t.lengthAlphas, (std::vector<int64_t>{20, 10}));
    EXPECT_EQ(t.lookupTableId, 1);
    EXPECT_TRUE(t.names.empty());

    for (const char* bad : {R"({"valns":[1,null]})", R"({"valls":[true,null]})", R"({"valas":[1]})",
                            R"({"valas":"EUR"})"})
        EXPECT_THROW(fromJson<LookupCode>(Json::parse(bad)), TypeError) << bad;
    EXPECT_THROW(fromJson<LookupTable>(Json::parse(R"({"lenas":["1"]})")), TypeError);
}

// The stamps show both date forms: whole seconds are written with three decimals, microseconds
// with six. The vala1 text repeats the first entry of valas, because it is derived from that list
// when written.
TEST(BaseOMTest, RoundTripGivesTheSameText) {
    const char* text =
        R"({"sqlid":42,"deleted":true,"options":"o","customs":"{\"a\":1}","s_credate":"2024-03-05T10:00:00.000Z",)"
        R"("s_moddate":"2024-03-05T10:00:00.123456","s_creuid":"AB JO","s_moduid":"AB JO","uuid":"u-1",)"
        R"("incodesid":"AB((((()?U","tableid":1,"valas":["FORMAT_DATE","dd/MM/yy"],"vala1":"FORMAT_DATE",)"
        R"("valns":[1.0,2.5],"memo":"","valls":[false]})";
    LookupCode c = BaseOM::fromJsonText<LookupCode>(text);
    EXPECT_EQ(c.toJsonText(), text);
}

// Values longer than their column are cut: a 13-character code id shows its first 10. The local id
// of a new record, -9223372036854775808, shows as "-9223372", its first eight characters.
TEST(BaseOMTest, RowsHaveFixedColumnsAndTheCommonTail) {
    LookupCode c;
    c.lookupCodeId = "AB12345678XYZ";
    c.lookupTableId = 1;
    c.code = "FORMAT_DATE";
    c.sysUId = "3f0c1a2e-0000-1000-8000-000000000000";
    c.sysModificationUserId = "AB SYSTEM";
    EXPECT_EQ(c.rowTitle(), "incodesid  tableid vala1                d id       sqlid    " + std::string("uuid") +
                                std::string(32, ' ') + " s_moduid ");
    EXPECT_EQ(c.rowString(), "AB12345678 1       FORMAT_DATE            -9223372 0        " + c.sysUId +
                                 " AB SYSTEM ");
    c.deleted = true;
    c.id = 42;
    // "FORMAT_DATE" has 11 characters, so 10 blanks complete its column of 20 and the separator
    // before the "X".
    EXPECT_NE(c.rowString().find("FORMAT_DATE          X 42       0  "), std::string::npos) << c.rowString();
}

TEST(BaseOMTest, DescriptionsAndAccessByName) {
    User u;
    u.userId = "JO";
    EXPECT_EQ(u.toString(), "userId = JO ");
    u.externalIntId = 7;
    u.sysUId = "u-1";
    EXPECT_EQ(u.toString(true), "userId = JO externalIntId = 7 sysUId = u-1 ");

    EXPECT_EQ(std::get<std::string>(*u.getField("userId")), "JO");
    EXPECT_EQ(std::get<int64_t>(*u.getField("externalIntId")), 7);
    EXPECT_FALSE(u.getField("nothing"));
    EXPECT_EQ(u.setField("passwordHash", int64_t{99}), "");
    EXPECT_EQ(u.passwordHash, 99);
    // Access by name takes exact kinds, without the cutting that the JSON reader does. The check
    // at the end shows that the failed calls left 99 in place.
    EXPECT_NE(u.setField("passwordHash", 1.5), "");  // a decimal is not an integer
    EXPECT_NE(u.setField("userId", std::monostate{}), "");  // absent is not the empty text
    EXPECT_EQ(u.setField("email", std::monostate{}), "");
    EXPECT_NE(u.setField("nothing", std::string("x")), "");
    EXPECT_EQ(u.passwordHash, 99);
}

// Getters give an empty value, false, 0 or no date when the name is unknown, but throw when the
// stored value has another kind.
TEST(BaseOMTest, CustomFieldsByType) {
    User u;
    EXPECT_EQ(u.getCustomFieldString("a"), "");
    EXPECT_FALSE(u.getCustomFieldBool("a"));
    EXPECT_EQ(u.getCustomFieldInt("a"), 0);
    EXPECT_FALSE(u.getCustomFieldDateTime("a"));

    u.setCustomFieldString("s", "x");
    u.setCustomFieldBool("b", true);
    u.setCustomFieldInt("i", 3);
    // The double nearest to 2.675 lies slightly below it, so rounding to two decimals gives 2.67,
    // not 2.68.
    u.setCustomFieldDouble("d", 2.675);
    u.setCustomFieldDateTime("t", DateTime::local(2024, 3, 5, 10, 0));
    u.setCustomFieldDateTime("n", std::nullopt);
    // Booleans are stored as the text "true", and an absent date keeps its name with null. Names
    // stay in the order in which they were set.
    EXPECT_EQ(u.customs, R"({"s":"x","b":"true","i":3,"d":2.67,"t":"2024-03-05T10:00:00.000","n":null})");
    EXPECT_EQ(u.getCustomFieldString("s"), "x");
    EXPECT_TRUE(u.getCustomFieldBool("b"));
    EXPECT_EQ(u.getCustomFieldInt("i"), 3);
    EXPECT_DOUBLE_EQ(u.getCustomFieldDouble("d"), 2.67);
    EXPECT_EQ(*u.getCustomFieldDateTime("t"), DateTime::local(2024, 3, 5, 10, 0));
    EXPECT_FALSE(u.getCustomFieldDateTime("n"));
    EXPECT_THROW(u.getCustomFieldString("i"), TypeError);
    EXPECT_THROW(u.getCustomFieldInt("s"), TypeError);

    // A damaged customs text is refused, not replaced: nothing it holds is lost.
    u.customs = "{broken";
    EXPECT_THROW(u.setCustomFieldString("s", "y"), TypeError);
    EXPECT_EQ(u.customs, "{broken");
}

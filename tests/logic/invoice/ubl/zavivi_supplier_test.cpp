/*
 * Exercises a supplier's whole path: built from the stored company settings, checked, written as
 * JSON, sent to the access point and read back. The check and JSON tests work in memory, the
 * settings tests store values in a folder and build from them, and the request tests talk to a
 * local server that keeps its suppliers from one call to the next. A request hands back an
 * optional supplier or list and leaves statusCode and errorMessage on itself, with an empty
 * errorMessage after success. Because the server keeps state, the steps within a request test
 * build on each other and their order matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "logic/invoice/ubl/zavivi_request_supplier.h"
#include "logic/invoice/ubl/zavivi_supplier_settings.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "support/access_point_server.h"
#include "support/folder_test.h"

namespace neska {
namespace {

// Both numbers carry correct check digits. The settings tests expect this exact form, without
// separators, from the stored "BE68 5390-0754.7034".
const char* kIban = "BE68539007547034";
const char* kIban2 = "NL91ABNA0417164300";

// A supplier that passes every check.
ZaviviSupplier validSupplier() {
    ZaviviSupplier s;
    ZaviviSupplierAttributes& a = s.attributes;
    a.enterpriseIdentification = {"0123456749", "BE0123456749"};
    a.contactEmail = "contact@acme.test";
    a.ibans = {{"", kIban}};
    a.names = {{"", "Acme Trading"}};
    a.city = "Brussels";
    a.country = "Belgium";
    a.email = "info@acme.test";
    a.homepage = "https://acme.test";
    a.phoneNumber = "+3221234567";
    a.street = "Rue Haute";
    a.streetNumber = "12";
    a.zip = "1000";
    return s;
}

// Every case alters one valid supplier and compares the complete message, so the wording is tested
// along with the order of the checks. A case with two faults expects the message of the check that
// runs first.
TEST(ZaviviSupplierCheck, FirstFailingCheckWins) {
    using Change = std::function<void(ZaviviSupplierAttributes&)>;
    // Shared by three cases that pass the length and country checks but break the form or the
    // check digits of their country.
    const std::string vatForms =
        "A valid VAT number is required:\n- BE1234567890 or\n- NL123456789B12 or\n- LU12345678 or\n"
        "- IE1234567A or IE1234567AB or IE1A12345B";
    // An empty error means that the supplier passes. The VAT cases climb through the checks:
    // "BE0123456" has 9 characters and fails on length, the French number is long enough and fails
    // on its country, and BE0123456748 gets as far as the check digits, which should be 49. The
    // account number BE69... is one off the correct 68.
    const struct {
        const char* what;
        Change change;
        std::string error;
    } cases[] = {
        {"valid", [](auto&) {}, ""},
        {"short VAT", [](auto& a) { a.enterpriseIdentification.vatNumber = "BE0123456"; },
         "The VAT number is too short.\nIt must be at least 10 characters long."},
        {"VAT country", [](auto& a) { a.enterpriseIdentification.vatNumber = "FR40303265045"; },
         "The VAT country 'FR' is not supported.\nSupported countries are: BE, NL, LU, IE."},
        {"VAT check digits", [](auto& a) { a.enterpriseIdentification.vatNumber = "BE0123456748"; }, vatForms},
        {"Dutch VAT", [](auto& a) { a.enterpriseIdentification.vatNumber = "NL123456789X12"; }, vatForms},
        {"contact e-mail", [](auto& a) { a.contactEmail = "contact@acme"; }, "The email is missing or not valid."},
        {"no IBAN", [](auto& a) { a.ibans.clear(); }, "A valid IBAN is required."},
        {"empty IBAN", [](auto& a) { a.ibans = {{"id-1", ""}}; }, "A valid IBAN is required."},
        {"IBAN check digits", [](auto& a) { a.ibans = {{"", "BE69539007547034"}}; }, "The IBAN is not valid."},
        {"no name", [](auto& a) { a.names.clear(); }, "The name is required."},
        {"empty name", [](auto& a) { a.names = {{"id-1", ""}}; }, "The name is required."},
        {"city", [](auto& a) { a.city = ""; }, "The city is required."},
        {"country", [](auto& a) { a.country = ""; }, "The country is required."},
        {"country not in English", [](auto& a) { a.country = "Belgique"; },
         "The country 'Belgique' is not supported.\n"
         "Supported countries are: Belgium, Luxembourg, Netherlands, Germany, Sweden, Ireland"},
        {"country Sweden", [](auto& a) { a.country = "Sweden"; }, ""},
        {"e-mail", [](auto& a) { a.email = ""; }, "The email is required."},
        {"home page", [](auto& a) { a.homepage = ""; }, "The web site is required."},
        {"home page in capitals", [](auto& a) { a.homepage = "HTTPS://acme.test"; },
         "The web site must start with 'http:' or 'https:'."},
        {"home page without scheme", [](auto& a) { a.homepage = "www.acme.test"; },
         "The web site must start with 'http:' or 'https:'."},
        {"plain http", [](auto& a) { a.homepage = "http://acme.test"; }, ""},
        {"phone", [](auto& a) { a.phoneNumber = ""; }, "The phone number is required."},
        {"phone without +", [](auto& a) { a.phoneNumber = "003221234567"; },
         "The phone number must start with a '+' followed by the country code."},
        {"street", [](auto& a) { a.street = ""; }, "The street is required."},
        {"street number", [](auto& a) { a.streetNumber = ""; }, "The street number is required."},
        {"zip", [](auto& a) { a.zip = ""; }, "The zip code is required."},
        // Several faults: the earliest check speaks.
        {"city and zip", [](auto& a) { a.city = a.zip = ""; }, "The city is required."},
        {"VAT and e-mail", [](auto& a) { a.enterpriseIdentification.vatNumber = "LU1234567X"; a.email = ""; }, vatForms},
        {"phone and street", [](auto& a) { a.phoneNumber = "32"; a.street = ""; },
         "The phone number must start with a '+' followed by the country code."},
    };
    for (const auto& c : cases) {
        // A new supplier for each case, so that the change of one case cannot leak into the next.
        ZaviviSupplier s = validSupplier();
        c.change(s.attributes);
        EXPECT_EQ(s.checkAndReturnError(), c.error) << c.what;
    }
}

// The dumped strings are compared, not the parsed values, so a change in the order of the members
// fails the test as well.
TEST(ZaviviSupplierJson, WrittenInTheAccessPointsOrder) {
    ZaviviSupplier s = validSupplier();
    // One account number without an id and one with: the first is written as a value alone, the
    // second with its id in front.
    s.attributes.ibans = {{"", kIban}, {"iban-2", kIban2}};
    s.attributes.supportEmail = "help@acme.test";
    s.attributes.peppolReceiver = true;
    // Set to a value here so that its absence from the expected text proves it is left out on
    // purpose, not because it was empty.
    s.attributes.onboardingStatus = "CREATED";  // read only
    // Empty supportPhone and supportUrl are still written as empty strings, whereas an empty id is
    // dropped together with its member name.
    const std::string attributes =
        R"("attributes":{"enterpriseIdentification":{"enterpriseNumber":"0123456749","vatNumber":"BE0123456749"},)"
        R"("contactEmail":"contact@acme.test",)"
        R"("ibans":[{"value":"BE68539007547034"},{"id":"iban-2","value":"NL91ABNA0417164300"}],)"
        R"("names":[{"value":"Acme Trading"}],"city":"Brussels","country":"Belgium","email":"info@acme.test",)"
        R"("homepage":"https://acme.test","phoneNumber":"+3221234567","street":"Rue Haute","streetNumber":"12",)"
        R"("supportEmail":"help@acme.test","supportPhone":"","supportUrl":"","zip":"1000","peppolReceiver":true})";
    // Without an id the text starts at "type"; once the id is set it becomes the first member.
    EXPECT_EQ(s.toJson().dump(), R"({"type":"supplier",)" + attributes + "}");
    s.id = "sup-1";
    EXPECT_EQ(s.toJson().dump(), R"({"id":"sup-1","type":"supplier",)" + attributes + "}");

    // The update leaves the company's numbers out, whatever the supplier holds.
    const Json update = Json::parse(ZaviviRequestSupplier::updateBody(s));
    // Removing the numbers must not disturb the rest: contactEmail, second in the full form, moves
    // up to first place.
    EXPECT_FALSE(update["data"]["attributes"].contains("enterpriseIdentification"));
    EXPECT_EQ(update["data"]["attributes"].begin().key(), "contactEmail");
    // The create body wraps the unchanged toJson() result in "data", company numbers included.
    EXPECT_EQ(Json::parse(ZaviviRequestSupplier::createBody(s))["data"], s.toJson());
}

TEST(ZaviviSupplierJson, ReadsWhatIsThereAndRefusesWhatIsNoSupplier) {
    // Mixes the ways a member can be incomplete: enterpriseNumber, ibans and contactEmail are
    // absent, city is null, and the second name has no id. None of these stops the reading.
    const Json read = Json::parse(
        R"({"id":"sup-9","type":"supplier","attributes":{"enterpriseIdentification":{"vatNumber":"BE0123456749"},)"
        R"("companyNumber":"0123456749","onboardingStatus":"OFFBOARDED","createdAt":"2026-03-01T09:15:00.000Z",)"
        R"("peppolReceiver":true,"names":[{"id":"n-1","value":"Acme"},{"value":"Acme BV"}],"city":null}})");
    const ZaviviSupplier s = ZaviviSupplier::fromJson(read);
    EXPECT_EQ(s.id, "sup-9");
    // The absent enterpriseNumber reads as an empty string; it is not derived from the VAT number
    // or from companyNumber.
    EXPECT_EQ(s.attributes.enterpriseIdentification, (ZaviviEnterpriseIdentification{"", "BE0123456749"}));
    EXPECT_EQ(s.attributes.onboardingStatus, "OFFBOARDED");
    // Fatal on failure, because the next line dereferences the optional.
    ASSERT_TRUE(s.attributes.createdAt);
    EXPECT_EQ(*s.attributes.createdAt, DateTime::utc(2026, 3, 1, 9, 15));
    EXPECT_TRUE(s.attributes.peppolReceiver);
    EXPECT_EQ(s.attributes.names, (std::vector<ZaviviIdValue>{{"n-1", "Acme"}, {"", "Acme BV"}}));
    EXPECT_TRUE(s.attributes.ibans.empty());
    // A null member and an absent one end up the same, as an empty string.
    EXPECT_EQ(s.attributes.city, "");
    EXPECT_EQ(s.attributes.contactEmail, "");
    // What was read but is never sent stays out of the written form.
    const std::string written = s.toJson().dump();
    // These three are in the JSON that was read, so finding one in the written text would mean
    // that a read-only member is sent back.
    for (const char* member : {"companyNumber", "onboardingStatus", "createdAt"})
        EXPECT_EQ(written.find(member), std::string::npos) << member;

    // Two objects are required, "attributes" and within it "enterpriseIdentification". A string in
    // the place of the latter gets the same reason as no member at all.
    const struct {
        const char* json;
        const char* reason;
    } bad[] = {{R"({"id":"x","type":"supplier"})", "missing object \"attributes\""},
               {R"({"id":"x","attributes":{"city":"Brussels"}})", "missing object \"enterpriseIdentification\""},
               {R"({"id":"x","attributes":{"enterpriseIdentification":"BE1"}})",
                "missing object \"enterpriseIdentification\""},
               {R"([])", "\"data\" is not an object"}};
    for (const auto& c : bad) {
        try {
            // The result is dropped because the call is expected to throw. Without the failure on
            // the next line, input that was accepted would let the test pass unnoticed.
            ZaviviSupplier::fromJson(Json::parse(c.json));
            ADD_FAILURE() << c.json << " was read";
        } catch (const std::runtime_error& e) {
            // Only std::runtime_error is caught. The exceptions of the JSON library do not derive
            // from it, so one that escaped from fromJson would fail the test instead of being
            // compared here.
            EXPECT_EQ(std::string(e.what()), c.reason) << c.json;
        }
    }
}

// The company settings of a real folder.
class ZaviviSupplierSettingsTest : public test::FolderTest {
protected:
    // Settings::save returns an error text, empty on success. A fatal assertion leaves only the
    // function it stands in, so after a failed save the caller still carries on with its next
    // line.
    static void store(const std::string& key, const DynValue& value) {
        ASSERT_EQ(Settings::save(key, value), "") << key;
    }
    // Builds the name, e-mail, web site and the three ids from the given name, so a value taken
    // from the wrong company shows up in a comparison. The other values, apart from the VAT
    // number, are equal for all companies.
    static void storeCompany(const std::string& prefix, const std::string& name, const std::string& vat) {
        using C = SettingsCompany;
        store(C::keyName(prefix), DynValue(name));
        store(C::keyVatNumber(prefix), DynValue(vat));
        store(C::keyEmail(prefix), DynValue("info@" + name + ".test"));
        // Stored with spaces, a dash and a dot, as a user might type it. The supplier must hold
        // BE68539007547034.
        store(C::keyIban(prefix), DynValue("BE68 5390-0754.7034"));
        store(C::keyCity(prefix), DynValue("Brussels"));
        store(C::keyCountry(prefix), DynValue("Belgium"));
        store(C::keyWeb(prefix), DynValue("https://" + name + ".test"));
        // Must come out as +3221234567: the separators go, the leading plus stays.
        store(C::keyPhone(prefix), DynValue("+32 2/123.45.67"));
        store(C::keyAddress(prefix), DynValue("Rue Haute"));
        store(C::keyStreetNumber(prefix), DynValue("12"));
        store(C::keyZip(prefix), DynValue("1000"));
        // The ids the access point gave to the supplier, its account number and its name. The
        // supplier id is used for create and update alike, the other two only for an update.
        store(C::keyZaviviUuid(prefix), DynValue("sup-" + name));
        store(C::keyIbanUuid(prefix), DynValue("iban-" + name));
        store(C::keyNameUuid(prefix), DynValue("name-" + name));
    }
};

// Stores two companies side by side, the main one under the empty prefix and another under B1, and
// builds each of them for a create and for an update.
TEST_F(ZaviviSupplierSettingsTest, EachBookingCompanyGivesItsOwnSupplier) {
    // Both spellings must give BE0123456749: here the space and the dots are removed, and below a
    // zero is put in front of the 9 digits.
    storeCompany("", "main", "BE 0123.456.749");
    storeCompany("B1", "booked", "BE123456749");  // a Belgian number of 9 digits
    // Stored for B1 alone; the main company has no such setting and is expected to read as false.
    store(SettingsCompany::keyPeppolReceiver("B1"), DynValue(true));
    // Must follow storeCompany, which has just stored Belgium under the same key. It also shows
    // that the country comes from its own setting and not from the BE of the VAT number.
    store(SettingsCompany::keyCountry("B1"), DynValue("Netherlands"));

    // For a create the ids of the account number and the name stay empty, for an update they come
    // from the settings. The last prefix has spaces around it and must still find B1.
    const struct {
        std::string prefix;
        bool update;
        std::string name, ibanId, nameId, country;
        bool receiver;
    } cases[] = {{"", false, "main", "", "", "Belgium", false},
                 {"", true, "main", "iban-main", "name-main", "Belgium", false},
                 {"B1", false, "booked", "", "", "Netherlands", true},
                 {" B1 ", true, "booked", "iban-booked", "name-booked", "Netherlands", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.prefix + (c.update ? "' update" : "' create"));
        Result<ZaviviSupplier> made = ZaviviSupplierSettings::fromSettings(c.prefix, c.update);
        // The value may be read only from a successful result, so a failure ends the test here
        // with the error text.
        ASSERT_TRUE(made.ok()) << made.error();
        const ZaviviSupplier& s = made.value();
        const ZaviviSupplierAttributes& a = s.attributes;
        // The supplier id is filled in for a create too, unlike the ids of the account number and
        // the name.
        EXPECT_EQ(s.id, "sup-" + c.name);
        EXPECT_EQ(s.type, "supplier");
        EXPECT_EQ(a.enterpriseIdentification, (ZaviviEnterpriseIdentification{"0123456749", "BE0123456749"}));
        EXPECT_EQ(a.contactEmail, "info@" + c.name + ".test");
        // One e-mail setting feeds both addresses.
        EXPECT_EQ(a.email, a.contactEmail);
        EXPECT_EQ(a.ibans, (std::vector<ZaviviIdValue>{{c.ibanId, kIban}}));
        EXPECT_EQ(a.names, (std::vector<ZaviviIdValue>{{c.nameId, c.name}}));
        EXPECT_EQ(a.city, "Brussels");
        EXPECT_EQ(a.country, c.country);
        EXPECT_EQ(a.homepage, "https://" + c.name + ".test");
        EXPECT_EQ(a.phoneNumber, "+3221234567");
        EXPECT_EQ(a.street, "Rue Haute");
        EXPECT_EQ(a.streetNumber, "12");
        EXPECT_EQ(a.zip, "1000");
        // Joined into one string, which is empty only if all three parts are.
        EXPECT_EQ(a.supportEmail + a.supportPhone + a.supportUrl, "");
        EXPECT_EQ(a.peppolReceiver, c.receiver);
        // The cleaned values also have to pass the check that guards the supplier, so the settings
        // and the check agree on the formats.
        EXPECT_EQ(s.checkAndReturnError(), "");
    }
}

// These faults are reported while building, with a text that points to the settings, before
// checkAndReturnError comes into play.
TEST_F(ZaviviSupplierSettingsTest, VatNumberFaultsOfTheSettingsStopTheBuild) {
    const std::string noCode =
        "The VAT number in the 'settings / company data' does not start with the country code (2 chars).";
    // A Belgian number may have 10 digits, or 9 that get a leading zero; 8 and 11 are refused. A
    // bare "NL" has its country code but nothing after it, which gives a message of its own.
    const struct {
        std::string vat, error;
    } cases[] = {{"", noCode},
                 {"0123456749", noCode},
                 {"BE12345678", "The VAT number in the 'settings / company data' is not valid. "
                                "Belgian VAT number must be 10 digits."},
                 {"BE01234567490", "The VAT number in the 'settings / company data' is not valid. "
                                   "Belgian VAT number must be 10 digits."},
                 {"NL", "The VAT number in the 'settings / company data' is not defined."}};
    for (const auto& c : cases) {
        // Overwrites the same key for each case. Nothing else is stored for B2, yet the VAT
        // message is the one expected, so it comes ahead of anything the other empty settings
        // might cause.
        store(SettingsCompany::keyVatNumber("B2"), DynValue(c.vat));
        for (bool update : {false, true}) {
            Result<ZaviviSupplier> made = ZaviviSupplierSettings::fromSettings("B2", update);
            EXPECT_FALSE(made.ok()) << c.vat;
            EXPECT_EQ(made.error(), c.error) << c.vat;
        }
    }
}

// The supplier requests against the local HTTPS access point, in a real folder whose log is read.
class ZaviviSupplierRequestTest : public test::FolderTest {
protected:
    // The folder is set up before the server starts, and TearDown undoes both in reverse, so the
    // server runs only while the folder exists.
    void SetUp() override {
        FolderTest::SetUp();
        accessPoint.start();
    }
    void TearDown() override {
        accessPoint.stop();
        FolderTest::TearDown();
    }
    test::AccessPointServer accessPoint;
};

// Follows one supplier through its life. Later steps use the id and the contents left by earlier
// ones, so they cannot be reordered or run alone.
TEST_F(ZaviviSupplierRequestTest, CreateReadUpdateListAndDelete) {
    // A new request object for each operation, so that statusCode and errorMessage belong to that
    // operation alone.
    ZaviviRequestSupplier creating;
    std::optional<ZaviviSupplier> created = creating.create(validSupplier());
    ASSERT_TRUE(created) << creating.errorMessage;
    EXPECT_EQ(creating.statusCode, 201);
    EXPECT_EQ(created->id, "sup-1");
    // The supplier was sent without ids; the access point numbers its account number and name, and
    // the created supplier brings those ids back.
    EXPECT_EQ(created->attributes.ibans, (std::vector<ZaviviIdValue>{{"sup-1-iban-1", kIban}}));
    EXPECT_EQ(created->attributes.names, (std::vector<ZaviviIdValue>{{"sup-1-name-1", "Acme Trading"}}));
    ASSERT_EQ(accessPoint.supplierBodies().size(), 1u);
    // Compares the received body as text with what createBody gives, so sending adds and removes
    // nothing.
    EXPECT_EQ(accessPoint.supplierBodies()[0], ZaviviRequestSupplier::createBody(validSupplier()));

    ZaviviRequestSupplier reading;
    std::optional<ZaviviSupplier> read = reading.getSupplier("sup-1");
    ASSERT_TRUE(read) << reading.errorMessage;
    // This status was never sent: it is the access point's own and can be seen only by reading.
    EXPECT_EQ(read->attributes.onboardingStatus, "CREATED");
    EXPECT_EQ(read->attributes.enterpriseIdentification.vatNumber, "BE0123456749");

    // A second account number, new to the access point, goes without an id.
    ZaviviSupplier changed = *read;
    changed.attributes.city = "Namur";
    changed.attributes.ibans.push_back({"", kIban2});
    ZaviviRequestSupplier updating;
    std::optional<ZaviviSupplier> updated = updating.update(changed);
    ASSERT_TRUE(updated) << updating.errorMessage;
    EXPECT_EQ(updated->attributes.city, "Namur");
    // The known account number keeps its id and the added one receives the next, which shows that
    // an entry without an id is taken as new.
    EXPECT_EQ(updated->attributes.ibans,
              (std::vector<ZaviviIdValue>{{"sup-1-iban-1", kIban}, {"sup-1-iban-2", kIban2}}));
    ASSERT_EQ(accessPoint.supplierUpdates().size(), 1u);
    // The body as the server received it: the id must be inside, the company numbers must not,
    // although the supplier that was passed in holds them.
    const Json body = Json::parse(accessPoint.supplierUpdates()[0]);
    EXPECT_EQ(body["data"]["id"], "sup-1");
    EXPECT_FALSE(body["data"]["attributes"].contains("enterpriseIdentification"));
    EXPECT_EQ(body["data"]["attributes"]["ibans"].dump(),
              R"([{"id":"sup-1-iban-1","value":"BE68539007547034"},{"value":"NL91ABNA0417164300"}])");

    accessPoint.addSupplier("sup-other");
    ZaviviRequestSupplier listing;
    std::optional<std::vector<ZaviviSupplier>> list = listing.getList();
    ASSERT_TRUE(list) << listing.errorMessage;
    ASSERT_EQ(list->size(), 2u);
    // The list carries the updated city, so the change was stored and not merely echoed in the
    // answer to the update.
    EXPECT_EQ((*list)[0].attributes.city, "Namur");
    EXPECT_EQ((*list)[1].id, "sup-other");
    // Reports the size of the same list as a sentence: sup-1 and sup-other make 2.
    EXPECT_EQ(TestZavivi::run(), "2 suppliers");

    // Deleted, then deleted again: the access point no longer knows it (404), which counts as deleted.
    for (int expected : {204, 404}) {
        ZaviviRequestSupplier deleting;
        std::optional<ZaviviSupplier> deleted = deleting.remove(*updated);
        ASSERT_TRUE(deleted) << deleting.errorMessage;
        // The status stays visible as 404 although the operation counts as a success with an empty
        // errorMessage. Callers therefore have to judge by the result, not by the status.
        EXPECT_EQ(deleting.statusCode, expected);
        EXPECT_EQ(deleted->id, "sup-1");
        EXPECT_EQ(deleting.errorMessage, "");
    }
    EXPECT_FALSE(accessPoint.knowsSupplier("sup-1"));
}

// Each operation has its own set of accepted statuses, and a 2xx is not enough: 202 is fine for a
// read but not for an update, and a create refuses 200.
TEST_F(ZaviviSupplierRequestTest, StatusesAnOperationDoesNotTakeGiveTheBody) {
    accessPoint.addSupplier("sup-7");
    // Has an id and nothing more. It would not pass checkAndReturnError, but an update still sends
    // it, as the expected status shows.
    ZaviviSupplier known;
    known.id = "sup-7";
    using Op = std::function<bool(ZaviviRequestSupplier&)>;
    // The operations are reduced to one signature, true when a result came back, so that one table
    // can drive them all.
    const Op list = [](ZaviviRequestSupplier& r) { return r.getList().has_value(); };
    const Op read = [](ZaviviRequestSupplier& r) { return r.getSupplier("sup-7").has_value(); };
    const Op create = [](ZaviviRequestSupplier& r) { return r.create(validSupplier()).has_value(); };
    const Op update = [&](ZaviviRequestSupplier& r) { return r.update(known).has_value(); };
    const Op remove = [&](ZaviviRequestSupplier& r) { return r.remove(known).has_value(); };
    const struct {
        const char* what;
        Op op;
        int status;
        bool ok;
    } cases[] = {{"list 201", list, 201, false}, {"list 404", list, 404, false}, {"read 202", read, 202, true},
                 {"read 404", read, 404, false}, {"create 200", create, 200, false},
                 {"update 202", update, 202, false}, {"update 404", update, 404, false},
                 {"delete 201", remove, 201, false}, {"delete 202", remove, 202, false},
                 {"delete 200", remove, 200, true}};
    for (const auto& c : cases) {
        // Members in alphabetical order: the error text is the body as the masking writes it.
        const std::string body = R"({"data":{"attributes":{"enterpriseIdentification":{}},"id":"sup-7"}})";
        // The body is a supplier that can be read, so a refused create or update is due to the
        // status alone.
        accessPoint.failWith(c.status, body);
        ZaviviRequestSupplier request;
        EXPECT_EQ(c.op(request), c.ok) << c.what;
        EXPECT_EQ(request.statusCode, c.status) << c.what;
        EXPECT_EQ(request.errorMessage, c.ok ? "" : body) << c.what;
    }
    // A body copied into the error text is masked.
    accessPoint.failWith(201, R"({"access_token":"LEAKED","detail":"listed"})");
    // The token's value becomes "..." while the other member stays readable, so the error text can
    // still be used to find the cause.
    ZaviviRequestSupplier masked;
    EXPECT_FALSE(masked.getList());
    EXPECT_EQ(masked.errorMessage, R"({"access_token":"...","detail":"listed"})");
    // An empty body still leaves a text, so that a failure never reads as success.
    accessPoint.failWith(201, "");
    ZaviviRequestSupplier empty;
    EXPECT_FALSE(empty.getList());
    EXPECT_EQ(empty.errorMessage, "The access point answered status 201.");

    accessPoint.failWith(404, "gone");
    // A 404 gets a fixed sentence and its body is dropped. Other failures, such as the 409 below,
    // show a description with the status and then the body on a second line.
    EXPECT_EQ(TestZavivi::run(), "Suppliers not found");
    accessPoint.failWith(409, "exists");
    EXPECT_EQ(TestZavivi::run(), "Request failed: Error: The resource already exists (409)\nexists");
}

TEST_F(ZaviviSupplierRequestTest, AnswersThatAreNoSupplierAndIdsThatAreNoPathFail) {
    // Stored as raw JSON, so that the server hands out suppliers the reader must refuse.
    accessPoint.setSupplierData("bare", R"({"id":"bare","type":"supplier"})");
    accessPoint.setSupplierData("flat", R"({"id":"flat","type":"supplier","attributes":{"city":"Gent"}})");
    // The reasons are those of ZaviviSupplier::fromJson, put behind a sentence that says where the
    // data came from.
    const struct {
        std::string id, error;
    } reads[] = {{"bare", "The access point's answer is not a supplier: missing object \"attributes\""},
                 {"flat", "The access point's answer is not a supplier: missing object \"enterpriseIdentification\""}};
    for (const auto& c : reads) {
        ZaviviRequestSupplier request;
        EXPECT_FALSE(request.getSupplier(c.id)) << c.id;
        EXPECT_EQ(request.errorMessage, c.error) << c.id;
    }
    ZaviviRequestSupplier list;
    // One unreadable entry makes the whole list fail; no shortened list is returned.
    EXPECT_FALSE(list.getList());
    // rfind with position 0 tests for a prefix. The text stops before the name of the object,
    // because that depends on which of the two suppliers is read first.
    EXPECT_EQ(list.errorMessage.rfind("The access point's answer is not a list of suppliers: missing object", 0), 0u)
        << list.errorMessage;

    // Taken before the loop and compared after it: an equal count proves that the ids are refused
    // before anything is sent.
    const int64_t before = accessPoint.requestCount();
    ZaviviSupplier s;
    // The id becomes part of the request's path. An empty one would leave the path without its
    // last part, a slash or ".." would lead to another path, and a question mark would start a
    // query.
    for (const std::string id : {"", "../documents", "sup 1", "sup/1", "sup?x=1"}) {
        s.id = id;
        ZaviviRequestSupplier read, update, remove;
        EXPECT_FALSE(read.getSupplier(id)) << id;
        EXPECT_FALSE(update.update(s)) << id;
        EXPECT_FALSE(remove.remove(s)) << id;
        for (const ZaviviRequestSupplier* r : {&read, &update, &remove}) EXPECT_NE(r->errorMessage, "") << id;
    }
    EXPECT_EQ(accessPoint.requestCount(), before);
}

// Runs every operation through failing statuses and through an unreadable answer, then searches
// what was logged for pieces of the request and of the answer.
TEST_F(ZaviviSupplierRequestTest, NoBodyReachesTheLogAfterAFailure) {
    accessPoint.addSupplier("sup-7");
    ZaviviSupplier sent = validSupplier();
    sent.id = "sup-7";
    // Goes out with the create and the update. The word MARKER is also in the forced answers, so
    // one search covers both directions.
    sent.attributes.names = {{"", "REQ-MARKER-NAME"}};
    using Op = std::function<std::string()>;
    // The operations ignore their results and return the error text, since a failure is what the
    // table is after.
    const struct {
        const char* what;
        int okStatus;  // the status the operation takes
        Op op;         // its error text
    } ops[] = {
        {"list", 200, [] { ZaviviRequestSupplier r; r.getList(); return r.errorMessage; }},
        {"read", 200, [] { ZaviviRequestSupplier r; r.getSupplier("sup-7"); return r.errorMessage; }},
        {"create", 201, [&] { ZaviviRequestSupplier r; r.create(sent); return r.errorMessage; }},
        {"update", 200, [&] { ZaviviRequestSupplier r; r.update(sent); return r.errorMessage; }},
        {"delete", 204, [&] { ZaviviRequestSupplier r; r.remove(sent); return r.errorMessage; }},
    };
    // A failing status with the body echoing the request, and an answer cut off in a text.
    const std::string echo = std::string(R"({"echo":"RSP-MARKER )") + kIban + "\"}";
    // Breaks off inside a string, so it cannot be parsed. Sent with an accepted status, it gets
    // past the status check and fails in the reading of the answer.
    const std::string cut = R"({"data":{"id":"RSP-MARKER)";
    for (const auto& o : ops) {
        // The last status is the one the operation accepts, which selects the cut answer below
        // instead of the echo.
        for (int status : {500, 400, 409, o.okStatus}) {
            const std::string what = std::string(o.what) + " " + std::to_string(status);
            accessPoint.failWith(status, status == o.okStatus ? cut : echo);
            // The log grows over all rounds; remembering its length limits the search to what this
            // round adds.
            const size_t before = logText().size();
            // A delete does not read the answer.
            EXPECT_EQ(o.op() != "", status != o.okStatus || std::string(o.what) != "delete") << what;
            const std::string log = logText().substr(before);
            // Something must have been logged, otherwise the searches below would succeed without
            // proving anything.
            EXPECT_NE(log, "") << what;
            for (const std::string& secret : {std::string("MARKER"), std::string(kIban)})
                EXPECT_EQ(log.find(secret), std::string::npos) << what << ": " << secret << " in\n" << log;
        }
    }
    accessPoint.failWith(0);
}

}  // namespace
}  // namespace neska

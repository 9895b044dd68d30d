/*
 * Checks how eight record classes turn into JSON text, table rows and descriptions, and how JSON
 * turns back into records. Tables of cases hold type-erased factories that return BaseOM pointers,
 * so one loop can run over unlike records. Server payloads must come back as identical text, while
 * smaller inputs pin down the defaults, the conversions and the kinds that are refused. The later
 * tests build records in memory and compare their fixed-width rows and descriptions letter by
 * letter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "model/om_api/action.h"
#include "model/om_api/action_folder.h"
#include "model/om_api/action_type.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/attachment.h"
#include "model/om_api/contact.h"
#include "model/om_api/journal.h"
#include "model/om_api/record_json.h"
#include "model/om_api/third_party.h"

using namespace neska;

namespace {

using Reader = std::function<std::unique_ptr<BaseOM>(const std::string&)>;
using Maker = std::function<std::unique_ptr<BaseOM>()>;

// R appears only in the body, so it has to be named at the call, as in reader<Contact>(). The
// returned function parses into an R by value, moves it to the heap and hands it over as a BaseOM
// pointer, which gives one Reader type for all the record classes.
template <typename R>
Reader reader() {
    return [](const std::string& text) { return std::make_unique<R>(BaseOM::fromJsonText<R>(text)); };
}

// Default-constructs R without touching the JSON reader. That differs from reading "{}": a new
// record can hold absent optional texts where a parsed one holds empty texts.
template <typename R>
Maker maker() {
    return [] { return std::make_unique<R>(); };
}

// An unfinished JSON object: it opens the brace and ends with a comma, so the text appended to it
// must supply at least one key and the closing brace. It holds the nine keys shared by the
// records, the same 9 that the key counts further down add. The two dates differ on purpose in
// form, one without a zone and one ending in Z, and both must be written back as they came.
const std::string kBase =
    R"({"sqlid":1201,"deleted":false,"options":"","customs":"{\"region\":\"BW\"}",)"
    R"("s_credate":"2023-11-02T09:14:05.000","s_moddate":"2024-02-19T16:41:27.532Z",)"
    R"("s_creuid":"AB JDUPONT","s_moduid":"AB MPEETERS","uuid":"6f1c2a40-7b3e-11ee-9c4f-0242ac120002",)";

struct RoundTripCase {
    // Printed on failure. It is spelled out here because Action appears twice, and the class name
    // alone would not tell the two cases apart.
    const char* name;
    Reader read;
    const char* ownKeys;  // the record's own keys, as the server sends them
};

// Each payload must list its keys in the order the record writes them, with none left out, because
// the comparison is on raw text. Real numbers need their decimal part (2.0, not 2) and integers
// must have none. Texts should not end in blanks, since reading trims them. The Action cases also
// cover null dates, a Z suffix and fractions of both three and six digits, such as
// 17:05:00.000123.
const RoundTripCase kRoundTrips[] = {
    {"ThirdParty", reader<ThirdParty>(),
     R"("custid":"AB0000417K","groupid":"MARTIN","name":"Martin & Fils SPRL","civility":"SPRL","title":"",)"
     R"("name2":"Jean Martin","language":"F","stkid":"","artcateg":"","anas":["REG1","SECT-B"],)"
     R"("memo":"Pays by transfer.\nCall before delivery.","endpointid":"0456789123","gln":"5412345000013",)"
     R"("currid2":"POK","custid2":"","usepric2":false,"notcust2":true,"adrstreet":"Rue de l'Église",)"
     R"("adrstreet2":"","streetnum":"12A","adrcountry":"BE","adrzip":"1300","adrcity":"Wavre","custtype":"RET",)"
     R"("customer":true,"supplyer":false,"template":false,"insleep":false,"iban":"BE71096123456769",)"
     R"("bic":"GKCCBEBB","adrphone":"+32 10 22 33 44","adrphone2":"","email":"compta@martin-fils.example",)"
     R"("website":"","paydisc":2.0,"vatcat":"1","vatcountry":"BE","vat":"0456789123","vatid":"21",)"
     R"("vatvalid":true,"buyvatid":"","custaccid":"BE","centralacc":"400000","accountid":"MARTIN","agent":"JM",)"
     R"("tarif":2,"currid":"EUR","paydelay":"30FM","discount":5.5,"gdisc":0.0,"outpur":false,"dlvmode":"",)"
     R"("transport":"3","fidel":true,"fideldisc":2.5,"firstname":"Jean","birthdate":"1975-06-14T00:00:00.000",)"
     R"("codexpgrp":"","directinv":false,"invpos":true,"tp_pos":false})"},
    {"Contact", reader<Contact>(),
     R"("persid":"AB00000P12","custid":"AB0000417K","firstname":"Jean","name":"Martin","prefix":"MR.",)"
     R"("language":"F","function":"Gérant","email":"jean@martin-fils.example","gsm":"+32 475 12 34 56",)"
     R"("phone":"+32 10 22 33 44","fax":"","adrstreet":"Rue de la Station 12A","adrstreet2":"",)"
     R"("adrcountry":"BE","adrzip":"1300","adrcity":"Wavre","ismain":true,"isdlv":true,"isdlvmain":true,)"
     R"("isinv":false,"isacc":false,"mailingok":true,"company":"Martin & Fils","vatcountry":"BE",)"
     R"("vat":"0456789123","vatvalid":true,"userid":"","descript":"Owner","title":"","memo":"","insleep":false})"},
    {"AgentPos", reader<AgentPos>(),
     R"("agentposid":"AB00000A01","agent":"JM","getpass":true,"password":"4711","picture":"agents/jm.png",)"
     R"("note":"Morning shift","order":1,"aoperfc":true,"closepos":true,"aopertb":false,"aoperdd":true,)"
     R"("aoperrd":false,"aoperpc":true,"aoperpf":false,"moper":true,"moperoth":false,"mprice":true,)"
     R"("mdisc":true,"mlib":false,"mline":false,"msal":true,"msaloth":false,"mord":true,"mordoth":false,)"
     R"("moddocoth":false,"mpay":true,"mpayoth":false,"mcust":true,"stkneg":false})"},
    {"Action (Peppol sending)", reader<Action>(),
     R"("histid":"AB00000H88","histtype":"PEPPOL","parentid":"AB0000417K","childid":"",)"
     R"("subject":"DELIVERED/AP","body":"[05/03/24 14:30] sending FAF-1042 status: DELIVERED/AP\n  => id: 'a1b2'",)"
     R"("bbody":"","location":"","histstatut":"OK","priority":0,"userid":"MP","duedate":null,"folderid":"",)"
     R"("refjnl":"FAF","refnumber":1042,"histid2":"","closedate":"2024-03-05T14:31:07.250","closeuid":"MP",)"
     R"("anas":[],"date":"2024-03-05T13:30:00.000Z","time":"14:30:00","endingdate":null,"endingtime":"",)"
     R"("hoursinv":0.0,"invtime":0,"invoicetyp":0,"unitprice":0.0,"qty":0.0,"discount":0.0,"travelexp":0.0,)"
     R"("cnttravel":0.0,"trdiscount":0.0,"invjnl":"","invnumber":0,"docdetid":""})"},
    {"Action (billed visit)", reader<Action>(),
     R"("histid":"AB00000H91","histtype":"VISIT","parentid":"AB0000417K","childid":"AB00000P12",)"
     R"("subject":"Maintenance of the cold room","body":"<p>Compressor checked</p>","bbody":"Compressor checked",)"
     R"("location":"Wavre","histstatut":"DONE","priority":3,"userid":"MP","duedate":"2024-03-08T00:00:00.000",)"
     R"("folderid":"AB00000F03","refjnl":"","refnumber":0,"histid2":"AB00000H88",)"
     R"("closedate":"2024-03-07T17:05:00.000123","closeuid":"MP","anas":["PROJ1",""],)"
     R"("date":"2024-03-07T00:00:00.000","time":"09:00:00","endingdate":"2024-03-07T00:00:00.000",)"
     R"("endingtime":"10:30:00","hoursinv":1.5,"invtime":5400,"invoicetyp":3,"unitprice":65.0,"qty":1.5,)"
     R"("discount":10.0,"travelexp":0.45,"cnttravel":38.0,"trdiscount":0.0,"invjnl":"FAF","invnumber":1050,)"
     R"("docdetid":"AB00000D77"})"},
    {"ActionFolder", reader<ActionFolder>(),
     R"("folderid":"AB00000F03","parentfold":"","textfr":"Renouvellement parc","textnl":"Vernieuwing wagenpark",)"
     R"("userid":"MP","extkey":"OPP-2024-007","type":"NEW","custid":"AB0000417K","persid":"AB00000P12",)"
     R"("budget":12500.0,"endingdate":"2024-06-30T00:00:00.000","forecast":60,"status":"WAIT","step":"OFFER",)"
     R"("cause":"","jnl":"OFF","number":318})"},
    {"ActionType", reader<ActionType>(),
     R"("histtypeid":"AB00000T01","code":"VISIT","libs":["Visite","Bezoek","Visit"],"starttimer":true,)"
     R"("ucnotify":false,"prestart":"SERV-HOUR","travelart":"SERV-KM","descgroup":false,"actgroup":false,)"
     R"("selgroup":false,"plangroup":false,"timergroup":true,"invgroup":false,"docgroup":true,)"
     R"("memos":"{\"subject\":{\"mandatory\":true}}"})"},
    {"Attachment", reader<Attachment>(),
     R"("attachid":"AB00000X19","table":"DOCHEAD","key":"AB00000D12","path":"DOCHEAD/AB00000D12/note.pdf",)"
     R"("type":"PDF","lib":"Signed delivery note","join":true,"print":false})"},
    {"Journal", reader<Journal>(),
     R"("jnl":"FAF","type":"CI","name":"Factures","names":["Factures","Facturen","Invoices"],"order":3,)"
     R"("s_deleted":false,"vatinclud":false,"subscript":false,"statusinit":"OPEN","forecolor":"BLUE",)"
     R"("backcolor":16777215,"noinvoice":false,"noupdbo":false,"jnlorder":"","jnlmvt":"","jnlinv":"",)"
     R"("jnlcred":"NCF","number":1043,"maxqty":99999.999,"artmemo":true,"dateofday":true,"inputthird":true,)"
     R"("nothird":false,"notposjnl":true,"cashfollow":false,"startcash":0.0,"poscustid":"","inputpay":true,)"
     R"("unpaid":false,"noaskpay":false,"round5":false,"round5all":false,"deposit":0.0,"posaccfin":"",)"
     R"("posaccexp":"","posaccrec":"","intrastata":false,"intrastatd":true,"stkid":"01","warningstk":true,)"
     R"("warnstktyp":2,"warnstkid":3,"warnstkco":false,"warnstkso":false,)"
     R"("layouts":["INVOICE","INVOICE_CH","PEPPOL"],"laydescs":["Standard","With header","Peppol copy"],)"
     R"("isstatuss":["","OPEN",""],"newstatuss":["PRINTED","",""],"layoutons":["","doc.amountToPay > 0",""],)"
     R"("postprints":["","",""],"laycopys":[1,2,0],"attachs":["","","conditions.pdf"],)"
     R"("lattachs":[false,false,true],"accountjnl":"VEN","accountsoc":"01","vcsprefix":12})"},
};

// Comparing text rather than parsed JSON also catches a changed key order, a different number
// format or altered escaping, which an object comparison could let through.
TEST(ThirdPartyRecordsTest, ServerPayloadsRoundTripToTheSameText) {
    for (const RoundTripCase& c : kRoundTrips) {
        std::string text = kBase + c.ownKeys;
        EXPECT_EQ(c.read(text)->toJsonText(), text) << c.name;
    }
}

// Expected shape of one record class, in two states: default-constructed through make, and parsed
// from an empty object through read.
struct ShapeCase {
    Maker make;
    Reader read;
    // Compared with the class's own schema, which leaves out the shared fields. It exceeds keys
    // where a class has local-only fields: AgentPos has 30 fields and 29 keys because name is not
    // written, and Attachment has 10 and 8 because of its two transfer flags.
    size_t fields;  // own fields, local ones included
    size_t keys;    // own keys written
    // Listed in the order the keys are written, since the vectors are compared element by element.
    // For Action that puts body before bbody, which is not alphabetical.
    std::vector<std::string> nullWhenNew;
    std::vector<std::string> nullAfterRead;  // the date-times: a text read from JSON is always present
};

TEST(ThirdPartyRecordsTest, NewAndEmptyRecordsWriteEveryKeyWithTheirNulls) {
    // Adding a field to a record means raising both counts here, or only the first if the field
    // stays local. A new optional field that starts out absent also belongs in the first list, and
    // in the second too if it is a date-time.
    const ShapeCase cases[] = {
        {maker<ThirdParty>(), reader<ThirdParty>(), 61, 61, {"memo", "birthdate"}, {"birthdate"}},
        {maker<Contact>(), reader<Contact>(), 31, 31, {"memo"}, {}},
        {maker<AgentPos>(), reader<AgentPos>(), 30, 29, {"note"}, {}},
        {maker<Action>(), reader<Action>(), 35, 35,
         {"body", "bbody", "location", "duedate", "closedate", "date", "endingdate"},
         {"duedate", "closedate", "date", "endingdate"}},
        {maker<ActionFolder>(), reader<ActionFolder>(), 17, 17, {"endingdate", "cause"}, {"endingdate"}},
        {maker<ActionType>(), reader<ActionType>(), 15, 15, {"memos"}, {}},
        {maker<Attachment>(), reader<Attachment>(), 10, 8, {"path"}, {}},
        {maker<Journal>(), reader<Journal>(), 56, 56, {}, {}},
    };
    // Collects the keys whose written value is null, in output order. The shared dates s_credate
    // and s_moddate are skipped, so the expected lists name only what belongs to the class itself.
    auto nullKeys = [](const BaseOM& r) {
        std::vector<std::string> keys;
        // Kept in a named variable because the loop's iterators point into it.
        Json j = recordToJson(r);
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.value().is_null() && it.key() != "s_credate" && it.key() != "s_moddate") keys.push_back(it.key());
        return keys;
    };
    for (const ShapeCase& c : cases) {
        auto fresh = c.make();
        const std::string& name = fresh->schema().className;
        EXPECT_EQ(fresh->schema().fields.size(), c.fields) << name;
        Json j = recordToJson(*fresh);
        // Nine shared keys plus the class's own: 9 + 61 = 70 for ThirdParty, 9 + 29 = 38 for
        // AgentPos.
        EXPECT_EQ(j.size(), 9 + c.keys) << name;
        EXPECT_EQ(nullKeys(*fresh), c.nullWhenNew) << name;
        // These shared fields exist on the record but are not part of the nine written keys, so
        // they must not show up in the output.
        for (const char* local : {"id", "isToSynchronize", "synchronizeError"}) EXPECT_FALSE(j.contains(local));

        // With no keys present, optional texts become present but empty, and only date-times
        // remain null. ThirdParty shows the difference: memo and birthdate are null when new, but
        // only birthdate after this read.
        auto empty = c.read("{}");
        EXPECT_EQ(nullKeys(*empty), c.nullAfterRead) << name;
        // Every other value read from nothing is its empty value: read back, it writes the same.
        EXPECT_EQ(c.read(empty->toJsonText())->toJsonText(), empty->toJsonText()) << name;
    }
    // Lists are empty arrays, never null.
    EXPECT_EQ(recordToJson(ThirdParty())["anas"], Json::array());
    EXPECT_EQ(recordToJson(ActionType())["libs"], Json::array());
    // Held in a variable so the ten list keys can be looked up in a single conversion. A key
    // written as null would fail the comparison, because null is not equal to an empty array.
    Json jnl = recordToJson(Journal());
    for (const char* key : {"names", "layouts", "laydescs", "isstatuss", "newstatuss", "layoutons", "postprints",
                            "laycopys", "attachs", "lattachs"})
        EXPECT_EQ(jnl[key], Json::array()) << key;
}

// A value of the wrong JSON kind must throw instead of being coerced: no numbers from quoted text,
// no booleans from 1 or "true", no text from a number, no list from a single value. Null is a
// separate matter: scalar fields accept it, as the tests below show, but number and boolean lists
// refuse it as an element.
TEST(ThirdPartyRecordsTest, WrongJsonKindsAreTypeErrors) {
    // Declared inside the test because only this table uses it. The json text doubles as the
    // failure message, so it should contain just the one offending key.
    struct Bad {
        Reader read;
        const char* json;
    };
    const Bad cases[] = {
        {reader<ThirdParty>(), R"({"tarif":"2"})"},
        {reader<ThirdParty>(), R"({"custid":417})"},
        {reader<ThirdParty>(), R"({"supplyer":"T"})"},
        {reader<ThirdParty>(), R"({"paydisc":"2.0"})"},
        {reader<ThirdParty>(), R"({"anas":"REG1"})"},
        {reader<ThirdParty>(), R"({"anas":["REG1",2]})"},
        {reader<ThirdParty>(), R"({"birthdate":19750614})"},
        {reader<ThirdParty>(), R"({"memo":{"text":"x"}})"},
        {reader<Contact>(), R"({"phone":3210223344})"},
        {reader<Contact>(), R"({"ismain":1})"},
        {reader<AgentPos>(), R"({"getpass":"true"})"},
        {reader<AgentPos>(), R"({"order":"1"})"},
        {reader<AgentPos>(), R"({"password":4711})"},
        {reader<Action>(), R"({"time":1430})"},
        {reader<Action>(), R"({"priority":"2"})"},
        {reader<Action>(), R"({"closedate":true})"},
        {reader<Action>(), R"({"qty":"1.5"})"},
        {reader<ActionFolder>(), R"({"budget":"12500"})"},
        {reader<ActionFolder>(), R"({"forecast":true})"},
        {reader<ActionType>(), R"({"libs":[1]})"},
        {reader<ActionType>(), R"({"memos":{}})"},
        {reader<Attachment>(), R"({"key":42})"},
        {reader<Attachment>(), R"({"join":1})"},
        {reader<Journal>(), R"({"order":"3"})"},
        {reader<Journal>(), R"({"maxqty":true})"},
        {reader<Journal>(), R"({"names":"Factures"})"},
        {reader<Journal>(), R"({"laycopys":[1,null]})"},
        {reader<Journal>(), R"({"lattachs":[true,null]})"},
    };
    // The throw must come from reading alone, as nothing is done with the returned record. Any
    // other exception type fails the case as well.
    for (const Bad& c : cases) EXPECT_THROW(c.read(c.json), TypeError) << c.json;
}

// Follows accepted but imperfect input through the reader and back out: trailing whitespace,
// integers given for reals, fractions given for integers, nulls, and a date without a time.
TEST(ThirdPartyRecordsTest, ThirdPartyValuesConvertByKind) {
    // Inside the raw string, \t is a JSON escape, so custid really ends in a blank and a tab. Both
    // are trimmed.
    auto t = fromJson<ThirdParty>(Json::parse(
        R"({"custid":"  AB417 \t","currid2":"POK","insleep":true,"deleted":false,"supplyer":null,)"
        R"("tarif":2.7,"paydisc":2,"memo":null,"birthdate":"1975-06-14"})"));
    EXPECT_EQ(t.thirdPartyId, "  AB417");  // leading blanks stay
    // The member name and the JSON key are unrelated here: currid2 is read into peppolStatus and
    // must be written back under currid2.
    EXPECT_EQ(t.peppolStatus, "POK");
    EXPECT_TRUE(t.isHidden);
    EXPECT_FALSE(t.deleted);
    // A null boolean reads as false, without an error.
    EXPECT_FALSE(t.isSupplier);
    // The fraction is dropped, not rounded: 2.7 gives 2, where rounding would give 3.
    EXPECT_EQ(t.tariffNumber, 2);
    EXPECT_EQ(t.earlyPaymentDiscountPc, 2.0);
    // The optional must hold an empty text, not be empty itself. A null memo is thus distinct from
    // the absent memo of a newly constructed record.
    EXPECT_EQ(t.comment, std::optional<std::string>(""));
    ASSERT_TRUE(t.birthday);
    // A date without a time is taken as midnight in local time, which is why it is written below
    // with T00:00:00.000 and no zone suffix.
    EXPECT_EQ(*t.birthday, DateTime::local(1975, 6, 14));
    Json j = recordToJson(t);
    EXPECT_EQ(j["currid2"], "POK");
    EXPECT_EQ(j["birthdate"], "1975-06-14T00:00:00.000");
    // Checked through dump because 2 and 2.0 compare equal as JSON numbers. Only the text shows
    // that a real field keeps its decimal part after being read from an integer.
    EXPECT_EQ(j["paydisc"].dump(), "2.0");

    // Text in an unknown date format leaves the field empty and does not throw. Only a value that
    // is not text, such as the number 19750614 in the test above, is a type error.
    EXPECT_FALSE(fromJson<ThirdParty>(Json::parse(R"({"birthdate":"14/06/1975"})")).birthday);
    // The bridge reaches the analytic codes by name, and appends to them.
    EXPECT_EQ(t.setField("analyticsIds", std::vector<std::string>{"REG1", "SECT-B"}), "");
    // The parsed text had no anas, so the list started out empty and now holds the two codes just
    // set.
    EXPECT_EQ(std::get<std::vector<std::string>>(*t.getField("analyticsIds")).size(), 2u);
}

// Local fields are tested in both directions: a matching key in the input is ignored, and a value
// set in memory does not reach the output.
TEST(ThirdPartyRecordsTest, LocalOnlyFieldsNeverTravel) {
    // The name key is present on purpose, to show that reading skips it even though the record has
    // a member called name.
    AgentPos a = fromJson<AgentPos>(Json::parse(R"({"agent":"JM","name":"Jean","order":2.9,"password":"s3cret  "})"));
    EXPECT_EQ(a.name, "");  // filled later from the agent code's description
    EXPECT_EQ(a.displayOrder, 2);
    EXPECT_EQ(a.password, "s3cret");
    // A null integer reads as 0, just as a null boolean reads as false.
    EXPECT_EQ(fromJson<AgentPos>(Json::parse(R"({"order":null})")).displayOrder, 0);
    a.name = "Jean Martin";
    EXPECT_FALSE(recordToJson(a).contains("name"));
    // The password stays out of the row and the description.
    EXPECT_EQ(a.rowString().find("s3cret"), std::string::npos);
    // Passing true makes the description longer by adding the shared identifiers, so the longer
    // form has to be checked for the password too.
    EXPECT_EQ(a.toString(true).find("s3cret"), std::string::npos);

    // Both flags are sent as true and must still be false afterwards. The null join shows the
    // usual boolean default next to them.
    Attachment f = fromJson<Attachment>(Json::parse(R"({"isToUpload":true,"isToDownload":true,"join":null})"));
    EXPECT_FALSE(f.isToUpload);
    EXPECT_FALSE(f.isToDownload);
    EXPECT_FALSE(f.jointToDocument);
    // Set to true so that their absence from the output cannot be put down to a default value
    // being left out.
    f.isToUpload = f.isToDownload = true;
    Json j = recordToJson(f);
    EXPECT_FALSE(j.contains("isToUpload"));
    EXPECT_FALSE(j.contains("isToDownload"));
}

TEST(ThirdPartyRecordsTest, JournalAndActionQuirks) {
    // deleted and s_deleted are two separate keys: the first fills the shared deleted member, the
    // second fills isHidden. Giving them different values shows that they are not mixed up.
    Journal jnl = fromJson<Journal>(Json::parse(
        R"({"jnl":"FAF  ","deleted":true,"s_deleted":null,"number":12.9,"maxqty":5,)"
        R"("layoutons":[null,"x "],"attachs":[null]})"));
    EXPECT_EQ(jnl.journalId, "FAF");
    EXPECT_TRUE(jnl.deleted);
    EXPECT_FALSE(jnl.isHidden);
    EXPECT_EQ(jnl.number, 12);
    // As with paydisc, the text is compared because 5 and 5.0 are equal as numbers.
    EXPECT_EQ(recordToJson(jnl)["maxqty"].dump(), "5.0");
    // A null layout element is kept as an empty text, so the parallel lists keep their length.
    EXPECT_EQ(jnl.layoutConditions, (std::vector<std::string>{"", "x"}));
    // A list holding nothing but null still gives one element. Entries with the same index across
    // the layout lists describe the same layout, so dropping one would shift those after it.
    EXPECT_EQ(jnl.layoutAttachments, (std::vector<std::string>{""}));

    Action a = fromJson<Action>(Json::parse(R"({"priority":2.9,"qty":3,"body":null})"));
    EXPECT_EQ(a.priority, 2);
    EXPECT_EQ(a.qty, 3.0);
    EXPECT_EQ(a.body, std::optional<std::string>(""));

    // The 250 milliseconds matter: they would expose a writer or reader that kept whole seconds
    // only.
    DateTime closed = DateTime::local(2024, 3, 5, 14, 31, 7, 250);
    a.closeDate = closed;
    EXPECT_EQ(*fromJson<Action>(recordToJson(a)).closeDate, closed);
}

// One subject text carries two statuses joined by a slash. The builder and the two getters have to
// agree on that form, so they are tested together.
TEST(ThirdPartyRecordsTest, PeppolSubjectHoldsBothStatuses) {
    Action a;
    a.subject = Action::peppolSubject("DELIVERED", "AP");
    EXPECT_EQ(a.subject, "DELIVERED/AP");
    EXPECT_EQ(a.peppolTechnicalStatus(), "DELIVERED");
    EXPECT_EQ(a.peppolBusinessStatus(), "AP");

    // Without a business status no slash is written. The getters must then return the whole
    // subject as the technical status and an empty business status.
    a.subject = Action::peppolSubject("SENT", "");
    EXPECT_EQ(a.subject, "SENT");
    EXPECT_EQ(a.peppolTechnicalStatus(), "SENT");
    EXPECT_EQ(a.peppolBusinessStatus(), "");

    // The split is at the first slash, so anything after it, further slashes included, belongs to
    // the business status.
    a.subject = "REJECTED/RE/extra";
    EXPECT_EQ(a.peppolTechnicalStatus(), "REJECTED");
    EXPECT_EQ(a.peppolBusinessStatus(), "RE/extra");
}

// --- Rows and descriptions ---

const std::string kUuid = "6f1c2a40-7b3e-11ee-9c4f-0242ac120002";

// Gives each record the same shared values, so that one expected tail fits all the rows. R must be
// given explicitly, because it cannot be deduced from a lambda passed as a std::function. The fill
// callback runs last and could therefore override a shared value.
template <typename R>
std::unique_ptr<BaseOM> stored(std::function<void(R&)> fill) {
    auto r = std::make_unique<R>();
    r->id = 42;
    r->externalIntId = 1201;
    r->sysUId = kUuid;
    r->sysModificationUserId = "AB MPEETERS";
    fill(*r);
    return r;
}

// Titles use the JSON key names, while descriptions use the C++ member names: custid in one is
// thirdPartyId in the other. Owning the record through a unique_ptr makes this type movable but
// not copyable.
struct RowCase {
    std::unique_ptr<BaseOM> record;
    std::string title;        // own columns
    std::string row;          // own columns
    std::string description;  // toString()
};

// Cases are added by push_back because a braced initializer list would have to copy them, which
// their unique_ptr member forbids.
std::vector<RowCase> rowCases() {
    std::vector<RowCase> cases;
    // The name column is 20 characters wide, counted as characters and not bytes. "Brasserie
    // Économique" is exactly 20 characters but 21 bytes in UTF-8, so a byte-based cut would lose
    // the final e. The description keeps the full name.
    cases.push_back({stored<ThirdParty>([](ThirdParty& t) {
                         t.thirdPartyId = "AB0000417K";
                         t.thirdPartyCode = "MARTIN";
                         t.name = "Brasserie Économique de Liège";
                     }),
                     "custid     groupid    name                 ", "AB0000417K MARTIN     Brasserie Économique ",
                     "thirdPartyId = AB0000417K thirdPartyCode = MARTIN name = Brasserie Économique de Liège "});
    cases.push_back({stored<Contact>([](Contact& c) {
                         c.contactId = "AB00000P12";
                         c.thirdPartyId = "AB0000417K";
                         c.name = "Martin";
                     }),
                     "persid     custid     name                 ", "AB00000P12 AB0000417K Martin               ",
                     "contactId = AB00000P12 thirdPartyId = AB0000417K name = Martin "});
    // The password is filled in although no expected text contains it, so a row or description
    // that began to show it would fail here.
    cases.push_back({stored<AgentPos>([](AgentPos& a) {
                         a.agentPosId = "AB00000A01";
                         a.agentCode = "JM";
                         a.password = "4711";
                     }),
                     "agentposid agent  ", "AB00000A01 JM     ", "agentPosId = AB00000A01 agentCode = JM "});
    // The subject is cut after 20 characters, at "Maintenance of the c", and then gets the usual
    // separating blank.
    cases.push_back({stored<Action>([](Action& a) {
                         a.actionId = "AB00000H91";
                         a.actionTypeId = "VISIT";
                         a.subject = "Maintenance of the cold room";
                     }),
                     "histid     histtype             subject              ",
                     "AB00000H91 VISIT                Maintenance of the c ",
                     "actionId = AB00000H91 actionTypeId = VISIT subject = Maintenance of the cold room "});
    // parentId is left empty to show that an empty value still takes up its column: ten blanks
    // plus the separator. In the description it leaves two blanks in a row after the equals sign.
    cases.push_back({stored<ActionFolder>([](ActionFolder& f) {
                         f.actionFolderId = "AB00000F03";
                         f.text1 = "Renouvellement parc";
                         f.externalReference = "OPP-2024-007";
                     }),
                     "folderid   parentfold textfr               extkey               ",
                     "AB00000F03            Renouvellement parc  OPP-2024-007         ",
                     "actionFolderId = AB00000F03 parentId =  text1 = Renouvellement parc externalReference = OPP-2024-007 "});
    cases.push_back({stored<ActionType>([](ActionType& t) {
                         t.actionTypeId = "AB00000T01";
                         t.code = "PEPPOL";
                     }),
                     "histtypeid code                 ", "AB00000T01 PEPPOL               ",
                     "actionTypeId = AB00000T01 code = PEPPOL "});
    // The key is longer than its 20-character column, so the row ends it at "LON" while the
    // description shows it whole.
    cases.push_back({stored<Attachment>([](Attachment& f) {
                         f.attachmentId = "AB00000X19";
                         f.table = "@picture-art";
                         f.key = "ITEM-WITH-A-VERY-LONG-CODE";
                     }),
                     "attachid   table                key                  ",
                     "AB00000X19 @picture-art         ITEM-WITH-A-VERY-LON ",
                     "attachmentId = AB00000X19 table = @picture-art key = ITEM-WITH-A-VERY-LONG-CODE "});
    cases.push_back({stored<Journal>([](Journal& j) {
                         j.journalId = "FAF";
                         j.type = "CI";
                         j.name = "Factures";
                         j.warehouseCode = "01";
                     }),
                     "jnl      type name                 stkid ", "FAF      CI   Factures             01    ",
                     "journalId = FAF type = CI name = Factures warehouseCode = 01 "});
    return cases;
}

TEST(ThirdPartyRecordsTest, RowsAndDescriptions) {
    // The shared columns follow the record's own. uuid is 36 characters wide plus a separator,
    // hence 4 letters and 33 blanks.
    const std::string titleTail = "d id       sqlid    uuid" + std::string(33, ' ') + "s_moduid ";
    // The leading blank is the one-letter d column, empty here, followed by its separator. The
    // user name has 11 characters against 8 in its title and is still printed in full.
    const std::string rowTail = "  42       1201     " + kUuid + " AB MPEETERS ";
    for (const RowCase& c : rowCases()) {
        const std::string& name = c.record->schema().className;
        EXPECT_EQ(c.record->rowTitle(), c.title + titleTail) << name;
        EXPECT_EQ(c.record->rowString(), c.row + rowTail) << name;
        EXPECT_EQ(c.record->toString(), c.description) << name;
        // The longer form only appends to the short one, so the expected text can be built from
        // the same description.
        EXPECT_EQ(c.record->toString(true), c.description + "externalIntId = 1201 sysUId = " + kUuid + " ") << name;
    }
}

}  // namespace

/*
 * Runs ThirdPartyLDAO against a test folder and checks what its methods return, store, log, show
 * as toasts and send over HTTP. Most tests store records through thirdPartyStored, change fields
 * on the returned copy and save again, because an edit reaches the store only through a save. Many
 * run a table of cases through one loop, and where rows store records the earlier ones can affect
 * the later ones. Two further fixtures add outside partners: a Peppol access point for the
 * receiver check, and a cloud server for delete and undelete. Package, worker flag, toast sink and
 * current directory are shared by the whole process, so they are put back after use.
 */
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/third_party_ldao.h"

#include <filesystem>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/toast.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "support/access_point_server.h"
#include "support/cloud_folder_test.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

using ThirdPartyLDAOTest = test::FolderTest;

// Stores a third party with the given key, code and name and returns the object as it stands after
// the save. It uses EXPECT rather than ASSERT because googletest's ASSERT macros cannot be used in
// a function that returns a value; a failed save is reported but the test goes on.
ThirdParty thirdPartyStored(const std::string& id, const std::string& code, const std::string& name,
                            bool customer = true) {
    ThirdParty t = must(ThirdPartyLDAO::create());
    t.thirdPartyId = id;
    t.thirdPartyCode = code;
    t.name = name;
    t.isCustomer = customer;
    EXPECT_EQ(ThirdPartyLDAO::save(t), "");
    return t;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// selection.
std::vector<std::string> thirdPartyCodes(const std::vector<ThirdParty>& list) {
    std::vector<std::string> out;
    for (const ThirdParty& t : list) out.push_back(t.thirdPartyCode);
    return out;
}

TEST_F(ThirdPartyLDAOTest, NewCodesAreUpperCaseWithoutBlanksAndNumberedWhileTaken) {
    EXPECT_EQ(must(ThirdPartyLDAO::getNewThirdPartyCode("my shop")), "MYSHOP");
    thirdPartyStored("T1", "MYSHOP", "a");
    thirdPartyStored("T2", "MYSHOP1", "b");
    // MYSHOP and MYSHOP1 are both held by now, so the first free number is 2.
    EXPECT_EQ(must(ThirdPartyLDAO::getNewThirdPartyCode("my shop")), "MYSHOP2");
    // Without blanks the name is AVERYLONGNAME, which is cut to the ten characters a code may have
    // here.
    EXPECT_EQ(must(ThirdPartyLDAO::getNewThirdPartyCode("a very long name")), "AVERYLONGN");

    thirdPartyStored("T3", "ABCDEFGHIJ", "c");
    // Takes ABCDEFGHI1 to ABCDEFGHI9, so that every one-digit number is used up. The next number
    // has two digits and the base shrinks from nine to eight characters to stay within ten:
    // ABCDEFGH + 10.
    for (int n = 1; n <= 9; ++n) thirdPartyStored("U" + std::to_string(n), "ABCDEFGHI" + std::to_string(n), "d");
    EXPECT_EQ(must(ThirdPartyLDAO::getNewThirdPartyCode("abcdefghij klm")), "ABCDEFGH10");

    // A deleted holder frees its code; a name with nothing usable still gets a code.
    ThirdParty old = thirdPartyStored("T4", "GONE", "e");
    ASSERT_EQ(ThirdPartyLDAO::delete_(old), "");
    EXPECT_EQ(must(ThirdPartyLDAO::getNewThirdPartyCode("gone")), "GONE");
    EXPECT_EQ(must(ThirdPartyLDAO::getNewThirdPartyCode("   ")), "CUST");
}

// A code counts as automatic if it equals a ten-character id, or is the id's first two characters
// followed by its last six: AB12345678 gives AB + 345678. The nine-character id fails in both
// rows, even where the code is equal to it.
TEST_F(ThirdPartyLDAOTest, AutomaticCodesAreThoseMadeFromTheId) {
    struct Case {
        std::string id, code;
        bool automatic;
    };
    for (const Case& c : std::vector<Case>{{"AB12345678", "AB12345678", true},
                                           {"AB12345678", "AB345678", true},
                                           {"AB12345678", "AB34567", false},
                                           {"AB12345678", "AB999999", false},
                                           {"AB1234567", "AB1234567", false},
                                           {"AB1234567", "AB34567", false}}) {
        ThirdParty t;
        t.thirdPartyId = c.id;
        t.thirdPartyCode = c.code;
        EXPECT_EQ(ThirdPartyLDAO::isAutomaticCode(t), c.automatic) << c.id << " " << c.code;
    }
}

TEST_F(ThirdPartyLDAOTest, SaveNeedsKeyAndCodeAndADeleteOfAUsedThirdPartyIsRefused) {
    ThirdParty t = must(ThirdPartyLDAO::create());
    t.thirdPartyId = "";
    t.thirdPartyCode = "X";
    // Looks for the end of the message only, since other text stands before the closing bracket.
    EXPECT_NE(ThirdPartyLDAO::save(t).find("): thirdPartyId is empty"), std::string::npos);
    t.thirdPartyId = "X1";
    t.thirdPartyCode = "";
    EXPECT_NE(ThirdPartyLDAO::save(t), "");
    // Neither refused save left a record behind, and create() alone stores none.
    EXPECT_EQ(must(ThirdPartyLDAO::countAll()), 0);

    ThirdParty used = thirdPartyStored("C1", "CUSTA", "Customer A");
    Doc doc;
    // The document refers to the customer by thirdPartyId, and this reference is what blocks the
    // delete below.
    doc.docId = "D1";
    doc.thirdPartyId = "C1";
    ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
    EXPECT_NE(ThirdPartyLDAO::delete_(used), "");
    // Reads the record back from the store: a refused delete must not leave the deleted flag set
    // there.
    EXPECT_FALSE(must(ThirdPartyLDAO::getByThirdPartyIdSync("C1"))->deleted);

    // Undelete is refused while another record holds the key.
    ThirdParty free = thirdPartyStored("C2", "CUSTB", "Customer B");
    ASSERT_EQ(ThirdPartyLDAO::delete_(free), "");
    // The id C2 can be used again because its first holder is deleted. This is how two records
    // come to share one key, which undelete then has to detect.
    ThirdParty twin = thirdPartyStored("C2", "CUSTC", "Twin");
    EXPECT_EQ(ThirdPartyLDAO::undelete(free), "Another thirdParty with the same key 'internal id = C2' already exists");
    // A refused undelete leaves the caller's object marked as deleted too.
    EXPECT_TRUE(free.deleted);
}

TEST_F(ThirdPartyLDAOTest, ListsSelectByKindFlagsAndLiteralSearchText) {
    ThirdParty a = thirdPartyStored("A", "A", "Alpha");
    ThirdParty b = thirdPartyStored("B", "B", "Bravo 100%", false);
    b.isSupplier = true;
    ASSERT_EQ(ThirdPartyLDAO::save(b), "");
    ThirdParty w = thirdPartyStored("W", "W", "Warehouse", false);
    w.warehouseCode = "01";
    ASSERT_EQ(ThirdPartyLDAO::save(w), "");
    ThirdParty h = thirdPartyStored("H", "H", "Hidden 1000", true);
    h.isHidden = true;
    ASSERT_EQ(ThirdPartyLDAO::save(h), "");
    ThirdParty u = thirdPartyStored("U", "U_X", "Under");

    using V = std::vector<std::string>;
    // The hidden customer H is left out unless asked for. Lists run by name, so Alpha comes before
    // Under.
    EXPECT_EQ(thirdPartyCodes(must(ThirdPartyLDAO::getList(ThirdPartyType::customer))), (V{"A", "U_X"}));
    EXPECT_EQ(thirdPartyCodes(must(ThirdPartyLDAO::getList(ThirdPartyType::customerPos))), (V{"A", "U_X"}));
    EXPECT_EQ(thirdPartyCodes(must(ThirdPartyLDAO::getList(ThirdPartyType::supplier))), (V{"B"}));
    EXPECT_EQ(thirdPartyCodes(must(ThirdPartyLDAO::getList(ThirdPartyType::warehouse))), (V{"W"}));
    EXPECT_EQ(thirdPartyCodes(must(ThirdPartyLDAO::getList(ThirdPartyType::all))), (V{"A", "B", "U_X", "W"}));
    // The flag selects the hidden records instead of the visible ones; it does not add them to the
    // list.
    EXPECT_EQ(thirdPartyCodes(must(ThirdPartyLDAO::getList(ThirdPartyType::customer, {.isHidden = true}))), (V{"H"}));
    // From A, B, U_X, W the offset skips A and the count then takes two.
    EXPECT_EQ(thirdPartyCodes(must(ThirdPartyLDAO::getList(ThirdPartyType::all, {.count = 2, .offset = 1}))),
              (V{"B", "U_X"}));
    // "%" and "_" typed by the user are the characters themselves.
    EXPECT_EQ(thirdPartyCodes(must(ThirdPartyLDAO::getList(ThirdPartyType::all, {.filter = "0%"}))), (V{"B"}));
    EXPECT_EQ(thirdPartyCodes(must(ThirdPartyLDAO::getList(ThirdPartyType::all, {.filter = "U_"}))), (V{"U_X"}));
    // As a wildcard "_" would match any character and so every visible record. Taken literally it
    // is found in U_X alone, which also shows that the search covers the code, as the name Under
    // has no underscore.
    EXPECT_EQ(thirdPartyCodes(must(ThirdPartyLDAO::getList(ThirdPartyType::all, {.filter = "_"}))), (V{"U_X"}));
}

TEST_F(ThirdPartyLDAOTest, EmailCustomersAreFoundWhateverTheCaseAndGetNameAndCode) {
    // An address without a dot in its domain, or an empty one, yields no customer and no error,
    // and nothing is stored.
    EXPECT_FALSE(must(ThirdPartyLDAO::customerCreateByEmail("shop@nowhere")));
    EXPECT_FALSE(must(ThirdPartyLDAO::customerCreateByEmail("")));
    EXPECT_EQ(must(ThirdPartyLDAO::countAll()), 0);

    struct Case {
        std::string email, name, code;
    };
    // The part before the @ gives both values. For the name, dots and underscores become blanks,
    // digits go and words get a capital; the code keeps the digits and drops the blanks, so shop24
    // gives Shop and SHOP24. Row order matters: AVERYLONGL is taken by the fourth row, so the
    // fifth is cut to nine characters and numbered, AVERYLONG1. The last row leaves nothing usable
    // and falls back to CUST.
    for (const Case& c : std::vector<Case>{{"sales.team@x.be", "Sales Team", "SALESTEAM"},
                                           {"shop24@x.be", "Shop", "SHOP24"},
                                           {"a..b@x.be", "A  B", "AB"},
                                           {"averylong.localpart@x.be", "Averylong Localpart", "AVERYLONGL"},
                                           {"averylong.localpart2@y.be", "Averylong Localpart", "AVERYLONG1"},
                                           {"._.@x.be", "   ", "CUST"}}) {
        std::optional<ThirdParty> made = must(ThirdPartyLDAO::customerCreateByEmail(c.email));
        ASSERT_TRUE(made) << c.email;
        EXPECT_EQ(made->name, c.name) << c.email;
        EXPECT_EQ(made->thirdPartyCode, c.code) << c.email;
        EXPECT_TRUE(made->isCustomer);
        EXPECT_EQ(made->languageCode, "F");
        EXPECT_FALSE(made->isToSynchronize);
        // Generated ids have ten characters, the length with which isAutomaticCode accepts a code
        // made from the id.
        EXPECT_EQ(StringTools::length(made->thirdPartyId), 10);
    }
    // The log names the new customer by its id and code, never by its address or name.
    EXPECT_NE(logText().find(" - SALESTEAM"), std::string::npos);
    EXPECT_EQ(logText().find("sales.team@x.be"), std::string::npos);
    EXPECT_EQ(logText().find("Sales Team"), std::string::npos);

    // An address stored with capitals is the same customer.
    ThirdParty upper = thirdPartyStored("UP", "UP", "Upper");
    // The stored and the requested spelling differ from each other and from plain lower case, so a
    // match needs both sides to be compared without regard to case.
    upper.email = "Boss@Firm.BE";
    ASSERT_EQ(ThirdPartyLDAO::save(upper), "");
    // Counted before the call, so that a second customer made by mistake would show as a
    // difference.
    const int64_t before = must(ThirdPartyLDAO::countAll());
    std::optional<ThirdParty> found = must(ThirdPartyLDAO::customerCreateByEmail("BOSS@firm.be"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->thirdPartyId, "UP");
    EXPECT_EQ(must(ThirdPartyLDAO::countAll()), before);
    EXPECT_NE(logText().find("customer UP already exists"), std::string::npos);
    EXPECT_EQ(logText().find("boss@firm.be"), std::string::npos);

    Doc doc;
    doc.thirdPartyId = "UP";
    // The address comes back as it was stored, capitals included; ignoring case is for the search
    // only.
    EXPECT_EQ(must(ThirdPartyLDAO::getEmailToSendDocument(doc)), "Boss@Firm.BE");
    // A document without a third party gives an empty address, not an error.
    doc.thirdPartyId = "";
    EXPECT_EQ(must(ThirdPartyLDAO::getEmailToSendDocument(doc)), "");
}

TEST_F(ThirdPartyLDAOTest, CounterCustomerComesFromTheJournalThenFromTheSetting) {
    thirdPartyStored("CTR", "CTR", "Counter");
    thirdPartyStored("DEF", "DEF", "Default");
    thirdPartyStored("REAL", "REAL", "Real customer");
    // Stored as well as passed directly: isCounterCustomer below receives just a document and has
    // to find the journal through its journalId.
    Journal journal;
    journal.journalId = "POS1";
    journal.counterSaleThirdPartyId = "CTR";
    ASSERT_EQ(JournalLDAO::justSaveSync(journal), "");

    // value_or turns a missing customer into an empty id, so a failure shows as a plain mismatch
    // instead of a read from an empty optional.
    EXPECT_EQ(must(ThirdPartyLDAO::getCounterCustomer(journal)).value_or(ThirdParty()).thirdPartyId, "CTR");
    Journal plain;
    // Has to come before the setting is saved: with neither a journal customer nor a default there
    // is no counter customer.
    EXPECT_FALSE(must(ThirdPartyLDAO::getCounterCustomer(plain)));
    ASSERT_EQ(Settings::save("POS_DEFAULTCUSTID", DynValue(std::string("DEF"))), "");
    EXPECT_EQ(must(ThirdPartyLDAO::getCounterCustomer(plain)).value_or(ThirdParty()).thirdPartyId, "DEF");

    struct Case {
        std::string journalId, thirdPartyId;
        bool counter;
    };
    // A document with no third party counts as a counter sale, as does one that names the counter
    // customer itself. An id that matches no stored record does not. Rows without a journal are
    // judged by the setting, hence DEF.
    for (const Case& c : std::vector<Case>{{"POS1", "", true},
                                           {"POS1", "CTR", true},
                                           {"POS1", "REAL", false},
                                           {"POS1", "MISSING", false},
                                           {"", "DEF", true},
                                           {"", "REAL", false}}) {
        Doc doc;
        doc.journalId = c.journalId;
        doc.thirdPartyId = c.thirdPartyId;
        EXPECT_EQ(must(ThirdPartyLDAO::isCounterCustomer(doc)), c.counter) << c.journalId << " " << c.thirdPartyId;
    }
}

TEST_F(ThirdPartyLDAOTest, VatIdentityGivesNumberEndpointAndScheme) {
    struct Case {
        std::string vatCountry, vatNumber, endpoint, number, scheme;
    };
    // The number loses its separators and its own country prefix: "BE 0123.456.749" becomes
    // 0123456749. The Belgian endpoint is that bare number, while the Dutch one gets its prefix
    // back. Luxembourg depends on the length: eight digits become LU12345678, eleven stay as they
    // are. A country without a known scheme, such as US, gives an empty scheme and still gets an
    // endpoint.
    for (const Case& c : std::vector<Case>{{"BE", "BE 0123.456.749", "0123456749", "0123456749", "0208"},
                                           {"NL", "NL123456789B01", "NL123456789B01", "123456789B01", "9944"},
                                           {"LU", "12345678901", "12345678901", "12345678901", "9938"},
                                           {"LU", "12345678", "LU12345678", "12345678", "9938"},
                                           {"US", "12-3456", "US123456", "123456", ""},
                                           // Greece's VAT prefix is not its country code; codes typed in lower case.
                                           {"EL", "EL094014201", "EL094014201", "094014201", "9933"},
                                           {"be", "be0123456749", "0123456749", "0123456749", "0208"},
                                           {"nl", "123456789B01", "NL123456789B01", "123456789B01", "9944"}}) {
        ThirdParty t;
        t.vatCountryCode = c.vatCountry;
        t.vatNumber = c.vatNumber;
        EXPECT_EQ(ThirdPartyLDAO::getVatNumber(t), c.number) << c.vatNumber;
        EXPECT_EQ(ThirdPartyLDAO::getThirdEndPointId(t), c.endpoint) << c.vatNumber;
        EXPECT_EQ(ThirdPartyLDAO::getPeppolSchemeID(ThirdPartyLDAO::getVatCountryCode(t)), c.scheme) << c.vatCountry;
    }
    ThirdParty own;
    // An explicit endpoint id is returned unchanged, and no VAT number is needed for it.
    own.peppolEndpointID = "9999";
    // The country of the address stands in when no VAT country is filled in.
    own.addrCountryCode = "FR";
    EXPECT_EQ(ThirdPartyLDAO::getThirdEndPointId(own), "9999");
    EXPECT_EQ(ThirdPartyLDAO::getVatCountryCode(own), "FR");
    ThirdParty none;
    EXPECT_EQ(ThirdPartyLDAO::getVatCountryCode(none), "");
    // Last resort for the country, after the VAT country and the address. The same empty record
    // gave an empty code just before this setting existed.
    ASSERT_EQ(Settings::save("COMPANY_COUNTRY", DynValue(std::string("BE"))), "");
    EXPECT_EQ(ThirdPartyLDAO::getVatCountryCode(none), "BE");

    // Four digits in the country code's fifth alpha override the built-in table; anything else does not.
    LookupCodeLDAO countries("COUNTRY");
    ASSERT_TRUE(countries.isTable("test"));
    // One row for each outcome: blanks around four digits are trimmed, three digits or a letter
    // among them leave the built-in scheme in force, and XX gets a scheme although the built-in
    // table has none for it. ZZ, checked below, has neither. The value is read from index 5 of
    // valueAlphas.
    for (const auto& [code, alpha] : std::vector<std::pair<std::string, std::string>>{
             {"NL", " 1234 "}, {"LU", "123"}, {"DE", "12A4"}, {"XX", "4321"}}) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        c.valueAlphas[0] = code;
        c.valueAlphas[5] = alpha;
        ASSERT_EQ(countries.save(c), "");
    }
    EXPECT_EQ(ThirdPartyLDAO::getPeppolSchemeID("NL"), "1234");
    EXPECT_EQ(ThirdPartyLDAO::getPeppolSchemeID("LU"), "9938");
    EXPECT_EQ(ThirdPartyLDAO::getPeppolSchemeID("DE"), "9930");
    EXPECT_EQ(ThirdPartyLDAO::getPeppolSchemeID("XX"), "4321");
    EXPECT_EQ(ThirdPartyLDAO::getPeppolSchemeID("ZZ"), "");
}

// The last two of the ten digits must equal 97 minus the remainder of the first eight divided by
// 97. For 0123.456.749, 1234567 leaves 48, and 97 - 48 = 49, so it is valid while an ending of 48
// is not.
TEST_F(ThirdPartyLDAOTest, BelgianVatNumbersAreCheckedModulo97) {
    struct Case {
        std::string number, country, answer;
    };
    // An empty answer means accepted. Characters are checked before the length, so 0123456789A is
    // refused for its letter, and a BE prefix is refused here although getVatNumber strips it.
    // Eight zeros leave remainder 0, so their check digits are 97 and not 00. Numbers of another
    // or no country, and empty numbers, pass unchecked.
    for (const Case& c : std::vector<Case>{{"0123.456.749", "BE", ""},
                                           {"BE0123.456.749", "BE", "can contains only digits or . - space"},
                                           {"0123.456.748", "BE", "is not valid"},
                                           {"0123456789A", "BE", "can contains only digits or . - space"},
                                           {"123456789", "BE", "must contain 10 digits"},
                                           {"0000000097", "BE", ""},
                                           {"0000000000", "BE", "is not valid"},
                                           {"0123 456 748", "FR", ""},
                                           {"", "BE", ""},
                                           {"0123456748", "", ""}}) {
        EXPECT_EQ(ThirdPartyLDAO::isValidVatNumber(c.number, c.country), c.answer) << c.number << " " << c.country;
    }
    ThirdParty t;
    EXPECT_FALSE(ThirdPartyLDAO::isCustomerSubjectToVat(t));
    t.vatNumber = "1";
    EXPECT_TRUE(ThirdPartyLDAO::isCustomerSubjectToVat(t));
    // With a VAT number present, category 2 takes the customer out of VAT, while category 1 or an
    // empty category keeps it in.
    t.vatCategoryCode = "2";
    EXPECT_FALSE(ThirdPartyLDAO::isCustomerSubjectToVat(t));
    t.vatCategoryCode = "1";
    EXPECT_TRUE(ThirdPartyLDAO::isCustomerSubjectToVat(t));
}

TEST_F(ThirdPartyLDAOTest, LookupByVatNumberIgnoresStoredSeparatorsOnly) {
    ThirdParty a = thirdPartyStored("A", "A", "Dotted");
    a.vatCountryCode = "BE";
    a.vatNumber = "0123.456.749";
    ASSERT_EQ(ThirdPartyLDAO::save(a), "");
    ThirdParty b = thirdPartyStored("B", "B", "Other country");
    b.vatCountryCode = "NL";
    b.vatNumber = "0123456749";
    ASSERT_EQ(ThirdPartyLDAO::save(b), "");
    // Ends in the same digits as A's number, so a search for a part of the number instead of the
    // whole would mix up the two.
    ThirdParty c = thirdPartyStored("C", "C", "Longer");
    c.vatCountryCode = "BE";
    c.vatNumber = "9 0123 456 749";
    ASSERT_EQ(ThirdPartyLDAO::save(c), "");
    // Stores the SQL wildcards as data. Used as patterns, 12%%4 and 12__4 would both match this
    // number, which is why they must find nothing below.
    ThirdParty d = thirdPartyStored("D", "D", "Wildcards");
    d.vatCountryCode = "FR";
    d.vatNumber = "12%_4";
    ASSERT_EQ(ThirdPartyLDAO::save(d), "");

    EXPECT_EQ(must(ThirdPartyLDAO::getByVatNumber("BE", "0123456749"))->thirdPartyId, "A");
    EXPECT_EQ(must(ThirdPartyLDAO::getByVatNumber("NL", "0123456749"))->thirdPartyId, "B");
    EXPECT_EQ(must(ThirdPartyLDAO::getByVatNumber("BE", "90123456749"))->thirdPartyId, "C");
    EXPECT_FALSE(must(ThirdPartyLDAO::getByVatNumber("BE", "123456749")));
    EXPECT_FALSE(must(ThirdPartyLDAO::getByVatNumber("BE", "0123.456.749")));  // the given number is taken as is
    EXPECT_FALSE(must(ThirdPartyLDAO::getByVatNumber("BE", "")));
    EXPECT_EQ(must(ThirdPartyLDAO::getByVatNumber("FR", "12%_4"))->thirdPartyId, "D");
    EXPECT_FALSE(must(ThirdPartyLDAO::getByVatNumber("FR", "12%%4")));
    EXPECT_FALSE(must(ThirdPartyLDAO::getByVatNumber("FR", "12__4")));
    // A deleted record gives up its VAT number: the lookup that found A above now finds nothing.
    ASSERT_EQ(ThirdPartyLDAO::delete_(a), "");
    EXPECT_FALSE(must(ThirdPartyLDAO::getByVatNumber("BE", "0123456749")));
}

TEST_F(ThirdPartyLDAOTest, StatusLabelsAndColours) {
    struct Case {
        std::string status, label, colour;
    };
    // An unknown status such as XYZ gets the same view as an empty one, so an unexpected stored
    // value still offers the check.
    for (const Case& c : std::vector<Case>{{"POK", "registered", "green"},
                                           {"PNC", "not compatible", "orange"},
                                           {"PKO", "not registered", "red"},
                                           {"", "click to check", "blue"},
                                           {"XYZ", "click to check", "blue"}}) {
        ThirdParty t;
        t.peppolStatus = c.status;
        const ThirdPartyLDAO::PeppolStatusView view = ThirdPartyLDAO::getPeppolStatus(t);
        EXPECT_EQ(view.label, c.label) << c.status;
        EXPECT_EQ(view.colour, c.colour) << c.status;
    }
}

// A folder with a Peppol access point on 127.0.0.1 and toasts captured.
class ThirdPartyPeppolTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        accessPoint.start();
        // The sink holds a pointer to this fixture, so it must not outlive the test; TearDown
        // clears it first.
        Toast::setSink([this](const ToastRequest& r) { toasts.push_back(r.message); });
    }
    // Undoes SetUp in reverse and leaves the base class for last. The worker flag is reset here
    // because the test that turns it on leaves it on, and it would silence the toasts of later
    // tests.
    void TearDown() override {
        Toast::setSink({});
        SessionService::setInProcessWorker(false);
        accessPoint.stop();
        test::FolderTest::TearDown();
    }
    // Stores a customer with a Belgian VAT number and the given starting status. The number is the
    // same for each id, so without an endpoint id of their own they all resolve to the receiver
    // 0208:0123456749.
    ThirdParty belgian(const std::string& id, const std::string& status = "") {
        ThirdParty t = thirdPartyStored(id, id, "Shop " + id);
        t.vatCountryCode = "BE";
        t.vatNumber = "BE 0123.456.749";
        t.peppolStatus = status;
        EXPECT_EQ(ThirdPartyLDAO::save(t), "");
        return t;
    }
    // Reads the status from the store and not from the object at hand, which shows whether it was
    // really saved. The id must exist, since the optional is dereferenced unchecked.
    std::string storedStatus(const std::string& id) {
        return must(ThirdPartyLDAO::getByThirdPartyIdSync(id))->peppolStatus;
    }

    test::AccessPointServer accessPoint;
    // Messages in the order shown, so front() is the first and back() the latest.
    std::vector<std::string> toasts;
};

TEST_F(ThirdPartyPeppolTest, TheReceiverCheckStoresEachNewAnswer) {
    struct Case {
        std::string endpoint;
        std::vector<std::string> kinds;
        bool known;
        std::string status;
    };
    // BIS3 among the document kinds gives POK, wherever it stands in the list (E5). A known
    // receiver without it, even one with no kinds at all, gives PNC, and an unknown receiver gives
    // PKO.
    for (const Case& c : std::vector<Case>{{"E1", {"BIS3"}, true, "POK"},
                                           {"E2", {"UBL.BE"}, true, "PNC"},
                                           {"E3", {}, true, "PNC"},
                                           {"E4", {}, false, "PKO"},
                                           {"E5", {"UBL.BE", "BIS3"}, true, "POK"}}) {
        ThirdParty t = belgian(c.endpoint);
        // Set on the object only and not saved beforehand: the check works from the record it is
        // given. The endpoint id takes precedence over the VAT number, while the scheme 0208 still
        // comes from the country BE.
        t.peppolEndpointID = c.endpoint;
        if (c.known) accessPoint.setReceiver("0208:" + c.endpoint, c.kinds);
        EXPECT_EQ(ThirdPartyLDAO::updatePeppolStatus(t), "") << c.endpoint;
        EXPECT_EQ(t.peppolStatus, c.status) << c.endpoint;
        EXPECT_EQ(storedStatus(c.endpoint), c.status) << c.endpoint;
        EXPECT_EQ(accessPoint.searchedReferences().back(), "0208:" + c.endpoint);
    }
    // Each of the five customers went from an empty status to a new one, which makes one toast
    // each.
    EXPECT_EQ(toasts.size(), 5u);
    EXPECT_EQ(toasts.front(), "The customer Shop E1 is now POK");

    // The VAT number serves as endpoint; a later answer moves the status again.
    ThirdParty byVat = belgian("C1");
    accessPoint.setReceiver("0208:0123456749", {"BIS3"});
    EXPECT_EQ(ThirdPartyLDAO::updatePeppolStatus(byVat), "");
    EXPECT_EQ(accessPoint.searchedReferences().back(), "0208:0123456749");
    // The same receiver now answers without BIS3, so the second check has to move the stored
    // status from POK to PNC.
    accessPoint.setReceiver("0208:0123456749", {"UBL.BE"});
    EXPECT_EQ(ThirdPartyLDAO::updatePeppolStatus(byVat), "");
    EXPECT_EQ(storedStatus("C1"), "PNC");
    EXPECT_EQ(toasts.back(), "The customer Shop C1 is now PNC");
}

TEST_F(ThirdPartyPeppolTest, UnchangedFailedOrImpossibleChecksStoreNothing) {
    accessPoint.setReceiver("0208:0123456749", {"BIS3"});
    ThirdParty same = belgian("C1", "POK");
    // The modification time acts as the witness: it would move if the unchanged status were saved
    // again.
    const auto stamp = must(ThirdPartyLDAO::getByThirdPartyIdSync("C1"))->sysModificationDateTime;
    EXPECT_EQ(ThirdPartyLDAO::updatePeppolStatus(same), "");
    EXPECT_EQ(must(ThirdPartyLDAO::getByThirdPartyIdSync("C1"))->sysModificationDateTime, stamp);
    EXPECT_TRUE(toasts.empty());

    ThirdParty failing = belgian("C2", "PNC");
    accessPoint.failWith(500, "{\"errors\":[{\"detail\":\"down\"}]}");
    EXPECT_NE(ThirdPartyLDAO::updatePeppolStatus(failing), "");
    // A failed request must keep the earlier answer both in the object and in the store, and not
    // turn it into "not registered".
    EXPECT_EQ(failing.peppolStatus, "PNC");
    EXPECT_EQ(storedStatus("C2"), "PNC");
    EXPECT_TRUE(toasts.empty());
    // Ends the forced failure; the last check in this test needs a real answer again.
    accessPoint.failWith(0);

    ThirdParty nothing = thirdPartyStored("C3", "C3", "Nobody");
    // Made of separators alone, so nothing is left of it once they are stripped and it counts as
    // no VAT number.
    nothing.vatNumber = " ./-";
    // Taken before the call to show that the refusal happens without asking the access point.
    const int64_t asked = accessPoint.requestCount();
    EXPECT_EQ(ThirdPartyLDAO::updatePeppolStatus(nothing),
              "The customer Nobody has no Peppol Endpoint ID and no VAT number");
    EXPECT_EQ(accessPoint.requestCount(), asked);

    // Inside a background process the change is stored but not shown.
    ThirdParty quiet = belgian("C4");
    // The receiver set at the top still answers, so the status goes from empty to POK; the flag
    // holds back the toast and nothing else.
    SessionService::setInProcessWorker(true);
    EXPECT_EQ(ThirdPartyLDAO::updatePeppolStatus(quiet), "");
    EXPECT_EQ(storedStatus("C4"), "POK");
    EXPECT_TRUE(toasts.empty());
}

TEST_F(ThirdPartyPeppolTest, AChangedStatusIsQueuedForTheDbfFilesOfABridgedFolder) {
    namespace fs = std::filesystem;
    // The current directory belongs to the whole process, so it is remembered here and restored
    // before the final comparison.
    const fs::path oldCurrent = fs::current_path();
    // Builds the layout the bridge looks for: the program and its ini file one level above the
    // current directory, and a DataPath in the ini that leads to the DATA directory of the folder
    // acme.
    fs::create_directories(home.work() / "bin");
    fs::create_directories(home.work() / "data" / "acme" / "DATA");
    fs::current_path(home.work() / "bin");
    ASSERT_EQ(FileTools::stringToFile("", (home.work() / "tarn.exe").string()), "");
    ASSERT_EQ(FileTools::stringToFile("DataPath=" + (home.work() / "data").string() + "\n",
                                      (home.work() / "tarn.ini").string()),
              "");
    // Package and folder kind are both set before the status changes, as the change is queued
    // during the update itself.
    SessionService::setDbfPackage("Tarn");
    setFolderKind("peppol");

    accessPoint.setReceiver("0208:0123456749", {"BIS3"});
    ThirdParty t = belgian("C1");
    EXPECT_EQ(ThirdPartyLDAO::updatePeppolStatus(t), "");
    EXPECT_EQ(ThirdPartyLDAO::updatePeppolStatus(t), "");  // unchanged: not queued again
    // Read into a string first, so that the package and the directory are already restored when
    // the comparison runs. One header and one row are expected, although the update was called
    // twice.
    const std::string csv =
        FileTools::fileToString((home.work() / "data" / "acme" / "DATA" / "cust_custid.csv").string()).first;
    SessionService::setDbfPackage("");
    fs::current_path(oldCurrent);
    EXPECT_EQ(csv, "custid,currid2\n\"C1\",\"POK\"\n");
}

using ThirdPartyCloudTest = test::CloudFolderTest;

TEST_F(ThirdPartyCloudTest, DeleteAsksTheServerAndUndeleteChecksItsKeys) {
    ThirdParty t = must(ThirdPartyLDAO::create());
    t.thirdPartyId = "C1";
    t.thirdPartyCode = "O'HARA";
    t.name = "O'Hara";
    t.isCustomer = true;
    // The server's own id of the record; it becomes the last part of the path in the delete
    // request, /cust/300.
    t.externalIntId = 300;
    ASSERT_EQ(ThirdPartyLDAO::save(t, true, false), "");

    // The route must exist before delete_ is called, because the local delete goes together with a
    // request to the server.
    server.del("/cust/.*", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    ASSERT_EQ(ThirdPartyLDAO::delete_(t), "");
    EXPECT_EQ(server.requests().back().path, "/cust/300");
    EXPECT_TRUE(t.deleted);

    // Kept because the expected query below searches by this value as well.
    const std::string uuid = t.sysUId;
    // Another record, 301 instead of 300, holds the same custid but a different groupid. The
    // message must therefore name custid as the one shared key.
    server.get("/cust", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"sqlid":301,"custid":"C1","groupid":"OTHER","name":"Server one"}])", "application/json");
    });
    EXPECT_EQ(ThirdPartyLDAO::undelete(t), "Another thirdParty with the same key already exists on the server.\n"
                                           "Server one has the same key:\n- thirdPartyId/custid = C1");
    EXPECT_TRUE(t.deleted);
    // The query covers every way in which a twin can exist: server id, uuid, key, or the same code
    // with the same roles. The quote in O'HARA is doubled, as an SQL string literal requires; left
    // single, it would end the literal early.
    EXPECT_EQ(server.requests().back().params.find("where")->second,
              "[sqlid] = 300 OR [uuid] = '" + uuid +
                  "' OR [custid] = 'C1' OR ([groupid] = 'O''HARA' AND [supplyer] = 0 AND [customer] = 1) ");

    // With no twin on the server, the same undelete now succeeds, and the stored record is checked
    // as well.
    server.get("/cust", [](const httplib::Request&, httplib::Response& res) { res.set_content("[]", "application/json"); });
    EXPECT_EQ(ThirdPartyLDAO::undelete(t), "");
    EXPECT_FALSE(must(ThirdPartyLDAO::getByThirdPartyIdSync("C1"))->deleted);
}

}  // namespace
}  // namespace neska

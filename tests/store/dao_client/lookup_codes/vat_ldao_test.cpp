/*
 * Saves VAT codes through VatLDAO and reads them back by code, by region and type, and by country.
 * Each test starts in a test folder with BE as the session country and no "VAT" table until the
 * first save creates one. Where a test needs columns or a deletion that a Vat cannot express, it
 * works on the same rows through LookupCodeLDAO("VAT"). The later tests cover the default code of
 * a document row, the percentage and PEPPOL category derived from a code, and a save that the
 * store refuses.
 */
#include "store/dao_client/lookup_codes/vat_ldao.h"

#include "base/services/folder_hooks.h"
#include "model/om_api/doc.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class VatLDAOTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        // The country is set through a static call and so outlives the fixture object; TearDown
        // empties it again before the base class closes the folder.
        SessionService::setCountryCode("BE");
    }
    void TearDown() override {
        SessionService::setCountryCode("");
        test::FolderTest::TearDown();
    }
    // Both percentages get the same value, so a test that must tell them apart sets one
    // afterwards. The three names differ, which shows later which of them a partial save has
    // replaced.
    static Vat vatOf(const std::string& code, int64_t type, int64_t region, double pc = 0.0) {
        Vat v;
        v.code = code;
        v.names = {"Name " + code, "Nom " + code, "Naam " + code};
        v.type = type;
        v.region = region;
        v.vatPcToPay = pc;
        v.vatPcToBook = pc;
        return v;
    }
    // Keeps the order of the list, so comparing the result with an expected vector checks the
    // sorting as well as the content.
    static std::vector<std::string> codesOf(const std::vector<Vat>& vats) {
        std::vector<std::string> out;
        for (const Vat& v : vats) out.push_back(v.code);
        return out;
    }
};

TEST_F(VatLDAOTest, WithoutTheTableEveryReadIsEmptyAndCreatesNothing) {
    EXPECT_EQ(must(VatLDAO::tableId()), 0);
    EXPECT_FALSE(must(VatLDAO::get("21")));
    EXPECT_TRUE(must(VatLDAO::getList()).empty());
    EXPECT_TRUE(must(VatLDAO::getListOnCountryCode("BE")).empty());
    // With no row to read, the percentage is taken from the code itself: "6" gives 6.0.
    EXPECT_EQ(must(VatLDAO::getVatPercentage("6")), 6.0);
    EXPECT_FALSE(must(LookupTableLDAO::getByNameSync("VAT", false)));

    // The first save makes the table, and the id is then found although 0 was seen before.
    ASSERT_EQ(VatLDAO::save(vatOf("21", 2, 1, 21)), "");
    EXPECT_NE(must(VatLDAO::tableId()), 0);
    EXPECT_EQ(must(VatLDAO::getVatPercentage("21")), 21.0);
}

TEST_F(VatLDAOTest, ASavedCodeReadsBackWholeAndASecondSaveUpdatesItKeepingOtherColumns) {
    Vat v = vatOf("E", 2, 2, 0);
    v.bookingCode = "451000";
    v.peppolVatCategory = "AE";
    // Differs from vatPcToPay, which is 0, so that a mix-up of the two columns would show.
    v.vatPcToBook = 21;
    v.displayOrder = 7;
    v.isNotInIntrastat = true;
    ASSERT_EQ(VatLDAO::save(v), "");

    LookupCodeLDAO table("VAT");
    LookupCode stored = *must(table.getByCode("E"));
    const int64_t id = stored.id;
    // These sizes are asserted before the writes below, because indexing a vector past its end is
    // undefined; a failed ASSERT leaves the test here.
    ASSERT_GT(stored.valueAlphas.size(), 5u);
    ASSERT_GT(stored.valueBooleans.size(), 1u);
    stored.valueAlphas[5] = "kept";  // columns the Vat does not hold
    stored.valueBooleans[1] = true;
    ASSERT_EQ(table.save(stored), "");

    const Vat back = *must(VatLDAO::get("E"));
    EXPECT_EQ(back.names, v.names);
    EXPECT_EQ(back.bookingCode, "451000");
    EXPECT_EQ(back.peppolVatCategory, "AE");
    EXPECT_EQ(back.vatPcToPay, 0.0);
    EXPECT_EQ(back.vatPcToBook, 21.0);
    EXPECT_EQ(back.displayOrder, 7);
    EXPECT_EQ(back.type, 2);
    EXPECT_EQ(back.region, 2);
    EXPECT_TRUE(back.isNotInIntrastat);

    // Saved again with one name: the same code, the other names and the extra column kept.
    Vat renamed = vatOf("E", 2, 2, 0);
    // Only names[0] is given. It lands in valueAlphas[1], since column 0 holds the code, and
    // valueAlphas[2] keeps "Nom E" from the first save.
    renamed.names = {"Intra-EU"};
    ASSERT_EQ(VatLDAO::save(renamed), "");
    EXPECT_EQ(must(table.getCount()), 1);
    LookupCode again = *must(table.getByCode("E"));
    EXPECT_EQ(again.id, id);
    EXPECT_EQ(again.valueAlphas[1], "Intra-EU");
    EXPECT_EQ(again.valueAlphas[2], "Nom E");
    EXPECT_EQ(again.valueAlphas[5], "kept");
    EXPECT_TRUE(again.valueBooleans[1]);
    // A flag is not treated like a missing name: isNotInIntrastat is not set on the second Vat,
    // and that replaces the stored true.
    EXPECT_FALSE(again.valueBooleans[0]);
}

TEST_F(VatLDAOTest, BothTypeAndAllRegionCodesAreListedWheneverTheyApply) {
    // Type is 1 for purchase, 2 for sale and 3 for both; region is 1 national, 2 community, 3
    // international and 4 all. GONE would match region 1 with type 2, so it would turn up in the
    // lists below if deleted rows were not skipped.
    for (const Vat& v : {vatOf("21", 2, 1), vatOf("M21", 1, 1), vatOf("B6", 3, 1), vatOf("ALL", 2, 4), vatOf("X", 2, 3),
                         vatOf("E", 2, 2), vatOf("EM", 1, 2), vatOf("GONE", 2, 1)})
        ASSERT_EQ(VatLDAO::save(v), "");
    LookupCodeLDAO table("VAT");
    LookupCode gone = *must(table.getByCode("GONE"));
    ASSERT_EQ(table.softDelete(gone), "");

    struct Case {
        int64_t region;
        std::optional<int64_t> type;
        std::vector<std::string> codes;
    };
    // Region 0 and an absent type mean no filter. Region 1 with type 2 gives 21 by exact match, B6
    // because type 3 serves both, and ALL because region 4 applies everywhere; M21 drops out as a
    // purchase code. The widening works one way only: asking for type 3 gives just B6, and asking
    // for region 4 gives just ALL.
    const Case cases[] = {
        {0, std::nullopt, {"21", "ALL", "B6", "E", "EM", "M21", "X"}},
        {1, 2, {"21", "ALL", "B6"}},
        {1, 1, {"B6", "M21"}},
        {2, 2, {"ALL", "E"}},
        {3, 1, {}},
        {3, 2, {"ALL", "X"}},
        {0, 3, {"B6"}},
        {4, std::nullopt, {"ALL"}},
        {0, 1, {"B6", "EM", "M21"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codesOf(must(VatLDAO::getList(c.region, c.type))), c.codes)
            << "region " << c.region << ", type " << (c.type ? *c.type : -1);
}

TEST_F(VatLDAOTest, CountryListsTakeTheCountrysRegion) {
    EXPECT_EQ(VatLDAO::getVatRegion("BE"), 1);
    EXPECT_EQ(VatLDAO::getVatRegion("FR"), 2);
    EXPECT_EQ(VatLDAO::getVatRegion("US"), 3);
    EXPECT_EQ(VatLDAO::getVatRegion(""), 0);
    EXPECT_EQ(VatLDAO::getVatRegion("be"), 3);  // compared exactly

    // B0 has type 3 and region 4, so it belongs in every list below, whatever the country and
    // flags.
    for (const Vat& v : {vatOf("21", 2, 1), vatOf("M21", 1, 1), vatOf("E", 2, 2), vatOf("X", 2, 3), vatOf("B0", 3, 4)})
        ASSERT_EQ(VatLDAO::save(v), "");

    // No country: every region; sale codes unless only purchase is asked.
    EXPECT_EQ(codesOf(must(VatLDAO::getListOnCountryCode(""))), (std::vector<std::string>{"21", "B0", "E", "X"}));
    EXPECT_EQ(codesOf(must(VatLDAO::getListOnCountryCode("", true, false, true))),
              (std::vector<std::string>{"", "21", "B0", "E", "X"}));
    // E is in the community region but is a sale code, so asking for purchase alone leaves only
    // B0.
    EXPECT_EQ(codesOf(must(VatLDAO::getListOnCountryCode("FR", false, true))), (std::vector<std::string>{"B0"}));
    EXPECT_EQ(codesOf(must(VatLDAO::getListOnCountryCode("US", false, false))), (std::vector<std::string>{"B0", "X"}));
    // The empty entry comes first and has three empty names rather than an empty list, so a caller
    // may index them as with a stored code.
    const Vat empty = must(VatLDAO::getListOnCountryCode("BE", true, false, true)).front();
    EXPECT_EQ(empty.names, (std::vector<std::string>{"", "", ""}));

    // The same flags true, false select sale codes in getListOnCountryCode but purchase codes
    // here: M21 is in the map and 21 is not. Arguments cannot be copied from one call to the
    // other. The label is the first name of the code.
    EXPECT_EQ(must(VatLDAO::getMapOnCountryCode("BE", true, false, true)),
              (Maps::CodeLabels{{"", ""}, {"B0", "Name B0"}, {"M21", "Name M21"}}));
}

TEST_F(VatLDAOTest, DefaultCodeOfARowComesFromThePartyThenTheItemThenTheSetting) {
    // The national defaults emptied, so that the last fallbacks show.
    ASSERT_EQ(FolderHooks::saveSettingIsolate("DEFAULT_ART_VATID", ""), "");
    ASSERT_EQ(FolderHooks::saveSettingIsolate("DEFAULT_ART_BUYVATID", ""), "");

    ThirdParty own;
    own.saleVatCode = "6";
    own.purchaseVatCode = "M6";
    ThirdParty local;
    local.addrCountryCode = "BE";
    local.vatCountryCode = "";
    // The two countries disagree on purpose, to show which one decides the region.
    ThirdParty french;
    french.vatCountryCode = "FR";
    french.addrCountryCode = "BE";
    ThirdParty american;
    american.addrCountryCode = "US";
    Item item;
    item.saleVatCodeNational = "12";
    item.saleVatCodeCommunity = "EC";
    item.purchaseVatCodeCommunity = "EM6";
    Item bare;

    struct Case {
        const char* journalType;
        const ThirdParty* party;
        const Item* item;
        const char* expected;
    };
    // The journal type is looked at first: KI gives "0" even for a party with its own codes. CI
    // with the French party is region 2, so the item's community sale code EC is used, and E when
    // the item has none. For the American party the item's codes are not used at all, and the
    // answer is X or XM.
    const Case cases[] = {
        {"CI", &own, &item, "6"},        // the party's own code wins over the item
        {"SI", &own, &item, "M6"},
        {"CI", nullptr, &bare, "21"},    // empty item code, emptied setting
        {"SI", nullptr, &bare, "M21"},
        {"CI", nullptr, nullptr, "21"},
        {"CI", &local, &item, "12"},     // no VAT country: the address country
        {"CI", &french, &item, "EC"},    // the VAT country comes before the address
        {"CI", &french, &bare, "E"},     // the community setting's default
        {"SI", &french, &item, "EM6"},
        {"SI", &french, nullptr, "EM21"},
        {"CI", &american, nullptr, "X"},
        {"SI", &american, &item, "XM"},
        {"KI", &own, &item, "0"},        // neither a customer nor a supplier journal
        {"", nullptr, nullptr, "0"},
    };
    for (const Case& c : cases) {
        Journal j;
        j.type = c.journalType;
        EXPECT_EQ(VatLDAO::getDefaultVatCode(j, c.party, c.item), c.expected)
            << c.journalType << " party " << (c.party ? c.party->addrCountryCode + c.party->vatCountryCode : "none");
    }

    // From a stored document: its journal and its third party.
    Journal journal;
    // getDefaultVatCodeDoc gets only the ids in the document, so the journal and the party must be
    // in the store first.
    journal.journalId = "VF";
    journal.type = "CI";
    ASSERT_EQ(JournalLDAO::justSaveSync(journal), "");
    ThirdParty party = french;
    party.thirdPartyId = "T1";
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(party), "");
    Doc doc;
    doc.journalId = "VF";
    doc.thirdPartyId = "T1";
    EXPECT_EQ(must(VatLDAO::getDefaultVatCodeDoc(doc, &item)), "EC");
    // Without a third party the row counts as national, hence the item's "12". An unknown journal,
    // tried next, is an error and not the "0" of other journal types.
    doc.thirdPartyId = "";
    EXPECT_EQ(must(VatLDAO::getDefaultVatCodeDoc(doc, &item)), "12");
    doc.journalId = "NONE";
    EXPECT_FALSE(VatLDAO::getDefaultVatCodeDoc(doc, &item).ok());
}

TEST_F(VatLDAOTest, PercentageAndPeppolCategoryOfACode) {
    ASSERT_EQ(VatLDAO::save(vatOf("B6", 2, 1, 6)), "");
    ASSERT_EQ(VatLDAO::save(vatOf("12", 2, 1, 12.5)), "");
    struct Case {
        const char* code;
        double pc;
    };
    // The stored row wins over the text of the code: "12" is saved with 12.5 and gives 12.5, not
    // 12. M21, 6 and 5.5 are not saved and get their number from the code. A comma is not read as
    // a decimal point, so "6,5" gives 0.
    for (const Case& c : {Case{"B6", 6}, Case{"12", 12.5}, Case{"M21", 21}, Case{"6", 6}, Case{"5.5", 5.5},
                          Case{"ABC", 0}, Case{"", 0}, Case{"6,5", 0}})
        EXPECT_EQ(must(VatLDAO::getVatPercentage(c.code)), c.pc) << c.code;

    // Codes and categories share letters without meaning the same: code "E" gives category "AE",
    // while category "E" comes from codes "0" and "LV". None of these codes is saved here, and an
    // unknown one gives an empty category.
    for (const auto& [code, category] : std::vector<std::pair<std::string, std::string>>{
             {"21", "S"}, {"0", "E"}, {"E", "AE"}, {"LV", "E"}, {"ED", "AE"}, {"Z", ""}, {"", ""}, {"e", ""}})
        EXPECT_EQ(VatLDAO::didazedu2Peppol(code), category) << code;
}

TEST_F(VatLDAOTest, AFailedStoreIsTheSavesAnswer) {
    ASSERT_EQ(VatLDAO::save(vatOf("21", 2, 1, 21)), "");
    // Only updates are made to fail. The first save had to succeed as an insert, so that the
    // second one, for the same code, is an update.
    StoreFaults::failPuts("LookupCode", "store refused", StoreFaults::Put::update);
    const std::string e = VatLDAO::save(vatOf("21", 2, 1, 6));
    EXPECT_NE(e.find("store refused"), std::string::npos) << e;
    EXPECT_EQ(must(VatLDAO::getVatPercentage("21")), 21.0);
}

}  // namespace
}  // namespace neska

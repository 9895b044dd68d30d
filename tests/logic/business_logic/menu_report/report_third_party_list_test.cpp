/*
 * Checks which third parties the list report shows, in what order, and how a run ends when there
 * is nothing to show. Small sets of parties are compared cell by cell for each mix of the two
 * filters, and a set of 1,100 checks that reading by pages neither loses nor repeats a party. The
 * phone number differs from party to party and so tells namesakes apart in the stored sheet.
 */
#include "logic/business_logic/menu_report/report_third_party_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logic/business_logic/menu_report/report_fixture.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/third_party.h"
#include "model/om_client/process_bl.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {
namespace {

using Sheet = std::vector<std::vector<std::string>>;

class ReportThirdPartyListTest : public test::ReportFixture {
protected:
    static void party(const std::string& name, const std::string& civility, const std::string& email,
                      bool customer, bool hidden = false, bool deleted = false) {
        // The number gives both the id and the phone: the third call stores TP3 with "02 3". It
        // counts on through the whole process, so the phones expected below assume that no earlier
        // test has called this helper.
        static int n = 0;
        ThirdParty t;
        t.thirdPartyId = "TP" + std::to_string(++n);
        t.thirdPartyCode = t.thirdPartyId;
        t.name = name;
        t.civilityCode = civility;
        t.email = email;
        t.addrPhone = "02 " + std::to_string(n);
        t.isCustomer = customer;
        t.isHidden = hidden;
        t.deleted = deleted;
        t.sysUId = "uid-tp-list-" + t.thirdPartyId;
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    }
    static void civility(const std::string& code, const std::string& label) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        // The first text repeats the code and the second holds the label, which is what the
        // report's Title column shows: MR becomes Mister.
        c.valueAlphas[0] = code;
        c.valueAlphas[1] = label;
        ASSERT_EQ(LookupCodeLDAO("CIVILITY").save(c), "");
    }
};

TEST_F(ReportThirdPartyListTest, NamesakesKeepTheirRowsInNameOrderAndTheFiltersChoose) {
    civility("MR", "Mister");
    civility("MRS", "Madam");
    party("Dupont", "MR", "a@dupont.be", true);     // 02 1
    party("Albert", "XX", "", true);                // 02 2: a code not in the table shows as it is
    party("Dupont", "MRS", "", false);              // 02 3
    party("Claes", "", "c@claes.be", false);        // 02 4
    party("Baert", "MR", "b@baert.be", true, true);   // hidden
    party("Aerts", "MR", "a@aerts.be", true, false, true);  // deleted
    const std::vector<std::string> albert = {"Albert", "XX", "", "02 2"};
    const std::vector<std::string> claes = {"Claes", "", "c@claes.be", "02 4"};
    // Both Duponts sort under the same name; the one stored first, with phone 02 1, comes before
    // 02 3.
    const std::vector<std::string> dupontMr = {"Dupont", "Mister", "a@dupont.be", "02 1"};
    const std::vector<std::string> dupontMrs = {"Dupont", "Madam", "", "02 3"};
    struct Case {
        bool onlyCustomers;
        bool onlyEmail;
        Sheet rows;
    };
    // The filters narrow together: customers are Albert and the first Dupont, those with an email
    // are Claes and the first Dupont, so both filters leave that Dupont alone.
    for (const Case& c : std::vector<Case>{{false, false, {albert, claes, dupontMr, dupontMrs}},
                                            {true, false, {albert, dupontMr}},
                                            {false, true, {claes, dupontMr}},
                                            {true, true, {dupontMr}}}) {
        // Shows the two filters as digits, "10" being only customers without the email filter.
        SCOPED_TRACE(std::to_string(c.onlyCustomers) + std::to_string(c.onlyEmail));
        const ProcessBL run = runInPlace(ReportThirdPartyList::definition(),
                                         {{"onlyCustomers", c.onlyCustomers}, {"onlyEmail", c.onlyEmail}});
        ASSERT_EQ(run.status, 2) << run.errorMessage;
        EXPECT_EQ(run.titles, (std::vector<std::string>{"Name", "Title", "Email", "Phone"}));
        EXPECT_EQ(storedSheet(run), c.rows);
        EXPECT_EQ(run.rowCount, static_cast<int64_t>(c.rows.size()));
        // Neither the hidden nor the deleted one is read.
        EXPECT_EQ(run.subStepCount, 4);
        // Parties are counted before the filters apply: with both filters on, one row is stored
        // and still four sub-steps are done.
        EXPECT_EQ(run.subStep, 4);
    }
}

TEST_F(ReportThirdPartyListTest, NoThirdPartyOrNoneChosenEndsWithoutSheet) {
    // Must run before the party below is stored, since it checks the ending without any third
    // party.
    const ProcessBL none = runInPlace(ReportThirdPartyList::definition(), {});
    EXPECT_EQ(none.status, 5);
    EXPECT_EQ(none.resultSummary, "no data");
    // Read but none chosen: the run succeeds with an empty result and stores no sheet.
    party("Claes", "", "", false);
    const ProcessBL empty = runInPlace(ReportThirdPartyList::definition(), {{"onlyCustomers", true}});
    EXPECT_EQ(empty.status, 2) << empty.errorMessage;
    EXPECT_EQ(empty.rowCount, 0);
    EXPECT_TRUE(storedSheet(empty).empty());
}

TEST_F(ReportThirdPartyListTest, AListOfSeveralPagesGivesEveryNamesakeOnceInNameOrder) {
    // Three names over 1,100 third parties: each name's run crosses the pages the list is read by.
    constexpr int kCount = 1100;
    std::vector<ThirdParty> parties;
    for (int i = 0; i < kCount; ++i) {
        ThirdParty t;
        t.thirdPartyId = "PG" + std::to_string(i);
        // Names take turns in storage order, so that a report in name order must gather each name
        // from all over the list.
        t.name = "Name " + std::to_string(i % 3);
        // The phone holds i, so a lost, doubled or misplaced party shows up in the comparison of
        // the sheets.
        t.addrPhone = std::to_string(i);
        t.sysUId = "uid-tp-page-" + t.thirdPartyId;
        parties.push_back(std::move(t));
    }
    // Stored in that order: the local ids follow i.
    ASSERT_EQ(ThirdPartyLDAO::justSaveAllSync(parties), "");
    Sheet expected;
    // Name by name, and within a name by i: 0, 3, up to 1098 for the first, then 1, 4, up to 1099,
    // then 2, 5, up to 1097. That is 367, 367 and 366 rows, 1,100 in all.
    for (int name = 0; name < 3; ++name)
        for (int i = name; i < kCount; i += 3) expected.push_back({"Name " + std::to_string(name), "", "", std::to_string(i)});
    const ProcessBL run = runInPlace(ReportThirdPartyList::definition(), {});
    ASSERT_EQ(run.status, 2) << run.errorMessage;
    EXPECT_EQ(run.subStep, kCount);
    EXPECT_EQ(storedSheet(run), expected);
}

}  // namespace
}  // namespace neska

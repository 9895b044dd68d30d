/*
 * Sets the folder access and the user through SessionService's static setters, then reads back
 * what follows from them: the user stamp, the folder kind, the record stamps, the first form and
 * the record ids. What one call sets stays in force for the calls after it, so the order of the
 * steps inside a test matters. The fixture tests hold a FolderState for their whole length. The
 * RecordIdTest cases have no fixture, set no access and check only the form and uniqueness of the
 * ids.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "base/services/session_service.h"
#include "base/tools/string_tools.h"
#include "model/om_api/base_om.h"
#include "model/om_api/user.h"
#include "screens/simple_form_generator/gen_menu_item.h"
#include "support/folder_state.h"

using namespace neska;

namespace {

// Fills in an access whose name and token are fixed, since the tests here vary only the folder
// type and the prefix.
CloudDbAccess access(const std::string& type, const std::string& prefix = "AB") {
    CloudDbAccess a;
    a.dbType = type;
    a.dbName = "Shop1";
    a.dbToken = "t";
    a.prefixId = prefix;
    return a;
}

class SessionServiceTest : public ::testing::Test {
protected:
    neska::test::FolderState state;
};

}  // namespace

TEST_F(SessionServiceTest, UserStampIsPrefixBlankUserCutToEight) {
    SessionService::setCloudDbAccess(access("local-only", "AB"));
    SessionService::setUserId("SYSTEM");
    // "AB SYSTEM" has nine characters, so the last one is cut; "AB JO" below fits and stays whole.
    EXPECT_EQ(SessionService::apiParam().userLogistics(), "AB SYSTE");
    SessionService::setUserId("JO");
    EXPECT_EQ(SessionService::userId(), "AB JO");
    // Without an access the same user reads as plain "JO": the prefix follows the current folder
    // and is not stored for good with the user.
    SessionService::setCloudDbAccess(std::nullopt);
    EXPECT_EQ(SessionService::userId(), "JO");
}

TEST_F(SessionServiceTest, FolderKinds) {
    struct Case {
        std::optional<std::string> type;
        bool cloud, local, dbf;
    } cases[] = {{"logistics", true, false, false}, {"sql-server", true, false, false},
                 {"local-only", false, true, false}, {"peppol", false, false, true},
                 {"", false, false, false},          {std::nullopt, false, false, false}};
    for (const auto& c : cases) {
        // An absent type means no access at all, which is a different case from an access with an
        // empty type; both must answer false to all three questions.
        if (c.type) SessionService::setCloudDbAccess(access(*c.type));
        else SessionService::setCloudDbAccess(std::nullopt);
        EXPECT_EQ(SessionService::isDbCloud(), c.cloud) << c.type.value_or("<none>");
        EXPECT_EQ(SessionService::isDbLocalOnly(), c.local) << c.type.value_or("<none>");
        EXPECT_EQ(SessionService::isDbDbf(), c.dbf) << c.type.value_or("<none>");
    }
}

TEST_F(SessionServiceTest, UpdateTimeStamp) {
    SessionService::setCloudDbAccess(access("logistics"));
    SessionService::setUserId("JO");
    BaseOM rec;
    SessionService::updateTimeStamp(rec);
    ASSERT_TRUE(rec.sysCreationDateTime && rec.sysModificationDateTime);
    // The first save gives both stamps the same moment, so a new record never looks modified after
    // its creation.
    EXPECT_EQ(*rec.sysCreationDateTime, *rec.sysModificationDateTime);
    EXPECT_EQ(rec.sysCreationUserId, "AB JO");
    EXPECT_TRUE(rec.isToSynchronize);

    // A later save keeps the creation stamps and clears the mark of a deleted record.
    DateTime created = *rec.sysCreationDateTime;
    // Another user makes the second save, so a creation stamp wrongly overwritten would show as
    // "AB ANNE".
    SessionService::setUserId("ANNE");
    rec.deleted = true;
    SessionService::updateTimeStamp(rec);
    EXPECT_EQ(*rec.sysCreationDateTime, created);
    EXPECT_EQ(rec.sysCreationUserId, "AB JO");
    EXPECT_EQ(rec.sysModificationUserId, "AB ANNE");
    EXPECT_FALSE(rec.isToSynchronize);

    // Without synchronisation the mark is left as it is.
    rec.isToSynchronize = true;
    SessionService::updateTimeStamp(rec, false);
    EXPECT_TRUE(rec.isToSynchronize);

    // A local-only folder never marks records for export.
    SessionService::setCloudDbAccess(access("local-only"));
    // The record is no longer deleted and its mark is still true from the step above, so only the
    // folder type can clear it here.
    rec.deleted = false;
    SessionService::updateTimeStamp(rec);
    EXPECT_FALSE(rec.isToSynchronize);
}

TEST_F(SessionServiceTest, PointOfSaleAndFirstForm) {
    EXPECT_FALSE(SessionService::isPos());
    EXPECT_EQ(SessionService::getFirstForm().childTableName, "Dashboard");
    User u;
    // The point-of-sale flag is set, yet the SYSTEM user does not get that screen; the same flag
    // works once the id is CASH1.
    u.userId = "SYSTEM";
    u.usePosUi = true;
    SessionService::setUser(u);
    EXPECT_FALSE(SessionService::isPos());
    u.userId = "CASH1";
    SessionService::setUser(u);
    EXPECT_TRUE(SessionService::isPos());
    GenMenuItem first = SessionService::getFirstForm();
    EXPECT_EQ(first.type, GenMenuItemType::list);
    EXPECT_EQ(first.childTableName, "Pos");
    EXPECT_EQ(first.title, "POS");
}

TEST(RecordIdTest, EncodesTwoDigitsPerCharacter) {
    const std::string& alphabet = SessionService::idAlphabet();
    EXPECT_EQ(StringTools::length(alphabet), 100);
    // The number is padded to sixteen digits and each pair of digits picks one of the 100
    // characters. For 12345 the pairs are 00 00 00 00 00 01 23 45, which gives five "(" and then
    // ")", "?" and "U".
    EXPECT_EQ(SessionService::encodeIdCode(0), "((((((((");
    EXPECT_EQ(SessionService::encodeIdCode(7), "(((((((/");
    EXPECT_EQ(SessionService::encodeIdCode(12345), "((((()?U");
    EXPECT_EQ(SessionService::encodeIdCode(123456789012), "((4J\u00E9\u0192\u00A24");
    // Sixteen digits make eight characters: kept whole.
    EXPECT_EQ(StringTools::length(SessionService::encodeIdCode(1234567890123456)), 8);
    // More are cut to the first eight characters.
    EXPECT_EQ(SessionService::encodeIdCode(123456789012345678), SessionService::encodeIdCode(1234567890123456));
}

TEST_F(SessionServiceTest, IdsCarryThePrefixAndNeverRepeat) {
    std::string bare = SessionService::getId();
    EXPECT_EQ(StringTools::length(bare), 8);
    SessionService::setCloudDbAccess(access("local-only", "AB"));
    std::string a = SessionService::getId();
    std::string b = SessionService::getId();
    // Two characters of prefix and the eight of the bare id.
    EXPECT_EQ(StringTools::length(a), 10);
    EXPECT_EQ(a.substr(0, 2), "AB");
    EXPECT_NE(a, b);
}

TEST(RecordIdTest, ThreadsNeverGetTheSameId) {
    constexpr int kThreads = 4, kPerThread = 25;
    // The outer vector gets its full size before the threads start, so each thread appends only to
    // its own slot and no lock is needed.
    std::vector<std::vector<std::string>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kPerThread; ++i) made[t].push_back(SessionService::getId());
        });
    for (auto& th : threads) th.join();
    std::set<std::string> all;
    for (const auto& v : made) all.insert(v.begin(), v.end());
    // The set drops duplicates, so any repeated id would make it smaller than 4 * 25 = 100.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kPerThread));
}

TEST(RecordIdTest, SysUIdIsATimeBasedUuid) {
    std::string a = SessionService::sysUId();
    std::string b = SessionService::sysUId();
    EXPECT_NE(a, b);
    for (const std::string& u : {a, b}) {
        ASSERT_EQ(u.size(), 36u);
        // In the 36-character text form of a UUID, position 14 holds the version digit, and 1 is
        // the time-based kind.
        EXPECT_EQ(u[14], '1');
        EXPECT_EQ(u[8], '-');
        EXPECT_EQ(StringTools::toLower(u), u);
    }
}

/*
 * Runs the data access of analytics codes against a store in a test folder, and for the cloud
 * tests also against a local HTTP server that plays the cloud. A level definition stored first
 * decides whether a code's parent belongs to its key, and the duplicate check, undelete and the
 * server query follow from that decision. The tests build codes in memory, save them, and then
 * read them back by id, because the caller's object and the stored record can differ after a
 * refusal. Where the folder uses the object store, its own key check is compared with the same
 * expectations. Errors arrive either as a returned text, empty on success, or as a result that
 * `must` unwraps.
 */
#include "logic/services/sync_service_export.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/analytics_idao.h"
#include "store/services/store_faults.h"
#include "support/cloud_folder_test.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// The folder base is a template parameter so that the same helpers serve the plain folder and the
// cloud folder. The helpers are static and hold no state: what one test step passes to the next
// lies in the store or in the returned objects.
template <class Folder>
class AnalyticsFixture : public Folder {
protected:
    // Stores one level definition. The save takes a list, hence the list of one. A failed ASSERT
    // leaves only this helper, not the calling test, so a test whose level was not stored goes on
    // and fails again at its own checks.
    static void addLevel(const std::string& level, bool isChild, const std::string& entity = "A") {
        AnalyticsStructure s = must(AnalyticsStructureLDAO::create());
        s.entity = entity;
        s.level = level;
        s.isChildOfPreviousLevel = isChild;
        std::vector<AnalyticsStructure> one{s};
        ASSERT_EQ(AnalyticsStructureLDAO::justSaveAllSync(one), "");
    }
    // Builds a code without storing it, so a test can use it as a candidate or an import. The
    // entity is fixed to A, the default of `addLevel`, so that a code and its level definition
    // meet.
    static Analytics code(const std::string& level, const std::string& id, const std::string& parent = "",
                          std::vector<std::string> names = {"Name"}) {
        Analytics a = must(AnalyticsLDAO::create());
        a.entity = "A";
        a.level = level;
        a.analyticsId = id;
        a.parentId = parent;
        a.names = std::move(names);
        return a;
    }
    // Saves what `code` builds and returns the object that went through the save, whose id the
    // tests then use to reread the record. EXPECT is used because an ASSERT cannot stand in a
    // function that returns a value.
    static Analytics saved(const std::string& level, const std::string& id, const std::string& parent = "",
                           std::vector<std::string> names = {"Name"}) {
        Analytics a = code(level, id, parent, std::move(names));
        EXPECT_EQ(AnalyticsLDAO::save(a), "");
        return a;
    }
    static bool hasSameKey(const Analytics& a) { return must(AnalyticsLDAO::getSameKeyObject(a)).has_value(); }
    // Shows a code as its id, with the parent after a slash only when there is one: X without
    // parent gives "X", A5 under P1 gives "A5/P1". One comparison thus checks order, membership
    // and parent together.
    static std::vector<std::string> ids(const std::vector<Analytics>& codes) {
        std::vector<std::string> out;
        for (const Analytics& a : codes) out.push_back(a.analyticsId + (a.parentId.empty() ? "" : "/" + a.parentId));
        return out;
    }
};
using AnalyticsLDAOTest = AnalyticsFixture<test::FolderTest>;

// The three fields start empty and are filled one by one, so each message shows which check comes
// first among those still failing. The count of 0 proves that none of the refused saves left a
// record behind.
TEST_F(AnalyticsLDAOTest, ASaveNeedsTheCodeTheEntityAndTheLevelInThatOrder) {
    Analytics a = code("1", "");
    a.entity = "";
    a.level = "";
    EXPECT_EQ(AnalyticsLDAO::save(a), "The field 'Code' is required");
    a.analyticsId = "X";
    EXPECT_EQ(AnalyticsLDAO::save(a), "Entity is required");
    a.entity = "A";
    EXPECT_EQ(AnalyticsLDAO::save(a), "Level is required");
    EXPECT_EQ(must(AnalyticsLDAO::countAll()), 0);
    a.level = "1";
    ASSERT_EQ(AnalyticsLDAO::save(a), "");
    // `must` unwraps the result and the ASSERT then tests the optional inside it, so the
    // dereference below cannot hit an empty one.
    ASSERT_TRUE(must(AnalyticsLDAO::get(a.id)));
    // A local-only folder exports nothing.
    EXPECT_FALSE(must(AnalyticsLDAO::get(a.id))->isToSynchronize);
    EXPECT_EQ(must(AnalyticsLDAO::countToSynchronize()), 0);
}

TEST_F(AnalyticsLDAOTest, TheParentIsPartOfTheKeyOnlyUnderAChildLevel) {
    addLevel("1", true);  // level 1 has no previous level, whatever it says
    addLevel("2", true);
    addLevel("3", false);
    EXPECT_FALSE(must(AnalyticsStructureLDAO::isChildOfPrevious("A", "1")));
    EXPECT_TRUE(must(AnalyticsStructureLDAO::isChildOfPrevious("A", "2")));
    EXPECT_FALSE(must(AnalyticsStructureLDAO::isChildOfPrevious("A", "4")));  // not stored

    // The same code and parent can be stored three times because the level is part of the key.
    saved("1", "X", "P1");
    saved("2", "X", "P1");
    saved("3", "X", "P1");
    const struct {
        const char* level;
        const char* parent;
        bool duplicate;
    } cases[] = {
        {"1", "P2", true},   // level 1: the parent does not count
        {"2", "P2", false},  // child level: another parent, another key
        {"2", "P1", true},
        {"3", "P2", true},  // not a child: a duplicate whatever the parents
        {"4", "P1", false},
    };
    // Each candidate is new and unsaved, so a match can only be one of the stored records. At
    // level 2 the stored key includes P1, so P2 differs and P1 agrees. At level 3 the parent is
    // left out, so P2 still meets the stored X. At level 4 no X is stored.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " under " + c.parent);
        EXPECT_EQ(hasSameKey(code(c.level, "X", c.parent)), c.duplicate);
        // The object store's own key test reads the level as the data access does.
        if (onObjectDb()) EXPECT_EQ(must(AnalyticsIDAO().getSameKeyObjectSync(code(c.level, "X", c.parent))).has_value(), c.duplicate);
    }
    // A record is not its own duplicate; a deleted one holds no key.
    Analytics x1 = must(AnalyticsLDAO::getList("A", "1")).front();
    // `x1` is the stored record itself and its key is certainly held, so the check has to leave
    // out the record it is asked about. Otherwise a stored code would always block its own save.
    EXPECT_FALSE(hasSameKey(x1));
    Analytics other = saved("1", "Y");
    ASSERT_EQ(AnalyticsLDAO::delete_(other), "");
    EXPECT_FALSE(hasSameKey(code("1", "Y")));
}

// Calling `delete_` on a code that is already deleted turns it back into a live one, so it goes
// through the same key check as `undelete`. The test deletes two codes, gives their keys to new
// ones and then tries to bring the old ones back.
TEST_F(AnalyticsLDAOTest, UndeletingATakenKeyNamesTheKeyAndKeepsTheCodeDeleted) {
    addLevel("2", true);
    Analytics child = saved("2", "X", "P1");
    Analytics top = saved("1", "T", "");
    ASSERT_EQ(AnalyticsLDAO::delete_(child), "");
    ASSERT_EQ(AnalyticsLDAO::delete_(top), "");
    // A delete keeps the record and only marks it, which is why it can still be read by id and
    // undeleted later.
    EXPECT_TRUE(must(AnalyticsLDAO::get(child.id))->deleted);
    EXPECT_FALSE(must(AnalyticsLDAO::get(child.id))->isToSynchronize);
    saved("2", "X", "P1");
    saved("1", "T", "");

    // The key text joins entity, level, code and parent. The top code has no parent, so its text
    // ends at the code, without a trailing dash.
    EXPECT_EQ(AnalyticsLDAO::delete_(child), "Another analytics with the same key 'A-2-X-P1' already exists");
    EXPECT_EQ(AnalyticsLDAO::delete_(top), "Another analytics with the same key 'A-1-T' already exists");
    // A refusal must leave both sides alone: the caller's object still says deleted, and so does
    // the stored record.
    EXPECT_TRUE(child.deleted);
    EXPECT_TRUE(must(AnalyticsLDAO::get(child.id))->deleted);

    // Under another parent the key is free again: undeleted and stored.
    child.parentId = "P2";
    // The only live X at level 2 is under P1, so A-2-X-P2 is held by nobody. The changed parent is
    // stored along with the undelete.
    ASSERT_EQ(AnalyticsLDAO::undelete(child), "");
    EXPECT_FALSE(must(AnalyticsLDAO::get(child.id))->deleted);
}

// When the level definition cannot be read, it is unknown whether the parent counts. The check
// must then return the error, since answering "no duplicate" would let two codes with one key
// become live.
TEST_F(AnalyticsLDAOTest, ALevelThatCannotBeReadLetsNoDuplicateThrough) {
    addLevel("2", true);
    Analytics first = saved("2", "X", "P1");
    Analytics second = saved("2", "X", "P2");
    // Deleted before its parent is changed, so that in memory it can take the key A-2-X-P1, which
    // `first` holds in the store.
    ASSERT_EQ(AnalyticsLDAO::delete_(second), "");
    second.parentId = "P1";
    // The read is broken in a way that suits each store. The object store gets an injected fault,
    // while SQLite accepts text in a numeric column and the failure appears when the value is
    // read. Both errors name the column, which the check below relies on.
    if (onObjectDb()) StoreFaults::failReads("AnalyticsStructure", "analyticsIdLength cannot be read");
    else ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [AnalyticsStructure] SET [analyticsIdLength] = 'many'", {}), "");

    const Result<std::optional<Analytics>> same = AnalyticsLDAO::getSameKeyObject(second);
    // A result that is not ok differs from an ok result with an empty optional, which would mean
    // that the key is free.
    ASSERT_FALSE(same.ok());
    EXPECT_NE(same.error().find("analyticsIdLength"), std::string::npos) << same.error();
    // Undelete passes on the very text of the failed check, so the user sees the reason and the
    // record stays deleted.
    EXPECT_EQ(AnalyticsLDAO::undelete(second), same.error());
    EXPECT_TRUE(must(AnalyticsLDAO::get(second.id))->deleted);
    EXPECT_FALSE(AnalyticsStructureLDAO::isChildOfPrevious("A", "2").ok());
    // Level 1 needs no reading.
    EXPECT_FALSE(must(AnalyticsStructureLDAO::isChildOfPrevious("A", "1")));
    EXPECT_FALSE(must(AnalyticsLDAO::get(first.id))->deleted);
    if (onObjectDb()) EXPECT_FALSE(AnalyticsIDAO().getSameKeyObjectSync(second).ok());
}

// The names are chosen so that a filter used as an SQL LIKE pattern would give other results. As a
// pattern, "0%" would also find "5000 off", and "g_s" would also find "BIGXSHOE". The code at
// level 2 and the deleted one must stay out of the ordinary lists.
TEST_F(AnalyticsLDAOTest, ListsFilterByNameAsPlainTextBeforeThePageIsCut) {
    saved("1", "A1", "", {"50% off"});
    saved("1", "A2", "", {"5000 off"});
    // The first name is empty, so a hit on this code proves that the later names are searched too.
    saved("1", "A3", "", {"", "Big_Shoe"});
    saved("1", "A4", "", {"BIGXSHOE"});
    // With the next code this checks case folding beyond ASCII, which SQLite's built-in LIKE does
    // not do.
    saved("1", "A5", "P1", {"Ébène"});
    saved("1", "A6", "P1", {"ÉBÈNE noir"});
    saved("2", "B1", "", {"50% off"});
    Analytics gone = saved("1", "A7", "", {"50% gone"});
    ASSERT_EQ(AnalyticsLDAO::delete_(gone), "");

    using Opts = AnalyticsLDAO::ListOptions;
    // For the page of the filter "o" with count 2 and offset 1, the codes that match are A1, A2,
    // A3, A4 and A6. Skipping one and taking two gives A2 and A3. Cutting the page before
    // filtering would start from the unfiltered codes and could return pages that are too short.
    const struct {
        Opts options;
        std::vector<std::string> expected;
    } cases[] = {
        {Opts{}, {"A1", "A2", "A3", "A4", "A5/P1", "A6/P1"}},
        {Opts{.filter = "0%"}, {"A1"}},  // % is no wildcard
        {Opts{.filter = "g_s"}, {"A3"}},  // nor is _, and case does not count
        {Opts{.filter = "éBÈne"}, {"A5/P1", "A6/P1"}},
        {Opts{.filter = "%"}, {"A1"}},
        {Opts{.count = 0, .filter = "off", .offset = 1}, {"A1", "A2"}},  // no count: the offset does not count
        {Opts{.count = 2, .filter = "o", .offset = 1}, {"A2", "A3"}},   // the page of the filtered codes
        {Opts{.count = 2, .offset = 4}, {"A5/P1", "A6/P1"}},
        {Opts{.parentId = "P1"}, {"A5/P1", "A6/P1"}},
        {Opts{.filter = "gone", .isDeleted = true}, {"A7"}},
        {Opts{.filter = "nothing"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.filter + " " + std::to_string(c.options.count) + "/" + std::to_string(c.options.offset));
        EXPECT_EQ(ids(must(AnalyticsLDAO::getList("A", "1", c.options))), c.expected);
    }
    // The child list is the same as the list with the parent set in its options.
    EXPECT_EQ(ids(must(AnalyticsLDAO::getListChild("A", "1", "P1"))), (std::vector<std::string>{"A5/P1", "A6/P1"}));
}

// Pick lists return plain pairs and no result type, so both the empty choice and an error have to
// be expressed as pairs. With nothing stored, the empty pair is still there.
TEST_F(AnalyticsLDAOTest, PickListsStartWithTheEmptyPairAndShowTheCodeForAnEmptyFirstName) {
    EXPECT_EQ(AnalyticsLDAO::getListCodeName("A", "1"), (std::vector<CodeName>{{"", ""}}));
    EXPECT_EQ(AnalyticsLDAO::getMap("A", "1"), (Maps::CodeLabels{{"", ""}}));

    saved("1", "C", "", {"", "Second"});  // an empty first name: the code, not the second name
    saved("1", "B", "", {});              // no name at all: the code
    saved("1", "A", "", {"Alpha"});
    saved("2", "K", "A", {"Kid"});
    saved("2", "L", "B", {"Other"});
    // The codes were saved as C, B, A and come back ordered by code, after the empty pair.
    EXPECT_EQ(AnalyticsLDAO::getListCodeName("A", "1"),
              (std::vector<CodeName>{{"", ""}, {"A", "Alpha"}, {"B", "B"}, {"C", "C"}}));
    // The map shows the code itself as the label, K and not Kid, and the parent argument leaves
    // out L, which belongs to B. Without a parent, the next line gets both.
    EXPECT_EQ(AnalyticsLDAO::getMap("A", "2", "A"), (Maps::CodeLabels{{"", ""}, {"K", "K"}}));
    EXPECT_EQ(AnalyticsLDAO::getListCodeName("A", "2"), (std::vector<CodeName>{{"", ""}, {"K", "Kid"}, {"L", "Other"}}));

    closeStore();
    const std::vector<CodeName> failed = AnalyticsLDAO::getListCodeName("A", "1");
    // On failure the error pair stands alone. The empty pair is not put before it, so a caller can
    // recognise the error from the first entry.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed.front(), (CodeName{"ERROR", closedStoreText()}));
    EXPECT_EQ(AnalyticsLDAO::getMap("A", "1"), (Maps::CodeLabels{{"ERROR", closedStoreText()}}));
    reopenStore();
}

// Finding the local record of an import goes by server id first and by sysUId second. The code's
// own key plays no part, which the test shows by giving imports a different key with the same
// sysUId, and the same key with a different one.
TEST_F(AnalyticsLDAOTest, AnImportIsMatchedByServerIdThenBySysUId) {
    Analytics local = saved("1", "X");
    local.externalIntId = 70;
    // The server id is stored on the local record, so that a lookup by server id has something to
    // find.
    ASSERT_EQ(AnalyticsLDAO::justSaveSync(local), "");

    Analytics imported = code("1", "OTHER");
    imported.sysUId = local.sysUId;
    // No server id: by sysUId, whatever the key.
    auto found = must(AnalyticsLDAO::getLocalObject(imported));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, local.id);
    // A deleted import without server id is matched by nothing.
    imported.deleted = true;
    // It still carries the local sysUId, so only the deleted mark explains the missing match.
    EXPECT_FALSE(must(AnalyticsLDAO::getLocalObject(imported)));

    // The server id held under another sysUId: logged, then matched by sysUId (none here).
    Analytics stranger = code("1", "X");
    stranger.externalIntId = 70;
    // The server id 70 and the key A-1-X both agree with the local record, but the sysUId is a new
    // one, so nothing is returned.
    EXPECT_FALSE(must(AnalyticsLDAO::getLocalObject(stranger)));
    EXPECT_NE(logText().find("AnalyticsLDAO.getLocalObject: externalIntId 70 already exists with a different sysUId:"),
              std::string::npos);
    stranger.sysUId = local.sysUId;
    EXPECT_EQ(must(AnalyticsLDAO::getLocalObject(stranger))->id, local.id);

    EXPECT_EQ(must(AnalyticsLDAO::getLastExternalIntId()), 70);
    EXPECT_EQ(must(AnalyticsLDAO::getExternalIds()), (std::vector<int64_t>{70}));
}

// A cloud folder whose server is a local test server.
class AnalyticsCloudTest : public AnalyticsFixture<test::CloudFolderTest> {
protected:
    // Answers a request for the codes with the given records, whatever the query says. Which key
    // parts agree must therefore be worked out on the client from the returned record. The text is
    // captured by value because the handler runs after this method has returned.
    void serverHas(const std::string& json) {
        server.get("/anacode", [json](const httplib::Request&, httplib::Response& res) {
            res.set_content("[" + json + "]", "application/json");
        });
    }
    // Gives the where text of the latest request, or "?" when there was no request or it had no
    // such parameter. That mark equals no expected text, so a missing query shows up as a failed
    // comparison and not as a crash.
    std::string lastWhere() const {
        const auto requests = server.requests();
        if (requests.empty() || requests.back().params.find("where") == requests.back().params.end()) return "?";
        return requests.back().params.find("where")->second;
    }
};

// For a code with a server id, the server is asked to delete before anything changes locally. If
// the local mark came first, a refusal would leave the code deleted here and alive on the server.
TEST_F(AnalyticsCloudTest, TheServerDeleteComesFirstAndItsRefusalKeepsTheCode) {
    Analytics a = saved("1", "X");
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "anacode");
    EXPECT_TRUE(must(AnalyticsLDAO::get(a.id))->isToSynchronize);
    a.externalIntId = 12;
    // Without a server id the delete would not ask the server at all, as the end of this test
    // shows.
    ASSERT_EQ(AnalyticsLDAO::justSaveSync(a), "");

    server.del("/anacode/12", [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_content("", "text/plain");
    });
    EXPECT_EQ(AnalyticsLDAO::delete_(a), "Access to the cloud server denied");
    EXPECT_FALSE(a.deleted);
    EXPECT_FALSE(must(AnalyticsLDAO::get(a.id))->deleted);

    server.del("/anacode/12", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    ASSERT_EQ(AnalyticsLDAO::delete_(a), "");
    // The server already knows of the delete, so the stored record is not marked for export again.
    const Analytics stored = *must(AnalyticsLDAO::get(a.id));
    EXPECT_TRUE(stored.deleted);
    EXPECT_FALSE(stored.isToSynchronize);
    EXPECT_EQ(must(AnalyticsLDAO::countToSynchronize()), 0);

    // A code the server never had is deleted without asking it.
    Analytics local = saved("1", "Y");
    const size_t requests = server.requests().size();
    ASSERT_EQ(AnalyticsLDAO::delete_(local), "");
    EXPECT_EQ(server.requests().size(), requests);
}

// Before an undelete the server is asked for records with the same server id, uuid or key, and the
// message lists those parts that agree. Quotes in the code and in the parent test that values are
// doubled up correctly inside the where text.
TEST_F(AnalyticsCloudTest, TheServerSameKeyCheckQuotesEveryTextAndListsTheKeysThatAgree) {
    addLevel("2", true);
    Analytics top = saved("1", "O'K", "", {"Top"});
    ASSERT_EQ(AnalyticsLDAO::delete_(top), "");

    // Found through the uuid alone: one line.
    serverHas(R"({"sqlid":99,"uuid":")" + top.sysUId + R"(","file":"A","number":"1","code":"OTHER","names":["Srv"]})");
    EXPECT_EQ(AnalyticsLDAO::undelete(top), "Another analytics with the same key already exists on the server.\n"
                                            "Srv has the same key:\n- sysUID/uuid = " + top.sysUId);
    // The code has no server id, so 0 is sent. O'K becomes 'O''K' in the query, and the parent is
    // missing because level 1 does not count it.
    EXPECT_EQ(lastWhere(), "[sqlid] = 0 OR [uuid] = '" + top.sysUId +
                               "' OR ([file] = 'A' AND [number] = '1' AND [code] = 'O''K' ) ");
    EXPECT_TRUE(must(AnalyticsLDAO::get(top.id))->deleted);

    // A child level: the parent is in the where text and in the key line.
    Analytics kid = saved("2", "K", "P'1", {"Kid"});
    ASSERT_EQ(AnalyticsLDAO::delete_(kid), "");
    // The uuid differs and the names are left out, so only the key line appears and the message
    // begins with a space where the name would stand.
    serverHas(R"({"sqlid":98,"uuid":"other","file":"A","number":"2","code":"K","parentid":"P'1"})");
    EXPECT_EQ(AnalyticsLDAO::undelete(kid), "Another analytics with the same key already exists on the server.\n"
                                            " has the same key:\n"
                                            "- analytics entity-level-analyticsId-parentId = A-2-K-P'1");
    EXPECT_EQ(lastWhere(), "[sqlid] = 0 OR [uuid] = '" + kid.sysUId +
                               "' OR ([file] = 'A' AND [number] = '2' AND [code] = 'K' AND [parentid] = 'P''1') ");

    // Nothing on the server: undeleted, marked and exported again.
    server.get("/anacode", [](const httplib::Request&, httplib::Response& res) { res.set_content("[]", "application/json"); });
    // The server now returns an empty list and the parent P'1 still belongs to this code alone, so
    // both checks pass.
    ASSERT_EQ(AnalyticsLDAO::undelete(kid), "");
    EXPECT_FALSE(must(AnalyticsLDAO::get(kid.id))->deleted);
    EXPECT_TRUE(must(AnalyticsLDAO::get(kid.id))->isToSynchronize);

    // A server that cannot be reached: its text, without the marker, and the code stays deleted.
    server.stop();
    // `top` is still deleted from the first refusal, so it can be used again here. A failed
    // question must count as a refusal, because an unanswered check does not prove that the key is
    // free.
    const std::string refused = AnalyticsLDAO::undelete(top);
    EXPECT_FALSE(refused.empty());
    EXPECT_EQ(refused.find("[rethrow]"), std::string::npos) << refused;
    EXPECT_TRUE(must(AnalyticsLDAO::get(top.id))->deleted);

    // In a bridged folder nothing is undeleted.
    setFolderKind("peppol");
    EXPECT_EQ(AnalyticsLDAO::undelete(top), "Cannot undelete in DBF mode");
    setFolderKind("local-only");
    // The server is still stopped, so success here shows that a local-only folder undeletes
    // without asking it.
    EXPECT_EQ(AnalyticsLDAO::undelete(top), "");
}

}  // namespace
}  // namespace neska

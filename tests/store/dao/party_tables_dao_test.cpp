#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "store/dao/action_dao.h"
#include "store/dao/action_folder_dao.h"
#include "store/dao/attachment_dao.h"
#include "store/dao/base_dao.h"
#include "store/dao/contact_dao.h"
#include "store/dao/third_party_dao.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/contact_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/action_folder_idao.h"
#include "store/objectdb_dao/action_idao.h"
#include "store/objectdb_dao/contact_idao.h"
#include "store/objectdb_dao/third_party_idao.h"
#include "support/must.h"
#include "support/rest_import_test.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using ServerJson = test::RestServer::Json;

// What the tests need of one table: its code and JSON names, its record's key and label, its
// server access and its local stores (SQLite's and the object database's: the one of the engine
// in use takes the records as they are).
template <typename R, typename Store, typename ObjectStore>
struct PartyTable {
    const char* code;
    const char* noun;
    const char* keyJson;
    const char* labelJson;
    std::string R::*key;
    std::string R::*label;
    std::optional<DateTime> (*importInStore)(ImportArgs&);
    std::optional<std::vector<R>> (*postList)(const ApiParam&, bool, std::vector<R>, Synchronization&);
    // Fills what the data check asks of a record that is posted.
    void (*complete)(R&);

    std::vector<R> all() const {
        return test::must(SessionService::isSqlite() ? Store().getListFilterSync({}) : ObjectStore().getListFilterSync({}));
    }
    std::optional<R> byKey(const std::string& value) const {
        for (R& r : all())
            if (r.*key == value) return r;
        return std::nullopt;
    }
    R stored(const std::string& value, int64_t sqlid, bool toSync = false, bool deleted = false) const {
        R r;
        r.sysUId = "uuid-" + value;
        r.*key = value;
        r.*label = "local " + value;
        r.externalIntId = sqlid;
        r.isToSynchronize = toSync;
        r.deleted = deleted;
        complete(r);
        EXPECT_EQ(SessionService::isSqlite() ? Store().justSaveSync(r) : ObjectStore().justSaveSync(r), "") << value;
        return r;
    }
    ServerJson server(const std::string& value, int64_t sqlid, const std::string& label) const {
        return ServerJson{{"sqlid", sqlid}, {"uuid", "srv-" + value}, {keyJson, value}, {labelJson, label}};
    }
};

void noFill(ThirdParty&) {}
void noFill(Contact&) {}
void noFill(ActionFolder&) {}
void actionFill(Action& a) {
    a.actionTypeId = "CALL";
    a.status = "OPEN";
}

const PartyTable<ThirdParty, ThirdPartySDAO, ThirdPartyIDAO> kThirdParties{
    "cust", "thirdParty", "custid", "name", &ThirdParty::thirdPartyId, &ThirdParty::name,
    &ThirdPartyDAO::importInStore, &ThirdPartyDAO::postList, &noFill};
const PartyTable<Contact, ContactSDAO, ContactIDAO> kContacts{"pers",          "contact",           "persid",
                                                  "name",          &Contact::contactId, &Contact::name,
                                                  &ContactDAO::importInStore, &ContactDAO::postList, &noFill};
const PartyTable<Action, ActionSDAO, ActionIDAO> kActions{"hist",          "action",          "histid",
                                               "subject",       &Action::actionId, &Action::subject,
                                               &ActionDAO::importInStore, &ActionDAO::postList, &actionFill};
const PartyTable<ActionFolder, ActionFolderSDAO, ActionFolderIDAO> kFolders{
    "histfolder", "actionFolder", "folderid", "textfr", &ActionFolder::actionFolderId, &ActionFolder::text1,
    &ActionFolderDAO::importInStore, &ActionFolderDAO::postList, &noFill};

class PartyTablesTest : public test::RestImportTest {
protected:
    void SetUp() override {
        RestImportTest::SetUp();
        for (const char* code : {"cust", "pers", "hist", "histfolder", "attach"}) rest.addTable(code);
    }

    // A full import into the empty table, then changed records: update by server id, match of a
    // local record without server id by its key, deletion, insertion; the same changes again
    // change nothing more.
    template <typename R, typename Store, typename ObjectStore>
    void importsWithoutDoubles(const PartyTable<R, Store, ObjectStore>& t) {
        SCOPED_TRACE(t.code);
        rest.seed(t.code, {t.server("S1", 1, "first"), t.server("S2", 2, "second")});
        Synchronization full = SynchronizationLDAO::newImportSync(true);
        ImportArgs fullArgs = importArgs(full, 2, nullptr);
        t.importInStore(fullArgs);
        ASSERT_EQ(t.all().size(), 2u);
        EXPECT_EQ(t.byKey("S1")->externalIntId, 1);
        ASSERT_EQ(full.tables.size(), 1u);
        EXPECT_EQ(full.tables[0].tableName, t.code);
        EXPECT_EQ(full.tables[0].countSynced, 2);
        EXPECT_EQ(full.tables[0].errorMessage, "");

        const R mine = t.stored("K1", 0);
        const int64_t s1 = t.byKey("S1")->id;
        const std::string body = ServerJson({t.server("S1", 1, "first changed"), {{"sqlid", 2}, {"deleted", true}},
                                             t.server("K1", 10, "from the server"), t.server("N1", 11, "new")})
                                     .dump();
        rest.answerGet(t.code, body);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            Synchronization changed = SynchronizationLDAO::newImportSync(true);
            LastModification last(0, std::nullopt);
            ImportArgs a = importArgs(changed, 0, &last);
            t.importInStore(a);
            ASSERT_EQ(t.all().size(), 4u) << "nothing stored twice";
            EXPECT_EQ(t.byKey("S1")->id, s1);
            EXPECT_EQ(t.byKey("S1").value().*t.label, "first changed");
            EXPECT_TRUE(t.byKey("S2")->deleted);
            EXPECT_EQ(t.byKey("K1")->id, mine.id) << "matched by its key";
            EXPECT_EQ(t.byKey("K1")->externalIntId, 10);
            EXPECT_EQ(t.byKey("N1")->externalIntId, 11);
            EXPECT_EQ(changed.tables.at(0).errorMessage, "");
        }
        const std::string log = logText();
        EXPECT_EQ(countOf(log, std::string("[STORE] DELETE ") + t.noun + " "), 1u);
        EXPECT_EQ(countOf(log, std::string(t.noun) + " deleted in cloud DB and already deleted locally"), 1u);
    }

    // The marked records go in one request; a new one takes the server id, a deleted one is
    // never sent and loses its mark.
    template <typename R, typename Store, typename ObjectStore>
    void postsTheMarked(const PartyTable<R, Store, ObjectStore>& t) {
        SCOPED_TRACE(t.code);
        std::vector<R> marked = {t.stored("P1", 0, true), t.stored("P2", 0, true, true)};
        Synchronization run;
        run.type = 1;
        ASSERT_EQ(SynchronizationLDAO::startSync(run), "");
        const auto answered = t.postList(SessionService::apiParam(), false, marked, run);
        ASSERT_TRUE(answered.has_value()) << logText();
        ASSERT_EQ(answered->size(), 1u);
        const R p1 = *t.byKey("P1");
        EXPECT_GT(p1.externalIntId, 0);
        EXPECT_FALSE(p1.isToSynchronize);
        EXPECT_FALSE(t.byKey("P2")->isToSynchronize);
        const auto held = rest.tables().all(t.code);
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held[0].data[t.keyJson], "P1");
        EXPECT_EQ(rest.requestsTo("POST", std::string(t.code) + "/list"), 1);
    }
};

TEST_F(PartyTablesTest, ImportsUpdateByServerIdOrKeyAndNeverStoreTwice) {
    importsWithoutDoubles(kThirdParties);
    importsWithoutDoubles(kContacts);
    importsWithoutDoubles(kActions);
    importsWithoutDoubles(kFolders);
}

TEST_F(PartyTablesTest, PostsSendTheMarkedRecordsAndWriteBackTheServerIds) {
    postsTheMarked(kThirdParties);
    postsTheMarked(kContacts);
    postsTheMarked(kActions);
    postsTheMarked(kFolders);
}

// The server deletes of the tables that have one, with each status the server may answer.
TEST_F(PartyTablesTest, ServerDeletesMapEachStatus) {
    struct Table {
        const char* code;
        std::function<bool(int64_t sqlid)> deleteOne;  // a record with that server id
    };
    const std::vector<Table> tables = {
        {"cust",
         [](int64_t id) {
             ThirdParty r;
             r.thirdPartyId = "C" + std::to_string(id);
             r.externalIntId = id;
             return ThirdPartyDAO::deleteOne(r);
         }},
        {"hist",
         [](int64_t id) {
             Action r;
             r.actionId = "H" + std::to_string(id);
             r.externalIntId = id;
             return ActionDAO::deleteOne(r);
         }},
        {"attach",
         [](int64_t id) {
             Attachment r;
             r.attachmentId = "A" + std::to_string(id);
             r.externalIntId = id;
             return AttachmentDAO::deleteOne(r);
         }},
    };
    struct Case {
        const char* name;
        bool onServer;
        std::function<void(const std::string& code, int64_t sqlid)> arrange;
        std::string thrown;  // "": answers true
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"200", true, [](const std::string&, int64_t) {}, "", ""},
        {"404", false, [](const std::string&, int64_t) {}, "", "not found on the server"},
        {"referenced", true,
         [&](const std::string& code, int64_t id) { rest.setReferencedBy(code, id, "dochead"); },
         "which is referenced in the table dochead", ""},
        {"405", true, [&](const std::string& code, int64_t) { rest.denyDeletes(code); },
         TS::l("1023^Access to the cloud server denied"), ""},
    };
    // The local deletes turn a refusal into their text, without the marker.
    ThirdParty referenced = test::must(ThirdPartyLDAO::create());
    referenced.thirdPartyId = "REF";
    referenced.externalIntId = rest.seed("cust", {ServerJson{{"custid", "REF"}}})[0]["sqlid"].get<int64_t>();
    rest.setReferencedBy("cust", referenced.externalIntId, "dochead");
    const std::string refused = ThirdPartyLDAO::cloudDelete(referenced);
    EXPECT_NE(refused.find("dochead"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("[rethrow]"), std::string::npos) << refused;

    for (const Table& t : tables) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(t.code) + " " + c.name);
            int64_t id = 9999;
            if (c.onServer) id = rest.seed(t.code, {ServerJson{{"uuid", "u"}}})[0]["sqlid"].get<int64_t>();
            c.arrange(t.code, id);
            const size_t loggedBefore = c.logged.empty() ? 0 : countOf(logText(), c.logged);
            std::string error;
            bool answered = false;
            try {
                answered = t.deleteOne(id);
            } catch (const DaoException& e) {
                error = e.what();
            }
            if (c.thrown.empty()) {
                EXPECT_TRUE(answered);
                EXPECT_EQ(error, "");
                if (c.onServer) {
                    EXPECT_TRUE(rest.tables().find(t.code, id)->deleted);
                }
            } else {
                EXPECT_EQ(error.find("[rethrow]"), std::string::npos) << error;
                EXPECT_NE(error.find(c.thrown), std::string::npos) << error;
                EXPECT_FALSE(rest.tables().find(t.code, id)->deleted);
            }
            if (!c.logged.empty()) {
                EXPECT_EQ(countOf(logText(), c.logged), loggedBefore + 1) << "one warning";
            }
        }
        // No server id: no request at all.
        const size_t before = rest.recorded().size();
        EXPECT_TRUE(t.deleteOne(0));
        EXPECT_EQ(rest.recorded().size(), before);
    }
}

}  // namespace
}  // namespace neska

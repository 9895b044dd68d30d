// Whole import runs against the local server, through the real journal import: the first full
// import of a new folder, a later run that takes only the changes, and a local edit not yet
// sent that the import leaves alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>
#include <string>

#include "base/services/background_worker.h"
#include "base/services/session_service.h"
#include "logic/services/settings_service.h"
#include "logic/services/sync_service_import.h"
#include "store/dao/base_dao.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "support/ended_run.h"
#include "support/must.h"
#include "support/rest_file_share.h"
#include "support/rest_server.h"

using namespace neska;

namespace {

using ServerJson = test::RestServer::Json;

class SyncImportServerTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        RestFolderTest::SetUp();
        rest.addTable("jnl");
        SyncServiceImport::setLastSyncMessage("");
    }
    void TearDown() override {
        BackgroundWorker::waitAll();
        RestFolderTest::TearDown();
    }

    // A journal as another device wrote it: its modifier's id does not begin with our prefix.
    static ServerJson journal(const std::string& code, const std::string& name, int64_t sqlid = 0) {
        ServerJson j = {{"jnl", code}, {"type", "CI"}, {"name", name}, {"uuid", "uuid-" + code}, {"s_moduid", "ZZ01"}};
        if (sqlid > 0) j["sqlid"] = sqlid;
        return j;
    }
    static std::optional<Journal> local(const std::string& code) {
        for (const Journal& j : test::must(JournalLDAO::getListFilter(0, {})))
            if (j.journalId == code) return j;
        return std::nullopt;
    }
    static int64_t storedVersion() {
        DynValue v = SettingsService::getSettingIsolateSync(BaseDAO::keyLastChangeTrackingVersion("jnl"), DynValue(0));
        return v.isInt() ? v.asInt() : -1;
    }
    // A later run (the folder has journals now), carried out by its worker.
    Synchronization laterRun() { return test::endedRun(SyncServiceImport::importAll(true)); }
};

TEST_F(SyncImportServerTest, FirstFullImportThenOnlyTheChanges) {
    rest.seed("jnl", {journal("VEN", "Sales"), journal("ACH", "Purchases"), journal("OLD", "Old")});
    const int64_t versionAfterSeed = rest.tables().currentVersion();

    std::optional<Synchronization> first = SyncServiceImport::importAll(true);
    ASSERT_NE(first, std::nullopt) << SyncServiceImport::lastSyncMessage();
    BackgroundWorker::waitAll();
    ASSERT_EQ(test::must(JournalLDAO::countAllSync()), 3);
    EXPECT_EQ(local("VEN")->name, "Sales");
    EXPECT_GT(local("VEN")->externalIntId, 0);
    EXPECT_FALSE(local("VEN")->isToSynchronize);
    EXPECT_FALSE(SettingsService::getSettingIsolateSync(BaseDAO::keyIsInitialImport("jnl"), DynValue(true)).asBool());
    EXPECT_EQ(storedVersion(), versionAfterSeed);

    // Another device renames one journal, deletes one and adds one.
    const int64_t venId = local("VEN")->externalIntId;
    const int64_t oldId = local("OLD")->externalIntId;
    ASSERT_NE(rest.tables().put("jnl", journal("VEN", "Sales renamed", venId)), std::nullopt);
    ASSERT_TRUE(rest.tables().remove("jnl", oldId));
    rest.seed("jnl", {journal("NEW", "New")});
    // Our own change comes back filtered out by the prefix of this folder access.
    ServerJson ours = journal("ACH", "changed here", local("ACH")->externalIntId);
    ours["s_moduid"] = "AC07";
    ASSERT_NE(rest.tables().put("jnl", ours), std::nullopt);

    Synchronization later = laterRun();
    EXPECT_EQ(later.status, 2) << later.errorMessage;
    EXPECT_EQ(local("VEN")->name, "Sales renamed");
    EXPECT_TRUE(local("OLD")->deleted);
    EXPECT_EQ(local("OLD")->name, "Old");  // the local data of a deleted record stays
    ASSERT_NE(local("NEW"), std::nullopt);
    EXPECT_EQ(local("ACH")->name, "Purchases");
    EXPECT_EQ(storedVersion(), rest.tables().currentVersion());

    // The later read went by change version, never again by windows of ids.
    bool byVersion = false;
    for (const auto& r : rest.recorded())
        if (r.method == "GET" && r.path == "jnl" && r.query.find("ctversion=") != std::string::npos) byVersion = true;
    EXPECT_TRUE(byVersion);
}

TEST_F(SyncImportServerTest, AnUnsentLocalEditIsKeptAndTheConflictRecorded) {
    rest.seed("jnl", {journal("VEN", "Sales")});
    ASSERT_NE(SyncServiceImport::importAll(true), std::nullopt);
    BackgroundWorker::waitAll();
    Journal mine = *local("VEN");
    mine.name = "edited here";
    mine.isToSynchronize = true;
    ASSERT_EQ(JournalLDAO::justSaveSync(mine), "");

    ASSERT_NE(rest.tables().put("jnl", journal("VEN", "edited there", mine.externalIntId)), std::nullopt);
    Synchronization run = laterRun();
    EXPECT_EQ(run.status, 2) << run.errorMessage;
    EXPECT_EQ(local("VEN")->name, "edited here");
    EXPECT_TRUE(local("VEN")->isToSynchronize);
    std::string entryErrors;
    for (const SyncTable& t : run.tables) entryErrors += t.errorMessage;
    EXPECT_NE(entryErrors.find("VEN"), std::string::npos) << entryErrors;
}

TEST_F(SyncImportServerTest, AFailedTableReadKeepsItsBookmarkForTheNextRun) {
    rest.seed("jnl", {journal("VEN", "Sales")});
    ASSERT_NE(SyncServiceImport::importAll(true), std::nullopt);
    BackgroundWorker::waitAll();
    const int64_t before = storedVersion();

    ASSERT_NE(rest.tables().put("jnl", journal("VEN", "Sales renamed", local("VEN")->externalIntId)), std::nullopt);
    rest.failRoute("GET", "jnl", test::RestServer::Failure::drop().onlyFor(1));
    Synchronization failed = laterRun();
    EXPECT_EQ(failed.status, 3);
    EXPECT_FALSE(failed.errorMessage.empty());
    EXPECT_EQ(failed.errorMessage.find("[rethrow]"), std::string::npos) << failed.errorMessage;
    EXPECT_EQ(storedVersion(), before);
    EXPECT_EQ(local("VEN")->name, "Sales");

    Synchronization again = laterRun();
    EXPECT_EQ(again.status, 2) << again.errorMessage;
    EXPECT_EQ(local("VEN")->name, "Sales renamed");
}

// Two live server barcodes with one number: the first is kept, the other is written on the
// run's barcode entry, and the run ends, its bookmark moved, so that the next run does not meet
// them again. An edit on the server that frees the number lets the other one in, whatever the
// order of the page.
TEST_F(SyncImportServerTest, TwoBarcodesWithOneNumberKeepTheFirstAndTheRunGoesOn) {
    rest.addTable("barcode");
    auto barcode = [](const std::string& id, const std::string& text, int64_t sqlid = 0) {
        ServerJson b = {{"barcodeid", id}, {"barcode", text}, {"artid", "A"}, {"uuid", "uuid-" + id}, {"s_moduid", "ZZ01"}};
        if (sqlid > 0) b["sqlid"] = sqlid;
        return b;
    };
    auto held = [] {
        std::vector<std::string> ids;
        for (const Barcode& b : test::must(BarcodeLDAO::getListFilter(0, {{"deleted", false}})))
            ids.push_back(b.barcodeId + "=" + b.barcode);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    auto entryOf = [](const Synchronization& run) {
        for (const SyncTable& t : run.tables)
            if (t.tableName == "barcode") return t.errorMessage;
        return std::string("(no entry)");
    };
    auto version = [] {
        return SettingsService::getIntSettingIsolateSync(BaseDAO::keyLastChangeTrackingVersion("barcode"), -1);
    };
    rest.seed("jnl", {journal("VEN", "Sales")});
    rest.seed("barcode", {barcode("B1", "5000001"), barcode("B2", "5000001"), barcode("B3", "5000002")});

    // The first, full import of the folder.
    Synchronization first = test::endedRun(SyncServiceImport::importAll(true));
    EXPECT_EQ(first.status, 2) << first.errorMessage;
    EXPECT_EQ(held(), (std::vector<std::string>{"B1=5000001", "B3=5000002"}));
    EXPECT_NE(entryOf(first).find("B2"), std::string::npos) << entryOf(first);
    EXPECT_FALSE(SettingsService::getSettingIsolateSync(BaseDAO::keyIsInitialImport("barcode"), DynValue(true)).asBool());
    EXPECT_EQ(version(), rest.tables().currentVersion());

    // A later run, record by record.
    rest.seed("barcode", {barcode("B4", "5000002"), barcode("B5", "5000003")});
    Synchronization later = laterRun();
    EXPECT_EQ(later.status, 2) << later.errorMessage;
    EXPECT_EQ(held(), (std::vector<std::string>{"B1=5000001", "B3=5000002", "B5=5000003"}));
    EXPECT_NE(entryOf(later).find("B4"), std::string::npos) << entryOf(later);
    EXPECT_EQ(entryOf(later).find("B2"), std::string::npos) << "not met again";
    EXPECT_EQ(version(), rest.tables().currentVersion());

    // B2 now takes the number that B3 gives up later in the same page.
    const int64_t b2 = rest.tables().findIf("barcode", [](const auto& s) { return s.data["barcodeid"] == "B2"; })->sqlid;
    const int64_t b3 = rest.tables().findIf("barcode", [](const auto& s) { return s.data["barcodeid"] == "B3"; })->sqlid;
    ASSERT_LT(b2, b3);
    ASSERT_NE(rest.tables().put("barcode", barcode("B2", "5000002", b2)), std::nullopt);
    ASSERT_NE(rest.tables().put("barcode", barcode("B3", "5000009", b3)), std::nullopt);
    Synchronization freed = laterRun();
    EXPECT_EQ(freed.status, 2) << freed.errorMessage;
    EXPECT_EQ(entryOf(freed), "");
    EXPECT_EQ(held(), (std::vector<std::string>{"B1=5000001", "B2=5000002", "B3=5000009", "B5=5000003"}));
}

// The folder access's prefix goes into the server filter of every later run (the import that
// closes an export runs the same way): one that is not two letters or digits stops the run
// before it asks the server anything, and the run says why.
TEST_F(SyncImportServerTest, ABadAccessPrefixStopsTheRunBeforeAnyRequest) {
    rest.seed("jnl", {journal("VEN", "Sales")});
    ASSERT_NE(SyncServiceImport::importAll(true), std::nullopt);
    BackgroundWorker::waitAll();
    const CloudDbAccess good = *SessionService::apiParam().cloudDbAccess;
    for (const char* prefix : {"A'", "' OR 1=1 --", "A ", "A%", "A", "ABC", "\xC3\x84" "B"}) {
        SCOPED_TRACE(prefix);
        CloudDbAccess access = good;
        access.prefixId = prefix;
        SessionService::setCloudDbAccess(access);
        rest.http().clearRequests();
        Synchronization run = laterRun();
        EXPECT_EQ(run.status, 3);
        EXPECT_NE(run.errorMessage.find("is not two letters or digits"), std::string::npos) << run.errorMessage;
        for (const test::ReceivedRequest& r : rest.requests()) {
            EXPECT_EQ(r.path, "/version") << "only the availability check, no table asked";
        }
    }
    SessionService::setCloudDbAccess(good);
    ASSERT_NE(rest.tables().put("jnl", journal("VEN", "Sales renamed", local("VEN")->externalIntId)), std::nullopt);
    EXPECT_EQ(laterRun().status, 2);
    EXPECT_EQ(local("VEN")->name, "Sales renamed");
}

// The file of an attachment that the share could not give is fetched by a later run, also by a
// run in which the attachments brought nothing new.
class SyncImportFilesTest : public test::RestFileShareTest {
protected:
    void TearDown() override {
        BackgroundWorker::waitAll();
        RestFileShareTest::TearDown();
    }
    static std::optional<Attachment> attachment(const std::string& id) {
        for (const Attachment& a : test::must(AttachmentLDAO::getListFilter({})))
            if (a.attachmentId == id) return a;
        return std::nullopt;
    }
};

TEST_F(SyncImportFilesTest, AFileMissingAtTheImportIsFetchedByALaterRun) {
    rest.addTable("jnl");
    rest.addTable("attach");
    rest.seed("jnl", {{{"jnl", "VEN"}, {"type", "CI"}, {"name", "Sales"}, {"uuid", "uuid-VEN"}, {"s_moduid", "ZZ01"}}});
    rest.seed("attach", {{{"attachid", "A1"}, {"table", "DOCHEAD"}, {"key", "D1"}, {"path", "a1.pdf"},
                          {"uuid", "uuid-A1"}, {"s_moduid", "ZZ01"}}});
    share.failWith(500, "busy");
    Synchronization first = test::endedRun(SyncServiceImport::importAll(true));
    EXPECT_EQ(first.status, 2) << first.errorMessage;
    ASSERT_TRUE(attachment("A1"));
    EXPECT_TRUE(attachment("A1")->isToDownload);
    EXPECT_FALSE(attached("a1.pdf"));

    share.failWith(0, "");
    share.putFile(sharePath("a1.pdf"), "a1 bytes");
    Synchronization later = test::endedRun(SyncServiceImport::importAll(true));
    EXPECT_NE(later.status, 3) << later.errorMessage;
    EXPECT_EQ(attached("a1.pdf"), "a1 bytes");
    EXPECT_FALSE(attachment("A1")->isToDownload);
}

}  // namespace

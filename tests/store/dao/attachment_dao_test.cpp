#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "store/dao/attachment_dao.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "support/must.h"
#include "support/rest_file_share.h"

namespace neska {
namespace {

using ServerJson = test::RestServer::Json;

class AttachmentDAOTest : public test::RestFileShareTest {
protected:
    void SetUp() override {
        RestFileShareTest::SetUp();
        LogService::logLevel = 1;
        rest.addTable("attach");
        apiParam = SessionService::apiParam();
    }

    static ServerJson server(const std::string& id, int64_t sqlid, const std::string& path) {
        return ServerJson{{"sqlid", sqlid}, {"uuid", "uuid-" + id}, {"attachid", id}, {"table", "DOCHEAD"},
                          {"key", "D1"},    {"path", path},         {"lib", id + ".pdf"}};
    }
    static Attachment stored(const std::string& id, int64_t sqlid, const std::string& path, bool toUpload = false) {
        Attachment a;
        a.sysUId = "uuid-" + id;
        a.attachmentId = id;
        a.table = "DOCHEAD";
        a.key = "D1";
        a.name = id + ".pdf";
        a.path = path;
        a.externalIntId = sqlid;
        a.isToUpload = toUpload;
        a.isToSynchronize = toUpload;
        EXPECT_EQ(AttachmentLDAO::justSaveSync(a), "") << id;
        return a;
    }
    static std::optional<Attachment> byId(const std::string& id) {
        for (Attachment& a : test::must(AttachmentLDAO::getListFilter({})))
            if (a.attachmentId == id) return a;
        return std::nullopt;
    }
    void serveBody(const std::vector<ServerJson>& records) { rest.answerGet("attach", ServerJson(records).dump()); }
    // Imports the records: changed ones when last is given, else the whole table up to maxSqlId.
    Synchronization import(int64_t maxSqlId, bool changed) {
        Synchronization run = SynchronizationLDAO::newImportSync(true);
        LastModification last(0, std::nullopt);
        ImportArgs a;
        a.apiParam = &apiParam;
        a.sync = &run;
        a.maxSqlId = maxSqlId;
        a.lastModification = changed ? &last : nullptr;
        a.cancelled = &cancelled;
        AttachmentDAO::importInStore(a);
        return run;
    }
    int64_t shareGets() const {
        int64_t n = 0;
        for (const auto& r : share.http.requests())
            if (r.method == "GET") ++n;
        return n;
    }

    ApiParam apiParam;
    std::atomic<bool> cancelled{false};
};

// Changed records: a file already here is not fetched again, a moved one is, a failed download
// keeps asking, and a file the share lacks never costs the record, here or on the server.
TEST_F(AttachmentDAOTest, ChangedImportBringsOnlyWhatIsMissingAndNeverLosesARecord) {
    writeAttached("same.pdf", "local copy");
    stored("SAME", 1, "same.pdf");
    stored("MOVED", 2, "old.pdf");
    share.putFile(sharePath("same.pdf"), "server copy");
    share.putFile(sharePath("moved/new.pdf"), "moved copy");
    serveBody({server("SAME", 1, "same.pdf"), server("MOVED", 2, "moved/new.pdf"), server("GONE", 3, "gone.pdf")});

    const Synchronization run = import(0, true);
    EXPECT_EQ(run.tables.at(0).errorMessage, "");
    EXPECT_EQ(attached("same.pdf"), "local copy") << "same path, file here: not fetched";
    EXPECT_FALSE(byId("SAME")->isToDownload);
    EXPECT_EQ(attached("moved/new.pdf"), "moved copy");
    EXPECT_FALSE(byId("MOVED")->isToDownload);
    ASSERT_TRUE(byId("GONE"));
    EXPECT_FALSE(byId("GONE")->deleted) << "a file missing on the share keeps its record";
    EXPECT_TRUE(byId("GONE")->isToDownload) << "and keeps asking for its file";
    EXPECT_EQ(rest.requestsTo("DELETE", "attach/3"), 0);
    EXPECT_FALSE(rest.tables().find("attach", 3).has_value() && rest.tables().find("attach", 3)->deleted);
    EXPECT_EQ(shareGets(), 2) << "moved and gone only";

    // The share fails: the record is stored, still to download, and the import goes on.
    share.failWith(500, "busy");
    serveBody({server("NEW", 4, "new.pdf"), server("NEXT", 5, "next.pdf")});
    const Synchronization failing = import(0, true);
    EXPECT_EQ(failing.tables.at(0).errorMessage, "");
    ASSERT_TRUE(byId("NEW"));
    EXPECT_TRUE(byId("NEW")->isToDownload);
    ASSERT_TRUE(byId("NEXT"));
    EXPECT_TRUE(byId("NEXT")->isToDownload);
    EXPECT_FALSE(attached("new.pdf"));

    // Deleted on the server: the local record is marked deleted and its own file goes.
    share.failWith(0, "");
    serveBody({{{"sqlid", 1}, {"deleted", true}}});
    import(0, true);
    EXPECT_TRUE(byId("SAME")->deleted);
    EXPECT_FALSE(attached("same.pdf"));
    EXPECT_NE(logText().find("[STORE] DELETE attachment "), std::string::npos);
}

// A full import has no local record to compare with: what is on disk stays, the rest is brought.
TEST_F(AttachmentDAOTest, FullImportDoesNotFetchAFileAlreadyOnDisk) {
    writeAttached("here.pdf", "local copy");
    share.putFile(sharePath("here.pdf"), "server copy");
    share.putFile(sharePath("there.pdf"), "server there");
    rest.seed("attach", {server("HERE", 1, "here.pdf"), server("THERE", 2, "there.pdf")});

    const Synchronization run = import(2, false);
    EXPECT_EQ(run.tables.at(0).errorMessage, "");
    EXPECT_EQ(run.tables.at(0).countSynced, 2);
    EXPECT_EQ(attached("here.pdf"), "local copy");
    EXPECT_EQ(attached("there.pdf"), "server there");
    EXPECT_FALSE(byId("HERE")->isToDownload);
    EXPECT_FALSE(byId("THERE")->isToDownload);
    EXPECT_EQ(shareGets(), 1);
}

// A file the share could not give (down, or not sent there yet) is fetched by a later import,
// also one that brings nothing new; and no transfer happens while the import holds the folder's
// write lock: the share's handler finds the folder database free every time.
TEST_F(AttachmentDAOTest, AMissingFileIsFetchedByALaterImportOutsideItsTransaction) {
    const std::string mainDb = (FileTools::getDbDir("acme") / "acme.db").string();
    std::atomic<int> lockedGets{0};
    share.onGet([&](const std::string&) {
        SQLite::Database other(mainDb, SQLite::OPEN_READWRITE);
        try {
            other.exec("BEGIN IMMEDIATE");
            other.exec("ROLLBACK");
        } catch (const SQLite::Exception&) {
            ++lockedGets;
        }
    });

    // A full import while the share is down.
    rest.seed("attach", {server("FULL", 1, "full.pdf")});
    share.failWith(500, "busy");
    import(1, false);
    EXPECT_TRUE(byId("FULL")->isToDownload);
    share.failWith(0, "");
    share.putFile(sharePath("full.pdf"), "full bytes");
    serveBody({});
    import(0, true);
    EXPECT_EQ(attached("full.pdf"), "full bytes");
    EXPECT_FALSE(byId("FULL")->isToDownload);

    // A changed record whose file is not on the share yet.
    serveBody({server("LATE", 2, "late.pdf")});
    import(0, true);
    EXPECT_TRUE(byId("LATE")->isToDownload);
    EXPECT_FALSE(attached("late.pdf"));
    share.putFile(sharePath("late.pdf"), "late bytes");
    serveBody({});
    import(0, true);
    EXPECT_EQ(attached("late.pdf"), "late bytes");
    EXPECT_FALSE(byId("LATE")->isToDownload);

    EXPECT_EQ(shareGets(), 4);
    EXPECT_EQ(lockedGets.load(), 0) << "a download waited inside the import's transaction";
}

// A path from the server is used only when it is plain and stays in the attachment folder;
// the record is stored either way, its file is never fetched and the refusal is logged.
TEST_F(AttachmentDAOTest, PathsThatLeaveTheAttachmentFolderAreRefused) {
    struct Case {
        const char* path;
        bool plain;
    };
    const std::vector<Case> cases = {
        {"../outside.pdf", false},  {"dir/../../outside.pdf", false}, {"/etc/passwd", false},
        {"\\\\host\\share\\x.pdf", false}, {"C:/x.pdf", false},        {"a//b.pdf", false},
        {"./a.pdf", false},         {"a\x01.pdf", false},             {"a.pdf:stream", false},
        {"dir\\..\\..\\x.pdf", false},
        {"docs/2026/plain.pdf", true},
    };
    share.putFile(sharePath("docs/2026/plain.pdf"), "plain bytes");
    std::vector<ServerJson> records;
    for (size_t i = 0; i < cases.size(); ++i)
        records.push_back(server("P" + std::to_string(i), static_cast<int64_t>(i) + 1, cases[i].path));
    serveBody(records);

    const Synchronization run = import(0, true);
    EXPECT_EQ(run.tables.at(0).errorMessage, "");
    const std::string log = logText();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        const std::optional<Attachment> a = byId("P" + std::to_string(i));
        ASSERT_TRUE(a) << "the record is kept";
        EXPECT_FALSE(a->isToDownload);
        std::string shown = cases[i].path;
        for (char& ch : shown)
            if (static_cast<unsigned char>(ch) < 0x20) ch = '?';
        EXPECT_EQ(log.find("path '" + shown + "' refused") != std::string::npos, !cases[i].plain);
    }
    EXPECT_EQ(attached("docs/2026/plain.pdf"), "plain bytes");
    EXPECT_EQ(shareGets(), 1) << "only the plain path reached the share";
    EXPECT_EQ(AttachmentLDAO::transferCounts().failures, 0) << "refusals do not stop the other downloads";
}

// An attachment goes to the server only with its file on the share: one whose upload fails
// keeps its marks and is not sent, the others are posted and answered.
TEST_F(AttachmentDAOTest, ARecordWhoseUploadFailedIsNotPosted) {
    writeAttached("up.pdf", "to upload");
    std::vector<Attachment> marked = {stored("UP", 0, "up.pdf", true), stored("NOFILE", 0, "nofile.pdf", true),
                                      stored("PLAIN", 0, "plain.pdf")};
    marked[2].isToSynchronize = true;
    ASSERT_EQ(AttachmentLDAO::justSaveSync(marked[2]), "");
    Synchronization run;
    run.type = 1;
    ASSERT_EQ(SynchronizationLDAO::startSync(run), "");

    const auto answered = AttachmentDAO::postList(apiParam, false, marked, run);
    ASSERT_TRUE(answered.has_value()) << logText();
    EXPECT_EQ(answered->size(), 2u);
    EXPECT_EQ(share.file(sharePath("up.pdf")), "to upload");
    const Attachment up = *byId("UP");
    EXPECT_FALSE(up.isToUpload);
    EXPECT_FALSE(up.isToSynchronize);
    EXPECT_GT(up.externalIntId, 0);
    const Attachment missing = *byId("NOFILE");
    EXPECT_TRUE(missing.isToUpload);
    EXPECT_TRUE(missing.isToSynchronize) << "tried again at the next export";
    EXPECT_EQ(missing.externalIntId, 0);
    std::vector<std::string> held;
    for (const auto& s : rest.tables().all("attach")) held.push_back(s.data["attachid"].get<std::string>());
    EXPECT_EQ(held, (std::vector<std::string>{"UP", "PLAIN"}));

    // All uploads failing: nothing is sent, nothing is lost.
    share.failWith(500, "busy");
    writeAttached("later.pdf", "later");
    std::vector<Attachment> again = {stored("LATER", 0, "later.pdf", true)};
    const auto none = AttachmentDAO::postList(apiParam, false, again, run);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    EXPECT_TRUE(byId("LATER")->isToSynchronize);
    EXPECT_TRUE(byId("LATER")->isToUpload);
    EXPECT_EQ(rest.tables().all("attach").size(), 2u);
}

}  // namespace
}  // namespace neska

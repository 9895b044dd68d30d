/*
 * Imports documents, rows and payments from a stub server into the local store and checks the
 * stored records, the log and the import bookmark. The cases that import changes build local
 * records first, read the server's current version, then seed or remove server records, so that
 * the import gets just what came after that version. Local and server builders derive the same
 * keys and uuids from the same inputs, which is what lets a server record meet its local match.
 * Rows and payments are linked through their document's journal and number, so their documents
 * have to be stored before the import runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "model/dictionary/tables/dic_doc.h"
#include "store/dao/base_dao.h"
#include "store/dao/doc_dao.h"
#include "store/dao/doc_payment_dao.h"
#include "store/dao/doc_row_dao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"
#include "support/must.h"
#include "support/rest_import_test.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using ServerJson = test::RestServer::Json;

// Fixture with builders in pairs: the local ones save a record here, the server ones only return
// JSON that a test still has to seed. Fields are given different values on the two sides where a
// test must tell whose data won.
class DocImportTest : public test::RestImportTest {
protected:
    // The base set-up runs first because the tables are registered on the server it prepares. The
    // document cache is emptied so that look-ups by journal and number start without documents
    // from an earlier test.
    void SetUp() override {
        RestImportTest::SetUp();
        for (const char* code : {"dochead", "docdet", "docpay"}) rest.addTable(code);
        DocLDAO::clearCache();
    }

    // A document stored here as it is, with that journal and number.
    static Doc localDoc(const std::string& jnl, int64_t number, int64_t sqlid = 0, bool deleted = false) {
        // The key is built from journal and number, so ("ORD", 1) gives "doc-ORD-1" and uuid
        // "uuid-doc-ORD-1", the same values serverDoc produces. A sqlid left at 0 stands for a
        // document that has no server id yet.
        Doc d;
        d.docId = "doc-" + jnl + "-" + std::to_string(number);
        d.journalId = jnl;
        d.journalType = "CO";
        d.number = number;
        d.date = DateTime::local(2025, 6, 7, 9, 30);
        d.externalIntId = sqlid;
        d.deleted = deleted;
        d.thirdPartyId = "TP";
        d.sysUId = "uuid-" + d.docId;
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns one. A failed save is therefore reported, but the test goes on.
        EXPECT_EQ(DocLDAO::justSaveSync(d), "");
        return d;
    }
    // The document must be saved before it is passed in: its id becomes the row's link, and its
    // journal, number, date and type are copied.
    static DocRow localRow(const std::string& key, const Doc& doc, int64_t sqlid) {
        DocRow r;
        r.docRowId = key;
        r.doc_id = doc.id;
        r.journalId = doc.journalId;
        r.number = doc.number;
        r.date = doc.date;
        r.journalType = doc.journalType;
        r.externalIntId = sqlid;
        r.sysUId = "uuid-" + key;
        EXPECT_EQ(DocRowLDAO::justSaveSync(r), "");
        return r;
    }
    // The amount is 5 here and 7.5 in serverPayment, so a test can see that the server's data
    // replaced the local ones.
    static DocPayment localPayment(const std::string& key, const Doc& doc, int64_t sqlid) {
        DocPayment p;
        p.docPaymentId = key;
        p.doc_id = doc.id;
        p.journalId = doc.journalId;
        p.number = doc.number;
        p.amount = 5;
        p.externalIntId = sqlid;
        p.sysUId = "uuid-" + key;
        EXPECT_EQ(DocPaymentLDAO::justSaveSync(p), "");
        return p;
    }
    // No date is sent, so a document inserted from this JSON shows how the import fills a missing
    // one.
    static ServerJson serverDoc(const std::string& jnl, int64_t number, int64_t sqlid) {
        const std::string id = "doc-" + jnl + "-" + std::to_string(number);
        return {{"sqlid", sqlid}, {"docheadid", id}, {"jnl", jnl}, {"number", number}, {"type", "CO"},
                {"thirdid", "TP"}, {"uuid", "uuid-" + id}};
    }
    // Neither date nor journal type is sent; when a new row has them after the import, they came
    // from its linked document. The name "server " plus key marks data that came from the server.
    static ServerJson serverRow(const std::string& key, const std::string& jnl, int64_t number, int64_t sqlid) {
        return {{"sqlid", sqlid}, {"docdetid", key}, {"jnl", jnl}, {"number", number}, {"artname", "server " + key},
                {"qty", 2}, {"uuid", "uuid-" + key}};
    }
    // With the defaults the payment names no second document, so only its own journal and number
    // can link it.
    static ServerJson serverPayment(const std::string& key, const std::string& jnl, int64_t number, int64_t sqlid,
                                    const std::string& oper = "", const std::string& jnl2 = "", int64_t number2 = 0) {
        return {{"sqlid", sqlid},      {"docpayid", key}, {"jnl", jnl},       {"number", number}, {"oper", oper},
                {"jnl2", jnl2},        {"number2", number2}, {"amount", 7.5}, {"uuid", "uuid-" + key}};
    }

    // The changes of the table since version, imported record by record; "" or what it threw.
    std::string importChanged(const std::function<std::optional<DateTime>(ImportArgs&)>& import, int64_t version) {
        // The arguments are given the address of this object, so it has to live until the import
        // has returned.
        LastModification last(version, std::nullopt);
        ImportArgs a = importArgs(0, &last);
        try {
            import(a);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    // A missing key is recorded as a failure and a default row is returned, so the caller's checks
    // fail in turn instead of reading an empty optional.
    static DocRow rowOf(const std::string& key) {
        auto found = test::must(DocRowLDAO::getByDocRowIdSync(key));
        EXPECT_TRUE(found) << key;
        return found.value_or(DocRow{});
    }
    static DocPayment paymentOf(const std::string& key) {
        auto found = test::must(DocPaymentLDAO::getByDocPaymentIdSync(key));
        EXPECT_TRUE(found) << key;
        return found.value_or(DocPayment{});
    }

    // The log lines that begin, after their marks, with the prefix and end with " is deleted".
    size_t warningsOf(const std::string& prefix) const {
        // Walks the log line by line. The prefix may stand anywhere in a line, since marks come
        // before it, so "Document " also counts lines that say "Document payment ". Lines naming
        // getLocalObject are left out.
        size_t n = 0;
        size_t start = 0;
        const std::string log = logText();
        while (start < log.size()) {
            size_t end = log.find('\n', start);
            // A last line without a newline runs to the end of the text; start then becomes size +
            // 1 and the loop ends.
            if (end == std::string::npos) end = log.size();
            const std::string line = log.substr(start, end - start);
            const size_t at = line.find(prefix);
            // " is deleted" has 11 characters. The length is tested before the compare because
            // size() - 11 would wrap around for a shorter line.
            if (at != std::string::npos && line.size() >= 11 && line.compare(line.size() - 11, 11, " is deleted") == 0 &&
                line.find("getLocalObject") == std::string::npos)
                ++n;
            start = end + 1;
        }
        return n;
    }
};

// Record by record: an update by key takes the local id, a deletion keeps the local data, a new
// document is prepared (missing dates filled) before it is stored.
TEST_F(DocImportTest, DocumentsInsertUpdateDelete) {
    const Doc a = localDoc("ORD", 1);
    const Doc b = localDoc("ORD", 2, 11);
    // Seeded before the version is read, so the later removal of sqlid 11 is the only change the
    // import sees for this document.
    rest.seed("dochead", {serverDoc("ORD", 2, 11)});
    const int64_t version = rest.tables().currentVersion();
    // Local document 1 has server id 0, so it can only be matched by its key; the import then has
    // to give it id 10.
    ServerJson changed = serverDoc("ORD", 1, 10);
    changed["date"] = "2025-06-08T00:00:00.000Z";
    changed["comment"] = "from server";
    rest.seed("dochead", {changed, serverDoc("ORD", 3, 12)});
    ASSERT_TRUE(rest.tables().remove("dochead", 11));

    ASSERT_EQ(importChanged(&DocDAO::importInStore, version), "");

    const Doc updated = test::must(DocLDAO::getSync(a.id)).value_or(Doc{});
    EXPECT_EQ(updated.externalIntId, 10);
    EXPECT_EQ(updated.docId, a.docId);
    // Two local documents plus the new ORD 3 make three: the update adds no second copy and the
    // deletion only marks its record.
    EXPECT_EQ(test::must(DocLDAO::countAll()), 3);

    const Doc deleted = test::must(DocLDAO::getSync(b.id)).value_or(Doc{});
    EXPECT_TRUE(deleted.deleted);
    EXPECT_EQ(deleted.docId, b.docId) << "a deletion changes nothing else";
    EXPECT_EQ(deleted.date, b.date);
    EXPECT_EQ(warningsOf("Document "), 1u) << logText();

    const auto inserted = test::must(DocLDAO::getByJournalIdNumberSync("ORD", 3));
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->externalIntId, 12);
    ASSERT_TRUE(inserted->date) << "a missing date becomes the creation date";
    EXPECT_EQ(inserted->date, inserted->sysCreationDateTime);
    EXPECT_EQ(inserted->updateType, 0);
    EXPECT_TRUE(settingOf("last_mod_date_dochead").isDateTime());
}

// A full import stores each page in one write, each document prepared first.
TEST_F(DocImportTest, FullImportPreparesEveryDocument) {
    rest.seed("dochead", {serverDoc("ORD", 1, 1), serverDoc("ORD", 2, 2)});
    // This setting asks for the initial import of the table. The import has to switch it off
    // itself, as the last check of the test shows.
    ASSERT_EQ(FolderHooks::saveSettingIsolate("is_initial_import_dochead", DynValue(true)), "");
    LastModification last(0, std::nullopt);
    ImportArgs a = importArgs(2, &last);
    DocDAO::importInStore(a);
    for (int64_t n : {1, 2}) {
        const auto doc = test::must(DocLDAO::getByJournalIdNumberSync("ORD", n));
        ASSERT_TRUE(doc) << n;
        EXPECT_TRUE(doc->date) << n;
        EXPECT_EQ(doc->date, doc->sysCreationDateTime) << n;
    }
    // One log line for two records shows a single write for the page, not one for each document.
    EXPECT_EQ(countOf(logText(), "DocLDAO.justSaveAllSync: 2 records"), 1u);
    // The default passed is true, so reading false proves that the import stored the value.
    EXPECT_FALSE(test::must(FolderHooks::readSettingIsolate("is_initial_import_dochead", DynValue(true))).asBool());
}

// Each row is linked to the local document of its journal and number; one whose document is
// missing is stored unlinked, unless its local match names that same document (the link stays).
TEST_F(DocImportTest, RowsAreLinkedByJournalAndNumber) {
    const Doc here = localDoc("ORD", 1, 1);
    const Doc gone = localDoc("ORD", 2, 2, true);  // deleted here: no longer found by number
    // Both rows start out linked to the same deleted document. The server then names ORD 2 for
    // KEEP, which is that document, and ORD 98 for MOVED, which is not, so only KEEP may hold on
    // to its link.
    localRow("KEEP", gone, 30);
    localRow("MOVED", gone, 31);
    const int64_t version = rest.tables().currentVersion();
    rest.seed("docdet", {serverRow("LINKED", "ORD", 1, 20), serverRow("ORPHAN", "ORD", 99, 21),
                         serverRow("KEEP", "ORD", 2, 30), serverRow("MOVED", "ORD", 98, 31)});

    ASSERT_EQ(importChanged(&DocRowDAO::importInStore, version), "");

    struct Case {
        const char* key;
        int64_t docId;
        std::string journalType;
    };
    // LINKED finds ORD 1 and takes its id and type. ORPHAN asks for ORD 99 and finds nothing, so
    // it has id 0 and no type. KEEP cannot find ORD 2 by number but keeps the old link. MOVED
    // loses link and type, although its local record had both.
    const std::vector<Case> cases = {
        {"LINKED", here.id, "CO"},
        {"ORPHAN", 0, ""},
        {"KEEP", gone.id, "CO"},
        {"MOVED", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const DocRow row = rowOf(c.key);
        EXPECT_EQ(row.doc_id, c.docId);
        EXPECT_EQ(row.journalType, c.journalType);
        EXPECT_EQ(row.name, std::string("server ") + c.key) << "the server's data are stored";
    }
    // The server row carried no date, so this one was copied from the document.
    EXPECT_EQ(rowOf("LINKED").date, here.date);
    const std::string log = logText();
    EXPECT_NE(log.find("doc ORD-99 not found.\nThe row was saved without header."), std::string::npos) << log;
    EXPECT_NE(log.find("keeps its link to the local document id " + std::to_string(gone.id)), std::string::npos);

    // Its document arriving later does not relink the row by itself.
    const int64_t docs = rest.tables().currentVersion();
    // ORD 99 is the document ORPHAN was waiting for. It is now found by number, yet the row still
    // has link 0.
    rest.seed("dochead", {serverDoc("ORD", 99, 5)});
    ASSERT_EQ(importChanged(&DocDAO::importInStore, docs), "");
    ASSERT_TRUE(test::must(DocLDAO::getByJournalIdNumberSync("ORD", 99)));
    EXPECT_EQ(rowOf("ORPHAN").doc_id, 0);
}

// The batch tick is the device's own: the server's copy never carries it, so an import of the
// document, changed or whole, keeps the tick it has here.
TEST_F(DocImportTest, AnImportedDocumentKeepsItsLocalTick) {
    const Doc ticked = localDoc("ORD", 1, 1);
    const Doc plain = localDoc("ORD", 2, 2);
    ASSERT_EQ(DocLDAO::setSelectedSync(ticked.id, true), "");
    struct Case {
        const char* name;
        bool full;
    };
    // Both passes run on the same two documents, and the note includes the name of the pass, so
    // text left by the first pass cannot satisfy the second. The unticked document shows that the
    // import does not tick everything.
    for (const Case& c : {Case{"changed documents", false}, Case{"a full import over the folder's documents", true}}) {
        SCOPED_TRACE(c.name);
        const int64_t version = rest.tables().currentVersion();
        ServerJson one = serverDoc("ORD", 1, 1);
        ServerJson two = serverDoc("ORD", 2, 2);
        one["note"] = two["note"] = std::string("from server, ") + c.name;
        rest.seed("dochead", {one, two});
        // The full pass starts from version 0, so documents already stored here arrive again and
        // go through the page write instead of the single one.
        if (c.full) {
            LastModification last(0, std::nullopt);
            ImportArgs a = importArgs(2, &last);
            DocDAO::importInStore(a);
        } else {
            ASSERT_EQ(importChanged(&DocDAO::importInStore, version), "");
        }
        const Doc first = test::must(DocLDAO::getSync(ticked.id)).value_or(Doc{});
        const Doc second = test::must(DocLDAO::getSync(plain.id)).value_or(Doc{});
        EXPECT_EQ(first.comment.value_or(""), std::string("from server, ") + c.name) << "the server's data are stored";
        EXPECT_TRUE(first.isSelected);
        EXPECT_FALSE(second.isSelected);
    }
}

// A document look-up that cannot run fails the table's import: no row is stored unlinked and
// the bookmark stays; the next import links it.
TEST_F(DocImportTest, FailedDocumentLookUpFailsTheRowImport) {
    const Doc doc = localDoc("ORD", 4, 4);
    const int64_t version = rest.tables().currentVersion();
    rest.seed("docdet", {serverRow("R4", "ORD", 4, 40)});
    // Only reads of the document table fail; the row table still works, so a row stored without
    // its link would be noticed below.
    StoreFaults::failReads(DicDoc().name, "no such table: Doc");
    const std::string thrown = importChanged(&DocRowDAO::importInStore, version);
    // Lifted before the second import, which has to find the document.
    StoreFaults::clear();
    EXPECT_EQ(thrown.find("[rethrow]"), std::string::npos) << thrown;
    EXPECT_FALSE(test::must(DocRowLDAO::getByDocRowIdSync("R4")));
    // With no bookmark stored, the next import begins at the same place and gets row R4 again.
    EXPECT_TRUE(settingOf("last_mod_date_docdet").isNull());
    ASSERT_EQ(run.tables.size(), 1u);
    EXPECT_NE(run.tables[0].errorMessage, "");

    ASSERT_EQ(importChanged(&DocRowDAO::importInStore, version), "");
    EXPECT_EQ(rowOf("R4").doc_id, doc.id);
}

// A deposit links to its second document when it names one, else by journal and number; a
// payment whose document is missing is stored unlinked unless its local match names it.
TEST_F(DocImportTest, PaymentsAreLinkedToTheirDocument) {
    const Doc order = localDoc("ORD", 1, 1);
    const Doc deposit = localDoc("DEP", 5, 2);
    const Doc gone = localDoc("ORD", 6, 3, true);
    localPayment("KEEP", gone, 60);
    const int64_t version = rest.tables().currentVersion();
    ServerJson keep = serverPayment("KEEP", "ORD", 6, 60);
    // DEPOSIT belongs to ORD 1 but names DEP 5 as its second document, and that one wins. NO2
    // names journal DEP with number 0, which counts as no second document, so it falls back to ORD
    // 1. PLAIN uses ORD 1 directly, ORPHAN finds no ORD 77, and KEEP names the deleted ORD 6 it is
    // already linked to.
    rest.seed("docpay", {serverPayment("DEPOSIT", "ORD", 1, 50, "AC", "DEP", 5),
                         serverPayment("NO2", "ORD", 1, 51, "AC", "DEP", 0),
                         serverPayment("PLAIN", "ORD", 1, 52), serverPayment("ORPHAN", "ORD", 77, 53), keep});

    ASSERT_EQ(importChanged(&DocPaymentDAO::importInStore, version), "");

    struct Case {
        const char* key;
        int64_t docId;
    };
    for (const Case& c : std::vector<Case>{{"DEPOSIT", deposit.id}, {"NO2", order.id}, {"PLAIN", order.id},
                                           {"ORPHAN", 0}, {"KEEP", gone.id}}) {
        SCOPED_TRACE(c.key);
        const DocPayment p = paymentOf(c.key);
        EXPECT_EQ(p.doc_id, c.docId);
        // KEEP was stored here with 5, so 7.5 shows that keeping the link does not keep the old
        // data.
        EXPECT_EQ(p.amount, 7.5);
    }
    EXPECT_NE(logText().find("doc ORD-77 not found.\nThe payment was saved unlinked to a doc."), std::string::npos);

    // A deleted payment is marked deleted here with its local data.
    const int64_t before = rest.tables().currentVersion();
    // Server id 52 is PLAIN. The version was read just before, so this removal is the only change
    // imported.
    ASSERT_TRUE(rest.tables().remove("docpay", 52));
    ASSERT_EQ(importChanged(&DocPaymentDAO::importInStore, before), "");
    // The filtered list also returns records marked deleted, which lets the test look at the mark
    // and at the link that stays.
    const auto all = test::must(DocPaymentLDAO::getListFilter(0, {{"docPaymentId", std::string("PLAIN")}}));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(all[0].deleted);
    EXPECT_EQ(all[0].doc_id, order.id);
    EXPECT_EQ(warningsOf("Document payment "), 1u) << logText();
}

}  // namespace
}  // namespace neska

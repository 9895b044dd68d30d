/*
 * Posts documents with their rows and payments to a stub server and checks how the answer is
 * written back to the local store. A test makes marked documents with make(), turns them into
 * request bodies, posts them, and then reads the records again, because the objects it holds still
 * show the state before the post. Three kinds of failure are kept apart: an error of one document,
 * an error of the whole table entry in the run, and a setting that says a post may have reached
 * the server without being confirmed. While that setting is on, the next list post first asks the
 * server what it holds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "logic/services/isolate_tools.h"
#include "model/om_api/base_convert.h"
#include "store/dao/doc_rows_payments_dao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"
#include "support/doc_fixture.h"
#include "support/must.h"
#include "support/rest_docrowpay.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using test::must;
using ServerJson = test::RestServer::Json;
using Failure = test::RestServer::Failure;

// Fixture that holds one synchronization run and the stub's routes. The run gathers table entries
// from each post of a test, and the tests read the table's error from there.
class DocRowsPaymentsDaoTest : public test::RestFolderTest {
protected:
    // The journal must exist before documents are made in it, and the run is started before it is
    // handed to a post.
    void SetUp() override {
        RestFolderTest::SetUp();
        routes = test::installDocRowPay(rest);
        test::storeJournal("VF", "CI");
        run.type = 1;
        ASSERT_EQ(SynchronizationLDAO::startSync(run), "");
    }

    // Copies of the records as they were before the post. They serve to find the stored records
    // and to compare with them, not to see results.
    struct Made {
        Doc doc;
        std::vector<DocRow> rows;
        std::vector<DocPayment> payments;
    };
    // A document marked for export, with its rows (marked changed) and payments stored here.
    static Made make(int rows, int payments, int64_t updateType = 0, int64_t number = 0) {
        // By default the rows and payments travel and the document has no number yet. A non-zero
        // number is also given to the rows and payments, so a test can see whether a refused
        // answer changed any of them.
        Made m;
        m.doc = test::storeDoc("VF", "CI", "", "", "X");
        m.doc.number = number;
        m.doc.isToSynchronize = true;
        m.doc.updateType = updateType;
        EXPECT_EQ(DocLDAO::justSaveSync(m.doc), "");
        for (int j = 0; j < rows; ++j) {
            // The head is saved before this point, since rows are created from it and payments
            // take its id.
            DocRow r = must(DocRowLDAO::newWithDoc(m.doc));
            r.itemId = "IT" + std::to_string(j);
            r.qty = 1;
            r.number = number;
            // 1 marks the row as changed. A row that was sent and accepted comes back with 0, so
            // the value tells afterwards whether the answer reached it.
            r.updateType = 1;
            EXPECT_EQ(DocRowLDAO::justSaveSync(r), "");
            m.rows.push_back(r);
        }
        for (int j = 0; j < payments; ++j) {
            DocPayment p = must(DocPaymentLDAO::create());
            p.doc_id = m.doc.id;
            p.journalId = "VF";
            p.number = number;
            p.amount = 10.0 + j;
            p.comment = "local";
            EXPECT_EQ(DocPaymentLDAO::justSaveSync(p), "");
            m.payments.push_back(p);
        }
        return m;
    }
    // The heads are read from the store again, so the bodies carry what is saved now and not what
    // the test's copies say.
    static std::vector<DocRowsPayments> bodies(const std::vector<Made>& made) {
        std::vector<Doc> docs;
        for (const Made& m : made) docs.push_back(must(DocLDAO::getSync(m.doc.id)).value());
        return must(DocRowsPaymentsDAO::withChildren(docs));
    }
    // An empty optional means that the post as a whole failed. A problem of one document leaves
    // the result filled and is found in that document's synchronizeError.
    std::optional<std::vector<DocRowsPayments>> post(std::vector<DocRowsPayments> list) {
        return DocRowsPaymentsDAO::postList(SessionService::apiParam(), false, false, std::move(list), run);
    }
    static Doc doc(const Made& m) { return must(DocLDAO::getSync(m.doc.id)).value(); }
    static DocRow row(const DocRow& r) { return must(DocRowLDAO::getSync(r.id)).value(); }
    // Looked up by its key and not by its local id, so a test can still check that the local id
    // has stayed the same.
    static DocPayment payment(const DocPayment& p) {
        return must(DocPaymentLDAO::getByDocPaymentIdSync(p.docPaymentId)).value();
    }
    // Returns null when no post has opened an entry for the table. The pointer leads into the
    // run's vector, which may move when it grows, so the tests ask for it again after each post.
    const SyncTable* entry() const {
        for (const auto& t : run.tables)
            if (t.tableName == "docrowpay") return &t;
        return nullptr;
    }
    int64_t posts() const { return rest.requestsTo("POST", "docrowpay/list"); }
    std::vector<ServerJson> held(const std::string& table) {
        std::vector<ServerJson> out;
        for (const auto& s : rest.tables().live(table)) out.push_back(s.data);
        return out;
    }
    // The cache is cleared first so that the value comes from the stored setting. A setting that
    // was never written counts as false.
    static bool unconfirmed() {
        CacheService::clear();
        return FolderHooks::readSettingIsolate("post_unconfirmed_docrowpay", DynValue(false)).value().asBool();
    }
    // Puts the setting back by hand between the cases of a loop and then clears the cache, so that
    // the next reader sees the new value.
    static void confirm() {
        ASSERT_EQ(FolderHooks::saveSettingIsolate("post_unconfirmed_docrowpay", DynValue(false)), "");
        CacheService::clear();
    }

    std::shared_ptr<test::DocRowPayRoutes> routes;
    Synchronization run;
};

// An empty list is a success with an empty result: no request goes out and the run gets no table
// entry.
TEST_F(DocRowsPaymentsDaoTest, EmptyListSendsNothing) {
    auto result = post({});
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->empty());
    EXPECT_EQ(posts(), 0);
    EXPECT_EQ(entry(), nullptr);
}

// What travels follows updateType; what did not travel is not touched by the answer.
TEST_F(DocRowsPaymentsDaoTest, UpdateTypeSelectsRowsAndPaymentsAndTheAnswerIsWrittenBack) {
    struct Case {
        int64_t updateType;
        bool rows;
        bool payments;
    };
    // 0 sends rows and payments, 1 only rows, 2 only payments, and 3 and 7 only the head. Each
    // case makes its own document with two rows and one payment.
    const std::vector<Case> cases = {{0, true, true}, {1, true, false}, {2, false, true}, {3, false, false},
                                     {7, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("updateType " + std::to_string(c.updateType));
        Made m = make(2, 1, c.updateType);
        auto result = post(bodies({m}));
        ASSERT_TRUE(result.has_value());
        ASSERT_EQ(result->size(), 1u);
        EXPECT_EQ(result->front().doc.synchronizeError, "");

        // Copied rather than referenced, as later requests may make the recorded list grow.
        const auto sent = rest.recorded().back();
        EXPECT_EQ(sent.query, "transaction=false&safe=false");
        const ServerJson body = ServerJson::parse(sent.body);
        ASSERT_EQ(body.size(), 1u);
        EXPECT_EQ(body[0].begin().key(), "doc");
        EXPECT_EQ(body[0]["docrows"].size(), c.rows ? 2u : 0u);
        EXPECT_EQ(body[0]["docpayments"].size(), c.payments ? 1u : 0u);

        const Doc now = doc(m);
        EXPECT_GT(now.externalIntId, 0);
        EXPECT_GT(now.number, 0);
        EXPECT_EQ(now.number, result->front().doc.number);
        EXPECT_FALSE(now.isToSynchronize);
        EXPECT_EQ(now.updateType, 0);
        EXPECT_EQ(now.synchronizeError, "");
        for (const DocRow& r : m.rows) {
            const DocRow stored = row(r);
            // Compared as two booleans, so the check works both ways: a row that was sent must
            // have a server id and one that stayed here must not. With updateType 2, for example,
            // both rows keep id 0, number 0 and their changed mark.
            EXPECT_EQ(stored.externalIntId > 0, c.rows);
            EXPECT_EQ(stored.number, c.rows ? now.number : 0);
            EXPECT_EQ(stored.updateType, c.rows ? 0 : 1);
        }
        const DocPayment p = payment(m.payments[0]);
        EXPECT_EQ(p.externalIntId > 0, c.payments);
        EXPECT_EQ(p.doc_id, m.doc.id);
        // The write-back has to update the existing payment; a different local id would mean that
        // it was stored anew.
        EXPECT_EQ(p.id, m.payments[0].id);
        EXPECT_EQ(p.number, c.payments ? now.number : 0);
        ASSERT_NE(entry(), nullptr);
        EXPECT_EQ(entry()->errorMessage, "");
        EXPECT_FALSE(unconfirmed());
    }
    // Each document took the next number of its journal.
    std::vector<int64_t> numbers;
    // Five cases with one document each use up numbers 1 to 5, so no post took more than one
    // number.
    for (const ServerJson& d : held("dochead")) numbers.push_back(d["number"].get<int64_t>());
    EXPECT_EQ(numbers, (std::vector<int64_t>{1, 2, 3, 4, 5}));
}

// A wrong answer for one document leaves that document exactly as it was, marked with the
// error; the documents around it are written back.
TEST_F(DocRowsPaymentsDaoTest, AWrongAnswerIsAnErrorOfThatDocumentOnly) {
    struct Case {
        const char* name;
        std::function<void(ServerJson& element)> tamper;
        std::string error;  // a part of the document's error; empty: taken normally
    };
    // Each change is made to the middle document's element, which has two rows and one payment.
    // Removing row 1 leaves "1 rows for 2 sent", and repeating the payment gives "2 payments for 1
    // sent". An error mark with no text after it is not an error, so that document is taken
    // normally.
    const std::vector<Case> cases = {
        {"server error", [](ServerJson& e) { e["doc"]["s_moduid"] = "@error:journal closed"; }, "journal closed"},
        {"empty server error", [](ServerJson& e) { e["doc"]["s_moduid"] = "@error:"; }, ""},
        {"other uuid", [](ServerJson& e) { e["doc"]["uuid"] = "uid-someone-else"; }, "input doc 1 ("},
        {"sqlid 0", [](ServerJson& e) { e["doc"]["sqlid"] = 0; }, "(sqlid = 0)"},
        {"number 0", [](ServerJson& e) { e["doc"]["number"] = 0; }, "without a number"},
        {"no number", [](ServerJson& e) { e["doc"].erase("number"); }, "without a number"},
        {"row id at row 1", [](ServerJson& e) { e["docrows"][1]["docdetid"] = "ZZ"; }, "*** rows[1].rowId"},
        {"row not stored", [](ServerJson& e) { e["docrows"][0]["sqlid"] = 0; }, "docRows[0] not stored"},
        {"payment id", [](ServerJson& e) { e["docpayments"][0]["docpayid"] = "ZZ"; }, "paymentsIn[0].docPaymentId"},
        {"fewer rows", [](ServerJson& e) { e["docrows"].erase(1); }, "1 rows for 2 sent"},
        {"more payments", [](ServerJson& e) { e["docpayments"].push_back(e["docpayments"][0]); },
         "2 payments for 1 sent"},
        {"unreadable", [](ServerJson& e) { e["docrows"] = "none"; }, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left the setting on. The next post would then ask the server
        // first, and the check for an unconfirmed post below would pass without proving anything.
        confirm();
        // Number 41 on the middle document differs both from 0 and from the small numbers the stub
        // hands out, so any number taken from the answer would show.
        std::vector<Made> made = {make(1, 0), make(2, 1, 0, 41), make(0, 1)};
        // The case is captured by reference, which holds because the change is withdrawn right
        // after the post, within the same pass of the loop.
        routes->setTamper([&c](ServerJson& reply) { c.tamper(reply[1]); });
        auto result = post(bodies(made));
        routes->setTamper(nullptr);
        ASSERT_TRUE(result.has_value());
        ASSERT_EQ(result->size(), 3u);
        // The neighbours on both sides are checked, since a document refused in the middle must
        // not shift or stop the ones after it.
        for (size_t i : {0u, 2u}) {
            EXPECT_EQ((*result)[i].doc.synchronizeError, "");
            EXPECT_FALSE(doc(made[i]).isToSynchronize);
            EXPECT_GT(doc(made[i]).externalIntId, 0);
        }
        const Doc now = doc(made[1]);
        if (c.error.empty()) {
            EXPECT_FALSE(now.isToSynchronize);
            EXPECT_GT(now.externalIntId, 0);
            continue;
        }
        EXPECT_NE(now.synchronizeError.find(c.error), std::string::npos) << now.synchronizeError;
        // The caller gets the same error text that is stored with the document.
        EXPECT_EQ((*result)[1].doc.synchronizeError, now.synchronizeError);
        EXPECT_TRUE(now.isToSynchronize);
        // Nothing of the answer is taken: ids, numbers and the rows' and payments' state stay.
        EXPECT_EQ(now.externalIntId, 0);
        EXPECT_EQ(now.number, 41);
        EXPECT_EQ(now.updateType, 0);
        for (const DocRow& r : made[1].rows) {
            EXPECT_EQ(row(r).externalIntId, 0);
            EXPECT_EQ(row(r).number, 41);
            EXPECT_EQ(row(r).updateType, 1);
        }
        EXPECT_EQ(payment(made[1].payments[0]).externalIntId, 0);
        EXPECT_EQ(payment(made[1].payments[0]).comment, "local");
        // The server may have stored the refused document, so the post still counts as unconfirmed
        // although its neighbours went through.
        EXPECT_TRUE(unconfirmed());
        // The table's own error stays empty, because the fault belongs to one document.
        EXPECT_EQ(entry()->errorMessage, "");
    }
}

TEST_F(DocRowsPaymentsDaoTest, RepliesWithFewerOrMoreElements) {
    struct Case {
        const char* name;
        std::function<void(ServerJson& reply)> tamper;
        bool lastAnswered;
        std::string tableError;
    };
    // Three documents are sent. Erasing element 2 leaves the last one without an answer, which is
    // an error of that document. A fourth element matches no sent document: all three are taken
    // and the surplus is reported on the table.
    const std::vector<Case> cases = {
        {"fewer", [](ServerJson& r) { r.erase(2); }, false, ""},
        {"more", [](ServerJson& r) { r.push_back(r[0]); }, true, "The server answered 4 docs for 3 sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        confirm();
        std::vector<Made> made = {make(1, 0), make(1, 1), make(1, 0)};
        routes->setTamper(c.tamper);
        auto result = post(bodies(made));
        routes->setTamper(nullptr);
        ASSERT_TRUE(result.has_value());
        ASSERT_EQ(result->size(), 3u);
        EXPECT_FALSE(doc(made[0]).isToSynchronize);
        EXPECT_FALSE(doc(made[1]).isToSynchronize);
        const Doc last = doc(made[2]);
        EXPECT_EQ(last.isToSynchronize, !c.lastAnswered);
        EXPECT_EQ(last.externalIntId > 0, c.lastAnswered);
        if (!c.lastAnswered) {
            EXPECT_NE(last.synchronizeError.find("no element"), std::string::npos);
        }
        EXPECT_EQ(entry()->errorMessage, c.tableError);
        // The unanswered document may be on the server: the next post asks first.
        EXPECT_EQ(unconfirmed(), !c.lastAnswered);
    }
}

// The server stores the documents but the answer is lost: the resend finds them by uuid and
// updates them, and no document gets a second number.
TEST_F(DocRowsPaymentsDaoTest, AResendAfterALostAnswerUpdatesWhatTheServerHolds) {
    Made first = make(2, 1);
    Made second = make(1, 0);
    // The server stores both documents and then drops the connection. This happens for one request
    // only, so the resend gets through.
    rest.failRoute("POST", "docrowpay/list", Failure::commitThenDrop().onlyFor(1));
    EXPECT_FALSE(post(bodies({first, second})).has_value());
    ASSERT_NE(entry(), nullptr);
    EXPECT_NE(entry()->errorMessage, "");
    EXPECT_EQ(held("dochead").size(), 2u);
    EXPECT_TRUE(doc(first).isToSynchronize);
    // With no answer there is nothing to write back: the document stays marked and has no server
    // id, while the server already holds it.
    EXPECT_EQ(doc(first).externalIntId, 0);
    EXPECT_TRUE(unconfirmed());

    // The second post starts from the marked documents in the store, not from the test's copies,
    // so the marks must have survived the failure.
    std::vector<Doc> marked = must(DocLDAO::getToSynchronize());
    ASSERT_EQ(marked.size(), 2u);
    const int64_t readsBefore = rest.requestsTo("GET", "dochead");
    auto result = post(must(DocRowsPaymentsDAO::withChildren(marked)));
    ASSERT_TRUE(result.has_value());
    // The server is asked what it holds; the post itself is an ordinary one.
    EXPECT_EQ(rest.requestsTo("GET", "dochead"), readsBefore + 1);
    EXPECT_EQ(rest.recorded().back().query, "transaction=false&safe=false");
    EXPECT_EQ(held("dochead").size(), 2u);
    // Two rows of the first document and one of the second: the resend updated them and added
    // none.
    EXPECT_EQ(held("docdet").size(), 3u);
    EXPECT_EQ(held("docpay").size(), 1u);
    EXPECT_EQ(doc(first).number, 1);
    EXPECT_EQ(doc(second).number, 2);
    EXPECT_FALSE(doc(first).isToSynchronize);
    for (const DocRow& r : first.rows) EXPECT_EQ(row(r).number, 1);
    EXPECT_FALSE(unconfirmed());

    // The next new document takes the next number: none was spent on a duplicate.
    Made third = make(0, 0);
    ASSERT_TRUE(post(bodies({third})).has_value());
    // The first two documents hold 1 and 2. A resend that had inserted them again would have used
    // 3 and 4, and this one would get 5.
    EXPECT_EQ(doc(third).number, 3);
    EXPECT_EQ(rest.recorded().back().query, "transaction=false&safe=false");
}

// A document's write-back is all or nothing: a row that cannot be stored leaves the head
// unexported too, and the table stops.
TEST_F(DocRowsPaymentsDaoTest, ALocalWriteFailureKeepsNothingOfThatDocument) {
    Made m = make(2, 1);
    // The condition lets rows without a server id be saved and refuses those that have one, so the
    // fault hits exactly when the answer is written back. The cast relies on the fault being
    // limited to DocRow records.
    StoreFaults::failPuts("DocRow", "row refused", StoreFaults::Put::update,
                          [](const BaseConvert& r) { return static_cast<const DocRow&>(r).externalIntId > 0; });
    EXPECT_FALSE(post(bodies({m})).has_value());
    StoreFaults::clear();
    EXPECT_NE(entry()->errorMessage.find("row refused"), std::string::npos) << entry()->errorMessage;
    const Doc now = doc(m);
    // The head alone could have been stored, but it keeps its mark, id 0 and number 0 along with
    // its rows, so the document can be sent again as a whole.
    EXPECT_TRUE(now.isToSynchronize);
    EXPECT_EQ(now.externalIntId, 0);
    EXPECT_EQ(now.number, 0);
    for (const DocRow& r : m.rows) EXPECT_EQ(row(r).externalIntId, 0);
    // The server has stored the document even though nothing was kept here, so the next post has
    // to ask first.
    EXPECT_TRUE(unconfirmed());
}

// The caller judges the document insertOne answers: neither a missing id nor a missing number
// is taken onto the local document.
TEST_F(DocRowsPaymentsDaoTest, InsertOneAnswersWhatTheServerGaveAndTheCallerRefusesZeros) {
    struct Case {
        const char* name;
        int64_t sqlid, number;  // in the server's answer
    };
    // Only 77 with 5 is accepted. In the other two cases one of the values is usable, but it must
    // not be taken without the other.
    const std::vector<Case> cases = {
        {"sqlid 0", 0, 5},
        {"number 0", 77, 0},
        {"both", 77, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is captured by value because the server keeps the handler after this pass of
        // the loop has ended.
        rest.addTableRoute("POST", "docrowpay", [c](const httplib::Request&, httplib::Response& res) {
            Doc d;
            d.externalIntId = c.sqlid;
            d.number = c.number;
            res.set_content(d.toJsonText(), "application/json");
        });
        Doc sent;
        sent.docId = "NEW";
        sent.journalId = "VF";
        const Doc answered = DocRowsPaymentsDAO::insertOne(sent);
        EXPECT_EQ(answered.externalIntId, c.sqlid);
        EXPECT_EQ(answered.number, c.number);
        // The answer comes back as a separate document; the one passed in is not changed.
        EXPECT_EQ(sent.externalIntId, 0);

        Doc local = sent;
        const std::string message = DocLDAO::addDocInCloud(local);
        // The message is empty exactly when both id and number are non-zero.
        EXPECT_EQ(message.empty(), c.sqlid != 0 && c.number != 0) << message;
        // With sqlid 0 and number 5, for example, the local number stays 0: a refusal leaves both
        // fields alone.
        EXPECT_EQ(local.number, message.empty() ? 5 : 0);
        EXPECT_EQ(local.externalIntId, message.empty() ? 77 : 0);
    }
}

// A save of the document and of its row made here while the post is on its way (the server
// makes it through a connection of its own before it answers) is kept; the document stays
// marked and the next post sends the save to the records the server holds.
TEST_F(DocRowsPaymentsDaoTest, ASaveMadeWhileThePostIsOnItsWayIsKeptAndSentNext) {
    Made m = make(1, 1);
    // Taken on this thread because the thread that plays the user has to restore the session and
    // the folder for itself before it can open the store.
    const IsolateArgs env = IsolateTools::createArgsFromEnvironment();
    const int64_t docId = m.doc.id;
    const int64_t rowId = m.rows[0].id;
    // The work runs after the server has stored the documents and before it answers, so the save
    // falls between the reading of the bodies and the write-back. The outer function captures by
    // value; the inner one may use references because the thread is joined before it returns.
    rest.failRoute("POST", "docrowpay/list", Failure::commitThenAnswer([env, docId, rowId] {
                       std::thread([&] {
                           ASSERT_EQ(IsolateTools::restoreEnvironmentFromArgs(env), "");
                           Doc d = must(DocLDAO::getSync(docId)).value();
                           d.yourReference = "changed in flight";
                           SessionService::updateTimeStamp(d);
                           EXPECT_EQ(DocLDAO::justSaveSync(d), "");
                           DocRow r = must(DocRowLDAO::getSync(rowId)).value();
                           r.qty = 5;
                           SessionService::updateTimeStamp(r, false);
                           EXPECT_EQ(DocRowLDAO::justSaveSync(r), "");
                           // The thread closes the connection it opened before it ends.
                           SqliteService::close();
                       }).join();
                   }).onlyFor(1));
    ASSERT_TRUE(post(bodies({m})).has_value());
    Doc now = doc(m);
    // The two sides are merged: the text saved in flight stays, while the server id and the number
    // come from the answer. The mark remains because the server has not seen the new text.
    EXPECT_EQ(now.yourReference, "changed in flight");
    EXPECT_TRUE(now.isToSynchronize);
    EXPECT_GT(now.externalIntId, 0);
    EXPECT_EQ(now.number, 1);
    const DocRow r = row(m.rows[0]);
    EXPECT_EQ(r.qty, 5);
    EXPECT_GT(r.externalIntId, 0);
    EXPECT_EQ(r.number, 1);
    // The payment was not touched in flight, so it takes its id in the ordinary way.
    EXPECT_GT(payment(m.payments[0]).externalIntId, 0);

    ASSERT_TRUE(post(must(DocRowsPaymentsDAO::withChildren(must(DocLDAO::getToSynchronize())))).has_value());
    EXPECT_FALSE(doc(m).isToSynchronize);
    // The same server id as after the first post shows that the second one updated the record
    // instead of adding another.
    EXPECT_EQ(doc(m).externalIntId, now.externalIntId);
    const auto heads = held("dochead");
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0]["yourref"], "changed in flight");
    EXPECT_EQ(heads[0]["number"], 1);
    const auto rows = held("docdet");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["qty"], 5.0);
    EXPECT_EQ(held("docpay").size(), 1u);
}

// The server stored the document but its answer was lost: insertOne takes the server's copy,
// and asking again stores no second one.
TEST_F(DocRowsPaymentsDaoTest, InsertOneWhoseAnswerIsLostTakesWhatTheServerStored) {
    Doc sent;
    sent.docId = "NEW";
    sent.journalId = "VF";
    // Both calls send this same uuid, so the server's copy can be recognised as this document.
    sent.sysUId = "uuid-insert-one";
    // Only the first request loses its answer, after the server has stored the document.
    rest.failRoute("POST", "docrowpay", Failure::commitThenDrop().onlyFor(1));
    const Doc answered = DocRowsPaymentsDAO::insertOne(sent);
    EXPECT_GT(answered.externalIntId, 0);
    EXPECT_EQ(answered.number, 1);
    EXPECT_EQ(held("dochead").size(), 1u);
    // insertOne returned a good document, yet the setting stays on: finding the server's copy does
    // not switch it off.
    EXPECT_TRUE(unconfirmed());

    // The second call returns the same id and number, and the server still holds a single
    // document, so repeating the call does no harm.
    const Doc again = DocRowsPaymentsDAO::insertOne(sent);
    EXPECT_EQ(again.externalIntId, answered.externalIntId);
    EXPECT_EQ(again.number, 1);
    EXPECT_EQ(held("dochead").size(), 1u);
}

}  // namespace
}  // namespace neska

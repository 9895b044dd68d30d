/*
 * Exercises the saving, reading, importing and totalling of a document's payment lines against a
 * test store. Helper functions put documents and lines into the store, or build unsaved lines that
 * a Doc caches. The tests then pass that Doc to DocPaymentLDAO or DocLDAO and compare three views:
 * the active rows, the rows including deleted ones, and the lines the Doc holds afterwards.
 * Several tests are tables of cases run in a loop, where SCOPED_TRACE names the failing case. Log
 * text counts as a result too, because some mismatches are only logged and not returned as an
 * error.
 */
#include "store/dao_client/doc_payment_ldao.h"

#include <string>
#include <tuple>
#include <vector>

#include "base/tools/record_id.h"
#include "model/services/maps.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// The helpers that return a value check with EXPECT, as a fatal ASSERT compiles only in a function
// returning void. A failed store write therefore shows up as a test failure, but the helper still
// returns and the test carries on.
class DocPaymentLDAOTest : public test::FolderTest {
protected:
    // Saves a minimal document and returns the id found in it after the save. journalId and number
    // matter to the import test, which finds documents by that pair; the other tests only need an
    // existing id.
    static int64_t storedPayDoc(const std::string& journalId, int64_t number) {
        ++payMade;
        Doc doc;
        doc.sysUId = "uid-pdoc-" + std::to_string(payMade);
        doc.docId = "PD" + std::to_string(payMade);
        doc.journalId = journalId;
        doc.number = number;
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        return doc.id;
    }
    // A stored line of the document (straight into the store, no stamp).
    static DocPayment storedLine(int64_t docId, double amount, const std::string& mode = "CASH") {
        ++payMade;
        DocPayment line;
        line.doc_id = docId;
        line.amount = amount;
        line.paymentModeCode = mode;
        line.docPaymentId = "P" + std::to_string(payMade);
        line.sysUId = "uid-pay-" + std::to_string(payMade);
        EXPECT_EQ(DocPaymentLDAO::justSaveSync(line), "");
        return line;
    }
    // Builds an unsaved line through create(), so it has a new-record id and a docPaymentId of its
    // own. Contrast storedLine, which writes a row at once.
    static DocPayment newLine(double amount, const std::string& mode = "CASH") {
        DocPayment line = must(DocPaymentLDAO::create());
        line.amount = amount;
        line.paymentModeCode = mode;
        return line;
    }
    // Carries just the id, so docPayments() on it yields the lines read from the store, and
    // posOperation stays empty until a test sets it.
    static Doc docOf(int64_t id) {
        Doc doc;
        doc.id = id;
        return doc;
    }
    // Every line of the document, deleted ones too.
    static std::vector<DocPayment> allLinesOf(int64_t docId) {
        return must(DocPaymentLDAO::getListFilter(0, {{"doc_id", docId}}));
    }
    static std::vector<double> amountsOf(const std::vector<DocPayment>& lines) {
        std::vector<double> out;
        for (const DocPayment& l : lines) out.push_back(l.amount);
        return out;
    }
    // order becomes the mode's numeric value: modes are listed by it in ascending order, and 0
    // keeps a mode off the point of sale. The ASSERT leaves only this helper, not the calling
    // test.
    static void addPayMode(const std::string& code, double order, const std::string& name = "") {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        c.valueAlphas[0] = code;
        c.valueAlphas[1] = name.empty() ? "Mode " + code : name;
        c.valueNumerics[0] = order;
        ASSERT_EQ(LookupCodeLDAO("PAYMODE").save(c), "");
    }

    // Static because googletest builds a new fixture object for each test. The counter runs on
    // across tests and cases, and documents and lines share it, so generated keys do not repeat
    // within a run.
    static inline int payMade = 0;
};

// Zero amounts are dropped first, then the remaining lines are laid over the stored rows by
// position. With 1, 2, 3 stored and 7 cached, the first row becomes 7 and the other two are marked
// deleted. The returned bool tells whether existing rows were touched: adding 3 and 4 to an empty
// document gives false.
TEST_F(DocPaymentLDAOTest, SaveOverwritesStoredLinesByPositionAndMarksTheRestDeleted) {
    struct Case {
        const char* name;
        std::vector<double> stored;
        std::vector<double> cached;
        std::vector<double> expectedActive;
        size_t expectedDeleted;
        bool expectedChanged;
    };
    const std::vector<Case> cases = {
        {"zero dropped, two overwritten", {10, 5}, {10, 0, 5}, {10, 5}, 0, true},
        {"shrinks to one", {1, 2, 3}, {7}, {7}, 2, true},
        {"all zero: every stored line goes", {4, 6}, {0, 0}, {}, 2, true},
        {"nothing stored yet", {}, {3, 4}, {3, 4}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number is taken from the counter so that each case gets a document of its own; rows
        // left by an earlier case cannot enter its counts.
        const int64_t docId = storedPayDoc("VF", ++payMade);
        std::vector<int64_t> storedIds;
        for (double a : c.stored) storedIds.push_back(storedLine(docId, a).id);

        Doc doc = docOf(docId);
        std::vector<DocPayment> cached;
        for (double a : c.cached) cached.push_back(newLine(a));
        doc.setDocPayments(cached);
        EXPECT_EQ(must(DocPaymentLDAO::savePayments(doc)), c.expectedChanged);

        const std::vector<DocPayment> active = must(DocPaymentLDAO::getListByDocSync(doc));
        EXPECT_EQ(amountsOf(active), c.expectedActive);
        // The surviving positions took over the stored rows rather than adding new ones.
        for (size_t i = 0; i < active.size() && i < storedIds.size(); ++i) EXPECT_EQ(active[i].id, storedIds[i]);
        const std::vector<DocPayment> all = allLinesOf(docId);
        // Rows are marked deleted, not removed, so the total is the larger of the two counts:
        // three stored and one kept leaves three rows, two of them deleted.
        EXPECT_EQ(all.size(), std::max(c.stored.size(), c.expectedActive.size()));
        EXPECT_EQ(all.size() - active.size(), c.expectedDeleted);
        // The document keeps what was stored, with the stored keys.
        EXPECT_EQ(amountsOf(doc.docPayments()), c.expectedActive);
        for (const DocPayment& l : doc.docPayments()) {
            EXPECT_EQ(l.doc_id, docId);
            EXPECT_FALSE(isNewRecordId(l.id));
        }
    }
}

// A zero line survives only when posOperation is CL and its comment reads as a nonzero number, the
// amount expected. "-4.50" keeps it; "0.00" and an empty comment do not. The same comment on a
// sale or an expense has no effect.
TEST_F(DocPaymentLDAOTest, AClosingKeepsTheZeroCountOfALineThatExpectedAnAmount) {
    // The first line of each document: nothing paid or counted, with the comment given; a card
    // line of 9.70 follows it.
    struct Case {
        const char* name;
        std::string posOperation;
        std::string comment;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"closing, cash expected and nothing counted", "CL", "123.06", true},
        {"closing, a shortfall expected", "CL", "-4.50", true},
        {"closing, nothing expected", "CL", "", false},
        {"closing, an expected amount of zero", "CL", "0.00", false},
        {"sale whose note reads as a number", "", "123.06", false},
        {"expense", "DD", "5.00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = docOf(storedPayDoc("POS", ++payMade));
        doc.posOperation = c.posOperation;
        DocPayment first = newLine(0);
        first.comment = c.comment;
        // The nonzero card line is stored in each case, which shows that dropping the first line
        // leaves its neighbour and the order alone.
        DocPayment card = newLine(9.70, "CARD");
        card.comment = "9.70";
        doc.setDocPayments({first, card});
        ASSERT_TRUE(DocPaymentLDAO::savePayments(doc).ok());

        std::vector<std::tuple<std::string, double, std::string>> expected;
        if (c.kept) expected.emplace_back("CASH", 0.0, c.comment);
        expected.emplace_back("CARD", 9.70, "9.70");
        std::vector<std::tuple<std::string, double, std::string>> stored;
        for (const DocPayment& l : must(DocPaymentLDAO::getListByDocSync(doc)))
            stored.emplace_back(l.paymentModeCode, l.amount, l.comment);
        EXPECT_EQ(stored, expected);
        // Saved again as read back, the closing stays whole.
        Doc again = docOf(doc.id);
        // The operation has to be set again, since docOf leaves it empty. Without it the document
        // would count as a sale and the kept zero line would be dropped on this second save.
        again.posOperation = c.posOperation;
        EXPECT_FALSE(must(DocPaymentLDAO::savePayments(again)));
        EXPECT_EQ(must(DocPaymentLDAO::getListByDocSync(again)).size(), expected.size());
    }
}

// Stamping starts at the first position that differs and runs to the end. Appending 30 after 10
// and 20 stamps nothing, not even the new row; changing 10 to 11 stamps 20 and 30 as well, though
// their amounts stay the same.
TEST_F(DocPaymentLDAOTest, UnchangedLinesAreNotStampedAndALaterChangeStampsTheRest) {
    const int64_t docId = storedPayDoc("VF", 1);
    storedLine(docId, 10);
    storedLine(docId, 20);

    // Read back and saved again, with one line appended: nothing changed before it.
    Doc doc = docOf(docId);
    doc.docPayments().push_back(newLine(30, "CARD"));
    EXPECT_FALSE(must(DocPaymentLDAO::savePayments(doc)));
    for (const DocPayment& l : must(DocPaymentLDAO::getListByDocSync(doc))) {
        SCOPED_TRACE(l.amount);
        EXPECT_FALSE(l.sysModificationDateTime.has_value());
    }

    // A changed amount at the first position stamps it and every line after it.
    Doc again = docOf(docId);
    again.docPayments()[0].amount = 11;
    EXPECT_TRUE(must(DocPaymentLDAO::savePayments(again)));
    const std::vector<DocPayment> lines = must(DocPaymentLDAO::getListByDocSync(again));
    ASSERT_EQ(amountsOf(lines), (std::vector<double>{11, 20, 30}));
    for (const DocPayment& l : lines) EXPECT_TRUE(l.sysModificationDateTime.has_value());
}

TEST_F(DocPaymentLDAOTest, AFailedSaveLeavesStoredAndCachedLinesAsTheyWere) {
    const int64_t docId = storedPayDoc("VF", 2);
    storedLine(docId, 5);
    storedLine(docId, 6);
    storedLine(docId, 7);
    // Only inserts of a line with amount 666 are refused; updates go through. The cast relies on
    // the fault being registered for DocPayment records.
    StoreFaults::failPuts("DocPayment", "refused", StoreFaults::Put::insert,
                          [](const BaseConvert& r) { return static_cast<const DocPayment&>(r).amount == 666; });

    Doc doc = docOf(docId);
    // Three rows are stored, so the first three lines overwrite and the fourth needs an insert.
    // The failure thus comes when earlier rows have already been handled, and the save must undo
    // them as a whole.
    doc.setDocPayments({newLine(1), newLine(2), newLine(3), newLine(666)});
    Result<bool> saved = DocPaymentLDAO::savePayments(doc);
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error().find("refused"), std::string::npos) << saved.error();

    EXPECT_EQ(amountsOf(must(DocPaymentLDAO::getListByDocSync(doc))), (std::vector<double>{5, 6, 7}));
    EXPECT_EQ(allLinesOf(docId).size(), 3u);
    // The cached lines must also stay as they were set: four lines, still with new-record ids, so
    // that the same document can be saved again.
    ASSERT_EQ(doc.docPayments().size(), 4u);
    EXPECT_TRUE(isNewRecordId(doc.docPayments()[0].id));
}

TEST_F(DocPaymentLDAOTest, ReadsOfANewDocumentAndOfOneLine) {
    Doc fresh;
    fresh.id = kNewRecordId;
    EXPECT_TRUE(must(DocPaymentLDAO::getListByDocSync(fresh)).empty());
    EXPECT_TRUE(fresh.docPayments().empty());

    const int64_t docId = storedPayDoc("VF", 3);
    DocPayment kept = storedLine(docId, 4);
    DocPayment gone = storedLine(docId, 5);
    // Saving the line with its existing id updates the row, so the store still holds two.
    gone.deleted = true;
    gone.externalIntId = 77;
    ASSERT_EQ(DocPaymentLDAO::justSaveSync(gone), "");

    EXPECT_EQ(must(DocPaymentLDAO::getByDocPaymentIdSync(kept.docPaymentId))->id, kept.id);
    // The lookup by docPaymentId skips deleted lines, while the one by external id finds them.
    // countAll and getLastExternalIntId include deleted rows too.
    EXPECT_FALSE(must(DocPaymentLDAO::getByDocPaymentIdSync(gone.docPaymentId)));
    EXPECT_EQ(must(DocPaymentLDAO::getByExternalIdSync(77))->id, gone.id);
    EXPECT_EQ(amountsOf(must(DocPaymentLDAO::getListByDocSync(docOf(docId)))), (std::vector<double>{4}));
    EXPECT_EQ(must(DocPaymentLDAO::countAll()), 2);
    EXPECT_EQ(must(DocPaymentLDAO::getLastExternalIntId()), 77);
    EXPECT_EQ(must(DocPaymentLDAO::getCountFilter({{"deleted", false}})), 1);

    // The delete removes the row itself.
    EXPECT_EQ(DocPaymentLDAO::delete_(gone), "");
    EXPECT_EQ(must(DocPaymentLDAO::countAll()), 1);
    EXPECT_NE(logText().find("DocPaymentLDAO.delete: "), std::string::npos);
}

// An import replaces doc_id with the id of the document named by journalId and number. Only a line
// with operationPos AC and a nonzero number2 goes to the second document instead: VF-10 with BC-4
// ends at the order.
TEST_F(DocPaymentLDAOTest, ImportedLinesAreMatchedAndLinkedToTheirDocument) {
    const int64_t invoice = storedPayDoc("VF", 10);
    const int64_t order = storedPayDoc("BC", 4);
    struct Case {
        const char* name;
        std::string operationPos;
        std::string journalId2;
        int64_t number2;
        int64_t expectedDocId;
    };
    const std::vector<Case> cases = {
        {"plain line", "", "", 0, invoice},
        {"deposit line goes to its owner", "AC", "BC", 4, order},
        {"deposit without linked number", "AC", "BC", 0, invoice},
        {"linked document on a plain line is ignored", "", "BC", 4, invoice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocPayment imported;
        imported.journalId = "VF";
        imported.number = 10;
        imported.operationPos = c.operationPos;
        imported.journalId2 = c.journalId2;
        imported.number2 = c.number2;
        // A wrong id on purpose: each case must overwrite it.
        imported.doc_id = 999;
        EXPECT_EQ(DocPaymentLDAO::importBeforeSave(imported, std::nullopt), "");
        EXPECT_EQ(imported.doc_id, c.expectedDocId);
    }

    // No document: kept unlinked; a local line of another document: logged, linked anyway.
    DocPayment orphan;
    orphan.journalId = "VF";
    orphan.number = 404;
    orphan.doc_id = 5;
    EXPECT_EQ(DocPaymentLDAO::importBeforeSave(orphan, std::nullopt), "");
    // With no document found, the incoming doc_id is left alone and the import still succeeds.
    EXPECT_EQ(orphan.doc_id, 5);
    EXPECT_NE(logText().find("doc VF-404 not found."), std::string::npos);

    // This local line belongs to the order, while the import names the invoice. The import wins.
    DocPayment local = storedLine(order, 1);
    DocPayment imported;
    imported.journalId = "VF";
    imported.number = 10;
    EXPECT_EQ(DocPaymentLDAO::importBeforeSave(imported, local), "");
    EXPECT_EQ(imported.doc_id, invoice);
    EXPECT_NE(logText().find("doc_id or journalId or number mismatch."), std::string::npos);

    // Matching: by server id while the sysUId agrees, else by docPaymentId.
    local.externalIntId = 55;
    ASSERT_EQ(DocPaymentLDAO::justSaveSync(local), "");
    DocPayment same = local;
    same.id = kNewRecordId;
    EXPECT_EQ(must(DocPaymentLDAO::getLocalObject(same))->id, local.id);
    DocPayment otherUid = same;
    otherUid.sysUId = "uid-elsewhere";
    EXPECT_EQ(must(DocPaymentLDAO::getLocalObject(otherUid))->id, local.id);  // found again by its key
    otherUid.docPaymentId = "P-unknown";
    EXPECT_FALSE(must(DocPaymentLDAO::getLocalObject(otherUid)));
    EXPECT_NE(logText().find("already exists with a different sysUId"), std::string::npos);
    DocPayment deletedByKey = same;
    deletedByKey.externalIntId = 0;
    deletedByKey.deleted = true;
    EXPECT_FALSE(must(DocPaymentLDAO::getLocalObject(deletedByKey)));  // a deleted import needs a server id
    deletedByKey.externalIntId = 55;
    EXPECT_EQ(must(DocPaymentLDAO::getLocalObject(deletedByKey))->id, local.id);
}

// Lines come out one per point-of-sale mode, sorted by the mode's number and not by creation
// order. DD gets cash only.
TEST_F(DocPaymentLDAOTest, NewDocumentLinesFollowThePointOfSaleModes) {
    EXPECT_TRUE(must(DocLDAO::createPayments("")).empty());  // no mode at all

    addPayMode("CARD", 2);
    addPayMode("CASH", 1);
    addPayMode("CHQ", 0);  // not a point-of-sale mode
    auto codes = [](const std::vector<DocPayment>& lines) {
        std::vector<std::string> out;
        for (const DocPayment& l : lines) out.push_back(l.paymentModeCode);
        return out;
    };
    using Codes = std::vector<std::string>;
    EXPECT_EQ(codes(must(DocLDAO::createPayments(""))), (Codes{"CASH", "CARD"}));
    EXPECT_EQ(codes(must(DocLDAO::createPayments("CL"))), (Codes{"CASH", "CARD"}));
    EXPECT_EQ(codes(must(DocLDAO::createPayments("DD"))), (Codes{"CASH"}));

    DocPayment card1 = newLine(3, "CARD");
    DocPayment card2 = newLine(4, "CARD");
    DocPayment cheque = newLine(5, "CHQ");
    // The cheque has no point-of-sale mode and is left out; of the two card lines the first is
    // reused with its amount 3. Cash has no existing line, so a new one with amount 0 is made.
    const std::vector<DocPayment> made = must(DocLDAO::createPayments("", {cheque, card1, card2}));
    ASSERT_EQ(codes(made), (Codes{"CASH", "CARD"}));
    EXPECT_EQ(made[0].amount, 0.0);
    EXPECT_NE(made[0].docPaymentId, card1.docPaymentId);
    EXPECT_EQ(made[1].docPaymentId, card1.docPaymentId);  // the first existing line of the mode
    EXPECT_EQ(made[1].amount, 3.0);
}

TEST_F(DocPaymentLDAOTest, TotalsAndTextsOfTheLines) {
    addPayMode("CASH", 1, "Cash money");
    Doc doc;
    doc.id = kNewRecordId;
    EXPECT_EQ(must(DocLDAO::getDetailPayments(doc)), "");
    EXPECT_EQ(must(DocLDAO::amountCash(doc)), 0.0);

    doc.setDocPayments({newLine(12.5, "CASH"), newLine(0, "CARD")});
    EXPECT_EQ(must(DocLDAO::getDetailPayments(doc)), "CASH 12.50");
    doc.docPayments().push_back(newLine(0.1, "GIFT"));
    doc.docPayments().push_back(newLine(0.2, "GIFT"));
    // The flag switches from codes to names. GIFT has no lookup entry, so its code stands in, and
    // the zero card line is skipped.
    EXPECT_EQ(must(DocLDAO::getDetailPayments(doc, true)), "Cash money 12.50, GIFT 0.10, GIFT 0.20");
    EXPECT_EQ(must(DocLDAO::amountPaid(doc)), 12.8);  // to the cent, not 12.800000000000001
    EXPECT_EQ(must(DocLDAO::amountCash(doc)), 12.5);

    // A sale answers its own field and logs a mismatch of a cent or more.
    doc.amountPaid = 12.8;
    EXPECT_EQ(must(DocLDAO::amountPaidOrCash(doc)), 12.8);
    // The absence must be checked before the 12.79 call, which writes this very text.
    EXPECT_EQ(logText().find("does not match the total by payment mode"), std::string::npos);
    doc.amountPaid = 12.79;
    EXPECT_EQ(must(DocLDAO::amountPaidOrCash(doc)), 12.79);
    EXPECT_NE(logText().find("does not match the total by payment mode"), std::string::npos);
    doc.posOperation = "DD";
    // For DD the cash total is answered and the document's own 12.79 is ignored.
    EXPECT_EQ(must(DocLDAO::amountPaidOrCash(doc)), 12.5);

    const Maps::CodeLabels labels = Maps::posOperations();
    auto label = [&](const std::string& code) {
        for (const auto& [k, v] : labels)
            if (k == code) return v;
        // A std::string and not a bare literal, because all returns of the lambda must deduce the
        // same type.
        return std::string("?");
    };
    struct Case {
        std::string code;
        double cash;
        std::string expected;
    };
    // For TB the sign of the cash picks the text: 50 gives the label of FB, -50 that of TB. An
    // unknown code such as ZZ comes back unchanged.
    const std::vector<Case> cases = {
        {"TB", 50, label("FB")}, {"TB", -50, label("TB")}, {"", 0, label("")},
        {"CL", 10, label("CL")}, {"ZZ", 1, "ZZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + " " + std::to_string(c.cash));
        Doc d;
        d.id = kNewRecordId;
        d.posOperation = c.code;
        d.setDocPayments({newLine(c.cash)});
        EXPECT_EQ(must(DocLDAO::getPosOperationText(d)), c.expected);
    }
}

}  // namespace
}  // namespace neska

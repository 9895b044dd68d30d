/*
 * Runs DocLDAO::save() against a real store and checks what it leaves behind: VAT totals and
 * amounts on the head, head fields copied to the rows, payment lines with any change, the
 * synchronize mark, and refusals. A test first stores a journal, because its type and its VAT and
 * payment flags steer the save, then a document and its rows. Payment lines are set on the Doc
 * object and reach the store through the save itself. Results are read back by id and compared
 * with the store as well as, in several tests, with the object passed in.
 */
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/journal.h"
#include "model/om_api/base_convert.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Filled by position: {"21", 21, 100, 121} is code 21 at 21 percent, 100 without VAT and 121 with
// it. The two amounts are stored as given and need not agree with the rate, which some cases rely
// on.
struct SaveRowSpec {
    std::string code;
    double pc = 0.0;
    double amount = 0.0;
    double amountVatIncluded = 0.0;
};

// Shared helpers that write journals and rows through the plain justSaveSync() calls, so that
// DocLDAO::save() is the step under test, and that read heads and payment lines back from the
// store.
class DocSaveTest : public test::FolderTest {
protected:
    // ASSERT_EQ returns from the function it stands in, so this helper has to be void, and a
    // failure here ends the helper but not the calling test. The id also builds sysUId, so each
    // journal in a test needs an id of its own.
    static void saveJournal(const std::string& id, const std::string& type, bool vatIncluded, bool inputPayment) {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.warehouseCode = "W1";
        j.isVatIncluded = vatIncluded;
        j.isInputPayment = inputPayment;
        j.sysUId = "uid-sj-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    // A stored row whose head fields are not the document's yet.
    static void saveRow(const Doc& doc, const SaveRowSpec& spec) {
        // Counts on across documents and tests, which keeps docRowId and sysUId distinct. Rows of
        // one document get rising rowOrder values, but those of a later document do not start at
        // 1.
        static int made = 0;
        ++made;
        DocRow r;
        r.doc_id = doc.id;
        r.rowOrder = made;
        r.itemId = "IT";
        r.vatCode = spec.code;
        r.vatPc = spec.pc;
        r.amount = spec.amount;
        r.amountVatIncluded = spec.amountVatIncluded;
        r.docRowId = "SR" + std::to_string(made);
        r.sysUId = "uid-srow-" + std::to_string(made);
        ASSERT_EQ(DocRowLDAO::justSaveSync(r), "");
    }
    // Builds lines in memory only; nothing is stored until the document holding them is saved. The
    // CARD code lets a test tell these lines from a change line, which carries the cash code.
    static std::vector<DocPayment> lines(const std::vector<double>& amounts) {
        std::vector<DocPayment> out;
        for (double a : amounts) {
            DocPayment line = must(DocPaymentLDAO::create());
            line.amount = a;
            line.paymentModeCode = "CARD";
            out.push_back(line);
        }
        return out;
    }
    template <typename T>
    static std::vector<T> prefix(const std::vector<T>& list, size_t n) {
        // The length is capped at the list's own, so a list that is too short gives a failed
        // comparison and not a read past its end.
        return std::vector<T>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(std::min(n, list.size())));
    }
    // Dereferences the optional result, so the document must already be stored.
    static Doc stored(int64_t id) { return *must(DocLDAO::getSync(id)); }
    static std::vector<DocPayment> storedLines(const Doc& doc) {
        // The lines are asked for with a new Doc that has only the id, so lines held by the
        // caller's object cannot pass for stored ones.
        Doc fresh;
        fresh.id = doc.id;
        return must(DocPaymentLDAO::getListByDocSync(fresh));
    }
    static std::vector<double> amountsOf(const std::vector<DocPayment>& list) {
        std::vector<double> out;
        for (const DocPayment& p : list) out.push_back(p.amount);
        return out;
    }
};

TEST_F(DocSaveTest, TotalsAreOneEntryPerCodeAndRateToTheCent) {
    struct Case {
        const char* name;
        bool vatIncluded;
        std::vector<SaveRowSpec> rows;
        std::vector<std::string> codes;
        std::vector<double> pcs;
        std::vector<double> bases;
        std::vector<double> vats;
        double toPay;
    };
    // With VAT-included prices the base comes from the total: 60.50 + 60.50 = 121.00, 121.00 /
    // 1.21 = 100.00, VAT 21.00. Otherwise the base is the sum of the row amounts. Codes 6, 21, 6
    // give two entries: 10 + 30 = 40.00 with VAT 42.40 - 40.00 = 2.40, then 20.00 with 4.20, and
    // 66.60 to pay. In the 25 percent case the row amounts add up to 2.00, so the expected 2.02
    // shows which way was taken.
    const std::vector<Case> cases = {
        {"prices with VAT", true, {{"21", 21, 50, 60.50}, {"21", 21, 50, 60.50}}, {"21"}, {21}, {100.00}, {21.00}, 121.00},
        {"prices without VAT", false, {{"21", 21, 100, 121}}, {"21"}, {21}, {100.00}, {21.00}, 121.00},
        {"codes in first-occurrence order", false,
         {{"6", 6, 10, 10.60}, {"21", 21, 20, 24.20}, {"6", 6, 30, 31.80}},
         {"6", "21"}, {6, 21}, {40.00, 20.00}, {2.40, 4.20}, 66.60},
        {"one code at two rates", false, {{"21", 21, 100, 121}, {"21", 6, 100, 106}},
         {"21", "21"}, {21, 6}, {100.00, 100.00}, {21.00, 6.00}, 227.00},
        // 0.10 + 0.20 is not 0.30 in binary: every value is rounded once, VAT their difference.
        {"noise without VAT", false, {{"21", 21, 0.10, 0.12}, {"21", 21, 0.20, 0.24}},
         {"21"}, {21}, {0.30}, {0.06}, 0.36},
        {"noise with VAT", true, {{"21", 21, 0.08, 0.10}, {"21", 21, 0.17, 0.20}},
         {"21"}, {21}, {0.25}, {0.05}, 0.30},
        // 2.52 / 1.25 = 2.016: the base is rounded, the total is the rows' own.
        {"base from the total", true, {{"25", 25, 1.0, 1.25}, {"25", 25, 1.0, 1.27}},
         {"25"}, {25}, {2.02}, {0.50}, 2.52},
        {"no rows", false, {}, {}, {}, {}, {}, 0.0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The VAT flag belongs to the journal, so each case gets its own journal.
        const std::string jnl = "J" + std::to_string(++n);
        saveJournal(jnl, "CI", c.vatIncluded, false);
        Doc doc = test::storeDoc(jnl, "");
        for (const SaveRowSpec& r : c.rows) saveRow(doc, r);

        ASSERT_EQ(DocLDAO::save(doc), "");
        const Doc back = stored(doc.id);
        EXPECT_EQ(back.journalType, "CI");
        EXPECT_EQ(doc.totalVatCodes, c.codes);
        // Doubles are compared exactly here, which works because the totals are rounded to the
        // cent and then equal the literals.
        EXPECT_EQ(doc.totalVatPcs, c.pcs);
        EXPECT_EQ(doc.totalBaseAmounts, c.bases);
        EXPECT_EQ(doc.totalVatAmounts, c.vats);
        // Read back, the lists come padded to their configured length.
        EXPECT_EQ(prefix(back.totalVatCodes, c.codes.size()), c.codes);
        EXPECT_EQ(prefix(back.totalVatPcs, c.pcs.size()), c.pcs);
        EXPECT_EQ(prefix(back.totalBaseAmounts, c.bases.size()), c.bases);
        EXPECT_EQ(prefix(back.totalVatAmounts, c.vats.size()), c.vats);
        for (size_t i = c.codes.size(); i < back.totalVatCodes.size(); ++i) EXPECT_EQ(back.totalVatCodes[i], "");
        EXPECT_EQ(back.amountToPay, c.toPay);
        // The rows follow the head.
        for (const DocRow& row : must(DocRowLDAO::getListOfDoc(back))) {
            // saveRow() set none of these three fields, so matching values can only come from the
            // save.
            EXPECT_EQ(row.journalType, "CI");
            EXPECT_EQ(row.thirdPartyId, back.thirdPartyId);
            EXPECT_EQ(row.date, back.date);
        }
    }
}

TEST_F(DocSaveTest, OnlyARealOverpaymentOfADocumentWithRowsAddsChange) {
    struct Case {
        const char* name;
        bool withRows;  // one row: 121.00 to pay
        std::vector<double> paid;
        std::vector<double> storedAfter;
        double amountPaid;
    };
    // With 121 to pay, 100 + 50 leaves 29 over, stored as an extra line of -29, and amountPaid
    // becomes 100 + 50 - 29 = 121. One cent over is enough for a change line. 60.004 and 60.996
    // are rounded line by line to 60.00 and 61.00. Without rows nothing is due, yet 50 + 20 stays
    // as 70: change of -70 would wipe out payments while the rows are absent.
    const std::vector<Case> cases = {
        {"100 + 50 on 121", true, {100, 50}, {100, 50, -29}, 121},
        {"a cent too much", true, {121.01}, {121.01, -0.01}, 121},
        {"rounding noise", true, {100.1, 20.9}, {100.1, 20.9}, 121},
        {"payments rounded to the cent", true, {60.004, 60.996}, {60.0, 61.0}, 121},
        {"underpaid", true, {100}, {100}, 100},
        {"zero lines dropped", true, {0, 121}, {121}, 121},
        {"rows gone for a moment", false, {50, 20}, {50, 20}, 70},
    };
    saveJournal("PAY", "CI", false, true);
    const std::string cash = must(PaymentModeLDAO::getCashCode());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = test::storeDoc("PAY", "");
        if (c.withRows) saveRow(doc, {"21", 21, 100, 121});
        doc.setDocPayments(lines(c.paid));

        ASSERT_EQ(DocLDAO::save(doc), "");
        const std::vector<DocPayment> back = storedLines(doc);
        EXPECT_EQ(amountsOf(back), c.storedAfter);
        EXPECT_EQ(stored(doc.id).amountPaid, c.amountPaid);
        EXPECT_EQ(doc.amountPaid, c.amountPaid);
        if (!back.empty() && back.back().amount < 0) {
            EXPECT_EQ(back.back().paymentModeCode, cash);
        }
        // Saved again unchanged: no second change line.
        ASSERT_EQ(DocLDAO::save(doc), "");
        // The -29 line counts as a payment, so the sum is already 121 and nothing is left over.
        EXPECT_EQ(amountsOf(storedLines(doc)), c.storedAfter);
    }
}

TEST_F(DocSaveTest, CustomerInvoiceOfADeliveryThatTookThePaymentsKeepsThem) {
    // The delivery's journal takes payments: they stay there. When it does not, the invoice's own.
    saveJournal("INV", "CI", false, true);
    for (const bool deliveryTakesPayments : {true, false}) {
        SCOPED_TRACE(deliveryTakesPayments);
        const std::string dlv = deliveryTakesPayments ? "DLP" : "DLN";
        saveJournal(dlv, "CD", false, deliveryTakesPayments);
        Doc delivery = test::storeDoc(dlv, "CD");
        Doc invoice = test::storeDoc("INV", "CI");
        // journalId2 and number2 tie the delivery to the invoice; the save of the invoice has to
        // find the delivery through them, so the link is stored first.
        delivery.journalId2 = "INV";
        delivery.number2 = invoice.number;
        ASSERT_EQ(DocLDAO::justSaveSync(delivery), "");
        // A marker no calculation here would give: still 7 after the save means amountPaid was
        // left alone, while the other case replaces it with 121.
        invoice.amountPaid = 7;
        saveRow(invoice, {"21", 21, 100, 121});
        invoice.setDocPayments(lines({150.004}));

        ASSERT_EQ(DocLDAO::save(invoice), "");
        EXPECT_EQ(stored(invoice.id).amountToPay, 121);
        if (deliveryTakesPayments) {
            EXPECT_EQ(invoice.amountPaid, 7);
            EXPECT_EQ(amountsOf(invoice.docPayments()), (std::vector<double>{150.004}));  // not even rounded
            // The object keeps 150.004 while the stored line reads 150.00, so the amount is
            // rounded on its way to the store even when the payment step is skipped.
            EXPECT_EQ(amountsOf(storedLines(invoice)), (std::vector<double>{150.00}));
        } else {
            EXPECT_EQ(invoice.amountPaid, 121);
            EXPECT_EQ(amountsOf(storedLines(invoice)), (std::vector<double>{150.00, -29.00}));
        }
    }
}

TEST_F(DocSaveTest, ChecksRefuseAndPointOfSaleOperationsKeepTheirTotals) {
    saveJournal("SAL", "CI", true, false);
    Doc doc = test::storeDoc("SAL", "");
    saveRow(doc, {"21", 21, 50, 60.50});
    doc.thirdPartyId = "NOBODY";
    // The row is worth 60.50, so 5 shows whether the totals were computed again.
    doc.amountToPay = 5;

    const std::string refused = DocLDAO::save(doc);
    EXPECT_NE(refused.find("Customer"), std::string::npos) << refused;
    EXPECT_EQ(stored(doc.id).thirdPartyId, "TP");  // nothing stored
    EXPECT_EQ(doc.amountToPay, 5);

    // A point-of-sale operation: no third-party check, totals as its creator set them.
    doc.posOperation = "TB";
    // The third party is still NOBODY, so this save passes only because posOperation is set.
    ASSERT_EQ(DocLDAO::save(doc), "");
    EXPECT_EQ(stored(doc.id).amountToPay, 5);
    EXPECT_EQ(stored(doc.id).totalVatCodes[0], "");

    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*spoil)(Doc&);
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"no docId", [](Doc& d) { d.docId.clear(); }, "DocLDAO.save() docId is empty"},
        {"unknown journal", [](Doc& d) { d.journalId = "NONE"; }, "Journal"},
        {"no date", [](Doc& d) { d.date.reset(); }, "Date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case spoils a fresh copy, so the defects do not add up. The copy keeps
        // posOperation, which shows that these checks hold for point-of-sale operations too.
        Doc spoiled = doc;
        c.spoil(spoiled);
        const std::string message = DocLDAO::canSave(spoiled);
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        // save() must hand back the very text canSave() gave.
        EXPECT_EQ(DocLDAO::save(spoiled), message);
    }
}

TEST_F(DocSaveTest, OnlyAnUndeletedDocumentOfACloudFolderIsMarkedWhenAsked) {
    saveJournal("EXP", "KM", false, false);
    struct Case {
        const char* name;
        const char* folder;
        bool deleted;
        bool toSynchronize;
        bool marked;
    };
    const std::vector<Case> cases = {
        {"cloud", "logistics", false, true, true},
        {"cloud, not asked", "logistics", false, false, false},
        {"cloud, deleted", "logistics", true, true, false},
        {"local folder", "local-only", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFolderKind(c.folder);
        Doc doc = test::storeDoc("EXP", "KM");
        doc.deleted = c.deleted;
        // Starts as the opposite of the expected mark, so a save that left it untouched would
        // fail. This also shows that the mark is cleared when it does not apply.
        doc.isToSynchronize = !c.marked;
        // The checked save refuses a deleted document; the unchecked one (bookkeeping) writes it.
        ASSERT_EQ(DocLDAO::save(doc, !c.deleted, c.toSynchronize), "");
        EXPECT_EQ(stored(doc.id).isToSynchronize, c.marked);
    }
    setFolderKind("local-only");
}

TEST_F(DocSaveTest, AFailedPaymentWriteLeavesHeadAndRowsAsTheyWere) {
    saveJournal("FAIL", "CI", false, true);
    Doc doc = test::storeDoc("FAIL", "");
    saveRow(doc, {"21", 21, 100, 121});
    const std::string table = DocPaymentSDAO().tableName();
    // Makes the insert of a payment line of 666 fail. The cast to DocPayment holds because the
    // fault is tied to the payment table.
    StoreFaults::failPuts(table, "refused", StoreFaults::Put::insert,
                          [](const BaseConvert& r) { return static_cast<const DocPayment&>(r).amount == 666; });
    doc.setDocPayments(lines({666}));

    const std::string error = DocLDAO::save(doc);
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
    const Doc back = stored(doc.id);
    // The row would give 121 to pay, so 0 shows that no part of the save stayed after the payment
    // line failed.
    EXPECT_EQ(back.amountToPay, 0);
    EXPECT_EQ(back.totalVatCodes[0], "");
    EXPECT_EQ(doc.amountToPay, 0);  // the object as the caller gave it
    EXPECT_EQ(doc.amountPaid, 0);
    for (const DocRow& row : must(DocRowLDAO::getListOfDoc(back))) EXPECT_EQ(row.journalType, "");
    EXPECT_TRUE(storedLines(doc).empty());
}

TEST_F(DocSaveTest, ADocumentReadBackKeepsItsStoredDeposits) {
    saveJournal("DLV", "CD", false, false);
    Doc doc = test::storeDoc("DLV", "CD", "TP");
    // Compared as text, so even writing 25.0 back as 25 would fail the test.
    const std::string deposits = R"([{"docheadid":"ORD-7","deposit":25.0}])";
    doc.depositDeliverysJson = deposits;
    ASSERT_EQ(DocLDAO::justSaveSync(doc), "");

    // The save works on a copy read from the store, not on the object that was given the deposits,
    // so the text has to survive both the read and the write.
    Doc back = *must(DocLDAO::getSync(doc.id));
    ASSERT_EQ(DocLDAO::save(back), "");
    EXPECT_EQ(must(DocLDAO::getSync(doc.id))->depositDeliverysJson.value_or(""), deposits);
}

}  // namespace
}  // namespace neska

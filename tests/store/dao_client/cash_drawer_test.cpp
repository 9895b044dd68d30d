/*
 * Checks the figures of the cash drawer, from its opening through sales, orders and cash movements
 * to its closing. Tests first store payment modes and journals, then documents with payment lines,
 * and ask CashDrawerLDAO for the state, the statistics or the computed closing. The latest opening
 * sets where counting starts, so the dates given to documents matter more than the order they are
 * stored in. Operation FC opens the drawer, CL closes it, and an empty operation in a journal of
 * type CD is a sale. Amounts are compared exactly, as results are expected already rounded to the
 * cent.
 */
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/journal.h"
#include "base/services/session_service.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/cash_drawer_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_sqlite/cash_drawer_sdao.h"
#include "store/objectdb_dao/cash_drawer_idao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// One payment line to store. The sign is part of the amount: cash taken out is given as a negative
// number, such as -5.
struct CashDrawerPay {
    std::string mode;
    double amount = 0.0;
};

// What a test says about a document; fields left out keep these defaults, which make a plain sale
// at 10:00. Designated initializers must name the fields in the order declared here, so moving a
// field breaks the calls.
struct CashDrawerDocShape {
    std::string journalId = "POS";
    std::string journalType = "CD";
    std::string posOperation{};
    DateTime date = DateTime::local(2025, 3, 4, 10, 0);
    std::vector<CashDrawerPay> payments{};
    // Stored as given, not derived from the payments: the example day has an order of 100 with 25
    // paid.
    double amountToPay = 0.0;
    // A ticket still being rung up, which the statistics and the closing leave out.
    bool isNew = false;
    bool deleted = false;
};

class CashDrawerTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        // The payment modes are reset on both sides of a test, so that modes read from one folder
        // are not taken for those of the next.
        PaymentModeLDAO::paymentModes().reset();
    }
    void TearDown() override {
        PaymentModeLDAO::paymentModes().reset();
        test::FolderTest::TearDown();
    }

    // The order also decides whether the point of sale shows the mode: 1 and 2 give its place, 0
    // keeps it out of the list.
    static void cashDrawerMode(const std::string& code, double order) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        // Sized before they are indexed below: writing to an element that an empty vector does not
        // have is undefined behaviour.
        c.valueAlphas.resize(2);
        c.valueNumerics.resize(1);
        c.valueAlphas[0] = code;
        c.valueAlphas[1] = "Mode " + code;
        c.valueNumerics[0] = order;
        ASSERT_EQ(LookupCodeLDAO("PAYMODE").save(c), "");
    }
    // Cash first, then card; a bank mode that the point of sale does not show.
    static void cashDrawerModes() {
        cashDrawerMode("CASH", 1);
        cashDrawerMode("CARD", 2);
        cashDrawerMode("BANK", 0);
    }
    // The type decides where a document counts: CD for sales, CO for orders, another type for cash
    // alone. The check is an EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    static Journal cashDrawerJournal(const std::string& id, const std::string& type, bool vatIncluded = true) {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.warehouseCode = "W1";
        j.isVatIncluded = vatIncluded;
        j.isInputPayment = true;
        j.sysUId = "uid-cdj-" + id;
        EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
        return j;
    }
    // A document and its payment lines straight into the store.
    static Doc cashDrawerDoc(const CashDrawerDocShape& shape) {
        // Shared by documents and payment lines for the whole run, so identifiers stay unique
        // across tests. From 0, a document with two payments takes CDD1, CDP2 and CDP3, and the
        // next one is CDD4; numbers therefore have gaps.
        static int made = 0;
        ++made;
        Doc doc;
        doc.docId = "CDD" + std::to_string(made);
        doc.sysUId = "uid-cdd-" + std::to_string(made);
        doc.journalId = shape.journalId;
        doc.journalType = shape.journalType;
        doc.number = made;
        doc.posOperation = shape.posOperation;
        doc.date = shape.date;
        doc.amountToPay = shape.amountToPay;
        doc.isNew = shape.isNew;
        doc.deleted = shape.deleted;
        doc.agentCode = "AG1";
        // Saved before its lines, since they refer to it by doc.id, which the save fills in.
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        for (const CashDrawerPay& p : shape.payments) {
            ++made;
            DocPayment line;
            line.doc_id = doc.id;
            line.paymentModeCode = p.mode;
            line.amount = p.amount;
            line.docPaymentId = "CDP" + std::to_string(made);
            line.sysUId = "uid-cdp-" + std::to_string(made);
            EXPECT_EQ(DocPaymentLDAO::justSaveSync(line), "");
        }
        return doc;
    }
    static DateTime at(int hour, int minute = 0) { return DateTime::local(2025, 3, 4, hour, minute); }
    // The amount field has two uses: in statistics it is the total of a mode, in a computed
    // closing it is the counted amount, still 0.
    static std::vector<double> cashDrawerAmounts(const std::vector<DocPayment>& lines) {
        std::vector<double> out;
        for (const DocPayment& l : lines) out.push_back(l.amount);
        return out;
    }
    // The amount that the closing expects for a mode, to set against the counted one.
    static std::vector<double> cashDrawerComputed(const std::vector<DocPayment>& lines) {
        std::vector<double> out;
        for (const DocPayment& l : lines) out.push_back(l.amountComputed());
        return out;
    }
};

TEST_F(CashDrawerTest, OperationSignsAndHandEntryList) {
    // 1 is money in, -1 money out, and 0 a code that is not known. Case counts: DD gives -1, dd
    // gives 0.
    const std::vector<std::pair<std::string, int>> cases = {
        {"FC", 1}, {"CL", 1}, {"AC", 1}, {"DD", -1}, {"PF", -1}, {"TB", -1},
        {"RD", 1}, {"PC", 1}, {"FB", 1}, {"XX", 0},  {"", 0},    {"dd", 0},
    };
    for (const auto& [code, sign] : cases) EXPECT_EQ(CashDrawerLDAO::cashDrawerGetOperationSign(code), sign) << code;

    std::vector<std::string> codes;
    for (const CashDrawerOperation& op : CashDrawerLDAO::cashDrawerGetOperations()) {
        codes.push_back(op.code);
        EXPECT_FALSE(op.label.empty()) << op.code;
        EXPECT_EQ(op.label.find('^'), std::string::npos) << op.label;
    }
    // The list for entry by hand leaves out FC, CL and AC, although they have a sign. Its order is
    // checked too.
    EXPECT_EQ(codes, (std::vector<std::string>{"DD", "PF", "TB", "RD", "PC", "FB"}));
}

TEST_F(CashDrawerTest, OpenOrClosedFollowsTheLatestOpeningOrClosingByDate) {
    EXPECT_FALSE(must(CashDrawerLDAO::cashDrawerIsOpen()));  // neither
    EXPECT_FALSE(must(CashDrawerLDAO::cashDrawerGetLastOpening()).has_value());

    // Stored out of date order: the store order must not decide.
    const Doc late = cashDrawerDoc({.posOperation = "FC", .date = at(9), .payments = {{"CASH", 50}}});
    cashDrawerDoc({.posOperation = "FC", .date = at(8), .payments = {{"CASH", 40}}});
    cashDrawerDoc({.posOperation = "DD", .date = at(12), .payments = {{"CASH", -3}}});  // not a state change
    // The movement at 12:00 is the latest document, yet the opening at 9:00 decides; the one at
    // 8:00 was stored after it and loses by its date.
    EXPECT_TRUE(must(CashDrawerLDAO::cashDrawerIsOpen()));
    EXPECT_EQ(must(CashDrawerLDAO::cashDrawerGetLastOpening())->id, late.id);

    cashDrawerDoc({.posOperation = "CL", .date = at(11)});
    EXPECT_FALSE(must(CashDrawerLDAO::cashDrawerIsOpen()));

    // A deleted closing does not count; a later opening reopens.
    cashDrawerDoc({.posOperation = "CL", .date = at(14), .deleted = true});
    const Doc reopened = cashDrawerDoc({.posOperation = "FC", .date = at(13)});
    // By date the deleted closing at 14:00 comes after this opening at 13:00; if it counted, the
    // drawer would be closed.
    EXPECT_TRUE(must(CashDrawerLDAO::cashDrawerIsOpen()));
    EXPECT_EQ(must(CashDrawerLDAO::cashDrawerGetLastOpening())->id, reopened.id);
    cashDrawerDoc({.posOperation = "FC", .date = at(15), .deleted = true});
    EXPECT_EQ(must(CashDrawerLDAO::cashDrawerGetLastOpening())->id, reopened.id);
}

TEST_F(CashDrawerTest, StoreQueriesTakeDocumentsStrictlyAfterTheDate) {
    // Exactly at the limit given to the queries below, and so left out by both.
    cashDrawerDoc({.date = at(10)});
    const Doc after = cashDrawerDoc({.date = at(10, 1)});
    const Doc fresh = cashDrawerDoc({.date = at(11), .isNew = true});
    cashDrawerDoc({.date = at(12), .deleted = true});
    cashDrawerDoc({.date = at(9)});

    // The store of the engine in use.
    auto idsOf = [](const Result<std::vector<Doc>>& docs) {
        std::vector<int64_t> ids;
        for (const Doc& d : must(docs)) ids.push_back(d.id);
        return ids;
    };
    const bool sqlite = SessionService::isSqlite();
    // The two queries differ on new documents: the one for statistics drops the unfinished ticket
    // at 11:00, the other keeps it. Deleted ones are in neither.
    EXPECT_EQ(idsOf(sqlite ? CashDrawerSDAO().getDocumentsForStats(at(10)) : CashDrawerIDAO().getDocumentsForStats(at(10))),
              (std::vector<int64_t>{after.id}));
    EXPECT_EQ(idsOf(sqlite ? CashDrawerSDAO().getDocumentsAfterDate(at(10)) : CashDrawerIDAO().getDocumentsAfterDate(at(10))),
              (std::vector<int64_t>{after.id, fresh.id}));
}

TEST_F(CashDrawerTest, StatisticsWithoutOpeningOrWithoutModes) {
    // Without a cash mode the call fails instead of returning figures of zero, so callers must
    // check the result before using it.
    EXPECT_FALSE(CashDrawerLDAO::cashDrawerGetStat().ok());  // no point-of-sale mode: no cash mode
    EXPECT_FALSE(CashDrawerLDAO::cashDrawerComputeClosing().ok());

    cashDrawerModes();
    const StatCashDrawer stat = must(CashDrawerLDAO::cashDrawerGetStat());
    // With modes but no opening the call succeeds: the date is empty and the expected cash is 0.
    EXPECT_FALSE(stat.openingDate.has_value());
    EXPECT_EQ(stat.expectedCash, 0.0);
    std::vector<std::string> modes;
    for (const DocPayment& l : stat.salesPayments) modes.push_back(l.paymentModeCode);
    // Modes come in their point-of-sale order, CASH 1 before CARD 2. BANK has order 0 and no line
    // of its own; the last line, "?", gathers payments in modes that the point of sale does not
    // know.
    EXPECT_EQ(modes, (std::vector<std::string>{"CASH", "CARD", "?"}));
    EXPECT_EQ(stat.ordersPayments.size(), 3u);
}

TEST_F(CashDrawerTest, StatisticsAndClosingAgreeOnTheCashSinceTheOpening) {
    cashDrawerModes();
    cashDrawerJournal("POS", "CD");
    cashDrawerJournal("ORD", "CO");
    cashDrawerJournal("INV", "VF");
    cashDrawerDoc({.posOperation = "FC", .date = at(8), .payments = {{"CASH", 100}}});
    cashDrawerDoc({.date = at(7), .payments = {{"CASH", 999}}});  // before the opening
    cashDrawerDoc({.date = at(9), .payments = {{"CASH", 20}, {"CARD", 30}}, .amountToPay = 50});
    cashDrawerDoc({.posOperation = "DD", .date = at(9, 5), .payments = {{"CASH", -5}}});
    cashDrawerDoc({.posOperation = "RD", .date = at(9, 10), .payments = {{"CASH", 8}}});
    cashDrawerDoc({.posOperation = "PF", .date = at(9, 12), .payments = {{"CASH", 0}}});  // zero is cash out
    cashDrawerDoc({.posOperation = "TB", .date = at(9, 13)});                              // no line at all
    // Another journal type: its cash counts, it is not a sale.
    cashDrawerDoc({.journalId = "INV", .journalType = "VF", .date = at(9, 20), .payments = {{"CASH", 1.1}},
                   .amountToPay = 1.1});
    // An order paid by card and in a mode the point of sale does not know.
    cashDrawerDoc({.journalId = "ORD", .journalType = "CO", .date = at(9, 30),
                   .payments = {{"CARD", 12.345}, {"BANK", 7}}, .amountToPay = 19.35});
    // A ticket still being rung up is not settled: counted by neither.
    cashDrawerDoc({.date = at(9, 40), .payments = {{"CASH", 500}}, .isNew = true});
    // A deposit: its money is the order's payment line, the deposit document does not add it again.
    cashDrawerDoc({.posOperation = "AC", .date = at(9, 50), .payments = {{"CASH", 40}}});
    // The order that the deposit above belongs to. Counting both documents would bring 80 into the
    // drawer instead of 40.
    cashDrawerDoc({.journalId = "ORD", .journalType = "CO", .date = at(9, 50), .payments = {{"CASH", 40}},
                   .amountToPay = 40});

    const StatCashDrawer stat = must(CashDrawerLDAO::cashDrawerGetStat());
    EXPECT_EQ(stat.openingDate, at(8));
    EXPECT_EQ(stat.agentName, "AG1");  // no agent of that code: the code
    EXPECT_EQ(stat.startingCash, 100.0);
    EXPECT_EQ(stat.cashPayments, 61.1);  // 20 + 1.1 + 40
    EXPECT_EQ(stat.cashOut, -5.0);
    EXPECT_EQ(stat.cashIn, 8.0);
    // 100 at the opening + 61.1 paid in cash - 5 taken out + 8 put in = 164.1.
    EXPECT_EQ(stat.expectedCash, 164.1);
    // The ticket of 9:00 alone: documents with an operation are not sales, nor is the one of type
    // VF.
    EXPECT_EQ(stat.salesCount, 1);
    EXPECT_EQ(stat.salesNetTotal, 50.0);
    EXPECT_EQ(cashDrawerAmounts(stat.salesPayments), (std::vector<double>{20, 30, 0}));
    EXPECT_EQ(stat.ordersCount, 2);
    // 19.35 + 40, taken from the amounts to pay.
    EXPECT_EQ(stat.ordersNetTotal, 59.35);
    // In the order CASH, CARD, "?": 12.345 is rounded to 12.35, and the 7 paid by BANK falls under
    // "?".
    EXPECT_EQ(cashDrawerAmounts(stat.ordersPayments), (std::vector<double>{40, 12.35, 7}));
    EXPECT_NE(logText().find("payment mode 'BANK' unknown"), std::string::npos);

    const std::vector<DocPayment> closing = must(CashDrawerLDAO::cashDrawerComputeClosing());
    // The closing has a line for CASH and one for CARD but none for "?", so the 7 paid by BANK is
    // not in it.
    ASSERT_EQ(closing.size(), 2u);
    EXPECT_EQ(closing[0].paymentModeCode, "CASH");
    // Card money of sales and orders is joined here: 30 + 12.35 = 42.35. The cash is the same
    // figure as in the statistics.
    EXPECT_EQ(cashDrawerComputed(closing), (std::vector<double>{stat.expectedCash, 42.35}));
    // The expected cash is repeated as text with two decimals.
    EXPECT_EQ(closing[0].comment, "164.10");
    EXPECT_EQ(cashDrawerAmounts(closing), (std::vector<double>{0, 0}));  // the counted amounts are the user's
}

// Amounts on half a cent: each line counts with the cents it is kept with on SQLite (a field of
// two decimals, rounded half away from zero on its binary value), then the cents are added, so both
// engines give the same closing and figures whatever the order of the lines.
TEST_F(CashDrawerTest, HalfCentAmountsCountWithTheirStoredCentsOnBothEngines) {
    cashDrawerModes();
    cashDrawerJournal("POS", "CD");
    // Payments of one sale, with the totals expected once the lines have been rounded one by one
    // and then added.
    struct Case {
        std::vector<double> card;
        std::vector<double> cash;
        double cardTotal;
        double cashTotal;  // the sale's cash, the opening's 100 not included
    };
    const std::vector<Case> cases = {
        {{30, 12.345}, {}, 42.35, 0},             // 42.345 added as doubles is 42.3449999... (42.34)
        {{12.345, 30}, {12.345, 12.345}, 42.35, 24.70},
        {{0.125, 0.125}, {}, 0.26, 0},            // an exact tie goes away from zero; added first: 0.25
        {{1.005, 1.005}, {}, 2.00, 0},            // just below the half in binary; added first: 2.01
        {{0.015, 0.015, 0.015}, {}, 0.03, 0},     // added first: 0.045, 0.04
        {{10, -2.675}, {-0.005, 0.005}, 7.33, 0},  // negatives mirror positives: -0.01 + 0.01
        {{}, {2.675, 0.125}, 0, 2.80},
    };
    int day = 4;
    for (const Case& c : cases) {
        // A case gets its own day, from 5 March on. Its later opening puts the documents of
        // earlier cases out of the count, so nothing needs deleting between cases.
        ++day;
        const DateTime opening = DateTime::local(2025, 3, day, 8, 0);
        cashDrawerDoc({.posOperation = "FC", .date = opening, .payments = {{"CASH", 100}}});
        CashDrawerDocShape sale{.date = DateTime::local(2025, 3, day, 9, 0)};
        // Card lines are stored before cash lines, while the results below still list CASH first.
        for (double a : c.card) sale.payments.push_back({"CARD", a});
        for (double a : c.cash) sale.payments.push_back({"CASH", a});
        cashDrawerDoc(sale);

        const StatCashDrawer stat = must(CashDrawerLDAO::cashDrawerGetStat());
        // Stops here if another opening was picked, since the figures would then mix in other
        // cases.
        ASSERT_EQ(stat.openingDate, opening);
        EXPECT_EQ(stat.cashPayments, c.cashTotal) << day;
        EXPECT_EQ(stat.expectedCash, 100 + c.cashTotal) << day;
        EXPECT_EQ(cashDrawerAmounts(stat.salesPayments), (std::vector<double>{c.cashTotal, c.cardTotal, 0})) << day;
        const std::vector<DocPayment> closing = must(CashDrawerLDAO::cashDrawerComputeClosing());
        EXPECT_EQ(cashDrawerComputed(closing), (std::vector<double>{100 + c.cashTotal, c.cardTotal})) << day;
    }
}

TEST_F(CashDrawerTest, ClosingWithoutOpeningStartsAtMidnightWithNothing) {
    cashDrawerModes();
    const DateTime today = DateTime::now().startOfDay();
    // One minute before midnight: without an opening, counting starts at 0:00 of the current day,
    // so these 70 stay out.
    cashDrawerDoc({.date = today.addSeconds(-60), .payments = {{"CASH", 70}}});  // yesterday
    cashDrawerDoc({.date = today.addSeconds(1), .payments = {{"CASH", 4}, {"CARD", 6}}});
    cashDrawerDoc({.posOperation = "DD", .date = today.addSeconds(2), .payments = {{"CASH", -1.5}}});

    const std::vector<DocPayment> closing = must(CashDrawerLDAO::cashDrawerComputeClosing());
    // Cash is 0 + 4 - 1.5 = 2.5, with no starting amount; the card line is 6.
    EXPECT_EQ(cashDrawerComputed(closing), (std::vector<double>{2.5, 6}));
    EXPECT_NE(logText().find("last cash drawer opening: none"), std::string::npos);
}

TEST_F(CashDrawerTest, DiscountOfRowsFollowsTheJournalsVatMode) {
    cashDrawerJournal("NOVAT", "CD", false);
    cashDrawerJournal("VAT", "CD", true);
    // One row and its expected discount: the full price with VAT less amountVatIncluded. VAT is
    // added to the unit price only when the journal's prices do not include it.
    struct Case {
        const char* journal;
        double pc, qty, unitPrice, vatPc, amountVatIncluded, expected;
    };
    // The rate pc only tells whether there is a discount; the amount is a difference. In the last
    // case 3 x 3.35 x 1.06 = 10.653, and 10.653 - 10.07 gives 0.58, whereas 5 % of 10.653 would
    // give 0.53.
    const std::vector<Case> cases = {
        {"NOVAT", 10, 2, 10, 21, 21.78, 2.42},  // 2 x 10 x 1.21 = 24.20
        {"VAT", 10, 2, 10, 21, 18, 2},
        {"VAT", 0, 2, 10, 21, 15, 0},  // no discount rate: not a discount
        {"NOVAT", 5, 3, 3.35, 6, 10.07, 0.58},  // 10.653 - 10.07, to the cent
    };
    for (const Case& c : cases) {
        Doc doc = cashDrawerDoc({.journalId = c.journal});
        DocRow row;
        row.doc_id = doc.id;
        row.docRowId = "CDR-" + doc.docId;
        row.sysUId = "uid-cdr-" + doc.docId;
        row.discountPc = c.pc;
        row.qty = c.qty;
        row.unitPrice = c.unitPrice;
        row.vatPc = c.vatPc;
        row.amountVatIncluded = c.amountVatIncluded;
        ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
        // The document leads to both inputs: its journal gives the VAT mode, its id the stored
        // row.
        EXPECT_EQ(must(CashDrawerLDAO::_cashDrawerGetDiscountAmount(doc)), c.expected) << c.journal << " " << c.pc;
    }
}

TEST_F(CashDrawerTest, ExampleDayFromOpeningToClosing) {
    cashDrawerModes();
    const Journal pos = cashDrawerJournal("POS", "CD");
    cashDrawerJournal("ORD", "CO");
    ASSERT_FALSE(must(CashDrawerLDAO::cashDrawerIsOpen()));

    // With this agent stored, the statistics show the name Alice for AG1; without one they fall
    // back to the code.
    AgentPos agent;
    agent.agentPosId = "AP1";
    agent.agentCode = "AG1";
    agent.name = "Alice";
    agent.sysUId = "uid-cd-agent";
    ASSERT_EQ(AgentPosLDAO::justSaveSync(agent), "");

    const Doc opening = must(CashDrawerLDAO::cashDrawerAddOpening(pos, "AG1"));
    ASSERT_TRUE(must(CashDrawerLDAO::cashDrawerIsOpen()));
    // The next documents are dated from the opening itself, because those at its very instant or
    // before it are not counted.
    const DateTime t0 = *opening.date;

    cashDrawerDoc({.date = t0.addSeconds(10), .payments = {{"CASH", 12.5}}, .amountToPay = 12.5});
    cashDrawerDoc({.date = t0.addSeconds(20), .payments = {{"CARD", 30.25}}, .amountToPay = 30.25});
    cashDrawerDoc({.journalId = "ORD", .journalType = "CO", .date = t0.addSeconds(30), .payments = {{"CASH", 25}},
                   .amountToPay = 100});
    // The deposit document of the order above. Its 25 must not be added to the order's 25: cash
    // payments are 12.5 + 25 = 37.5.
    cashDrawerDoc({.posOperation = "AC", .date = t0.addSeconds(30), .payments = {{"CASH", 25}}});
    const Doc expense = must(CashDrawerLDAO::cashDrawerAddTransaction(pos, "AG1"));
    // Read back from the store, so this checks what was saved and not just the returned object.
    EXPECT_EQ(must(DocLDAO::amountCash(*must(DocLDAO::getSync(expense.id)))), -10.0);

    const StatCashDrawer stat = must(CashDrawerLDAO::cashDrawerGetStat());
    EXPECT_EQ(stat.agentName, "Alice");
    EXPECT_EQ(stat.startingCash, 1000.0);
    EXPECT_EQ(stat.cashPayments, 37.5);
    EXPECT_EQ(stat.cashOut, -10.0);
    EXPECT_EQ(stat.cashIn, 0.0);
    // 1000 from the opening + 37.5 - 10 = 1027.5.
    EXPECT_EQ(stat.expectedCash, 1027.5);
    EXPECT_EQ(stat.salesCount, 2);
    EXPECT_EQ(stat.salesNetTotal, 42.75);
    EXPECT_EQ(stat.ordersCount, 1);

    std::vector<DocPayment> closing = must(CashDrawerLDAO::cashDrawerComputeClosing());
    EXPECT_EQ(cashDrawerComputed(closing), (std::vector<double>{1027.5, 30.25}));

    // The counted amounts are recorded: the drawer is closed.
    Doc close = must(DocLDAO::createInJournal(pos, "AG1", "CL", expense.date->addSeconds(60)));
    // The computed lines arrive with a counted amount of 0. Here the count matches what was
    // expected, and it must be filled in before the lines are handed to the document.
    for (DocPayment& line : closing) line.amount = line.amountComputed();
    close.setDocPayments(closing);
    ASSERT_EQ(DocLDAO::save(close), "");
    EXPECT_FALSE(must(CashDrawerLDAO::cashDrawerIsOpen()));
    // Carries nothing but the id, so the lines compared come from the store and not from the
    // document just saved.
    Doc storedClose;
    storedClose.id = close.id;
    EXPECT_EQ(cashDrawerAmounts(must(DocPaymentLDAO::getListByDocSync(storedClose))),
              (std::vector<double>{1027.5, 30.25}));
    // The closing is no cash movement: the figures stay as they were.
    EXPECT_EQ(must(CashDrawerLDAO::cashDrawerGetStat()).expectedCash, 1027.5);
}


// The figures and the closing count the documents strictly after the opening: one of the opening's
// own instant is not in the drawer's day, one a second later is.
TEST_F(CashDrawerTest, TheFiguresLeaveOutADocumentOfTheOpeningsInstant) {
    cashDrawerModes();
    cashDrawerJournal("POS", "CD");
    cashDrawerDoc({.posOperation = "FC", .date = at(8), .payments = {{"CASH", 100}}});
    struct Case {
        const char* what;
        int64_t seconds;  // from the opening
        double cash;
        bool counted;
    };
    // The cash amounts differ, so a wrong total tells which document slipped in: 107 for the
    // first, 120 for the second.
    const std::vector<Case> cases = {
        {"a second before", -1, 7, false},
        {"at the opening's instant", 0, 20, false},
        {"a second after", 1, 5, true},
    };
    // Running totals: documents pile up from case to case, and the expected figures stay at 0
    // until the third adds 5 and one sale.
    double counted = 0;
    int64_t sales = 0;
    for (const Case& c : cases) {
        cashDrawerDoc({.date = at(8).addSeconds(c.seconds), .payments = {{"CASH", c.cash}}, .amountToPay = c.cash});
        if (c.counted) {
            counted += c.cash;
            ++sales;
        }
        const StatCashDrawer stat = must(CashDrawerLDAO::cashDrawerGetStat());
        EXPECT_EQ(stat.salesCount, sales) << c.what;
        EXPECT_EQ(stat.cashPayments, counted) << c.what;
        EXPECT_EQ(stat.expectedCash, 100 + counted) << c.what;
        // The cash line comes first in the closing and must follow the same limit as the
        // statistics.
        EXPECT_EQ(must(CashDrawerLDAO::cashDrawerComputeClosing()).front().amountComputed(), 100 + counted) << c.what;
    }
}

// Whether the drawer is open: the latest opening or closing that is not deleted, by date; of two
// of the same instant, the one stored last.
TEST_F(CashDrawerTest, IsOpenIsTheLatestLiveOpeningOrClosing) {
    // One document to store: its operation, its hour on the fixed day and whether it is deleted.
    struct Step {
        const char* posOperation;
        int hour;
        bool deleted = false;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;  // stored in this order
        bool open;
        // A closed drawer still has a last opening: opened at 8 and closed at 18 gives open false
        // and openingHour 8.
        int openingHour;  // of the last opening; 0: none
    };
    const std::vector<Case> cases = {
        {"none", {}, false, 0},
        {"a sale only", {{"", 9}}, false, 0},
        {"opened then closed", {{"FC", 8}, {"CL", 18}}, false, 8},
        {"closed then opened", {{"CL", 8}, {"FC", 9}}, true, 9},
        {"stored out of date order", {{"FC", 9}, {"CL", 8}}, true, 9},
        {"a deleted opening", {{"CL", 8}, {"FC", 9, true}}, false, 0},
        {"a deleted opening after a live one", {{"FC", 7}, {"FC", 9, true}}, true, 7},
        {"a deleted closing", {{"FC", 8}, {"CL", 9, true}}, true, 8},
        {"a cash movement is no state change", {{"FC", 8}, {"CL", 9}, {"DD", 10}}, false, 8},
        {"closed and reopened at one instant: the later stored", {{"CL", 9}, {"FC", 9}}, true, 9},
        {"reopened and closed at one instant: the later stored", {{"FC", 9}, {"CL", 9}}, false, 9},
    };
    for (const Case& c : cases) {
        // The cases share the same day, so an opening left by the previous one could win over
        // those of this case.
        ASSERT_EQ(DocLDAO::deleteAllSync(), "");
        int64_t lastOpening = 0;
        for (const Step& s : c.steps) {
            const Doc d = cashDrawerDoc({.posOperation = s.posOperation, .date = at(s.hour), .deleted = s.deleted});
            // Keeps the id of the live opening expected to be found. It stays 0 when the case has
            // none, as with a deleted opening alone.
            if (std::string(s.posOperation) == "FC" && !s.deleted && s.hour == c.openingHour) lastOpening = d.id;
        }
        EXPECT_EQ(must(CashDrawerLDAO::cashDrawerIsOpen()), c.open) << c.what;
        const std::optional<Doc> opening = must(CashDrawerLDAO::cashDrawerGetLastOpening());
        // 0 stands for no opening on both sides, which lets one comparison cover the cases with
        // and without one.
        EXPECT_EQ(opening ? opening->id : 0, lastOpening) << c.what;
    }
}

}  // namespace
}  // namespace neska

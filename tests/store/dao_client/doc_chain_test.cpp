/*
 * Follows documents through the steps from offer to order, delivery, invoice and credit note, and
 * checks what is stored on both sides afterwards. DocLDAO::transform copies a whole document into
 * another journal and writes the link on the source; DocLDAO::genDelivery makes a delivery from
 * chosen quantities of order rows, linked row by row. Both point the caller's Doc at the new
 * document when they succeed. Documents, rows and stock are reread from the store, and a failed
 * step must leave the source unlinked. A second fixture adds a test server that gives the numbers.
 */
#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/use.h"
#include "model/om_api/base_convert.h"
#include "model/om_api/journal.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/thread_object_db.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
#include "store/services/store_faults.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using test::must;

class DocChainTest : public test::FolderTest {
protected:
    // One item and eleven journals: five for the customer chain, five for the supplier chain, and
    // REQ. The tests read a journal's type back from here instead of repeating it.
    void SetUp() override {
        test::FolderTest::SetUp();
        Item item;
        item.itemId = "BOX";
        item.names = {"Box"};
        item.stockMethod = 1;
        item.sysUId = "uid-item-chain-BOX";
        ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
        for (const auto& [id, type] : std::vector<std::pair<std::string, std::string>>{
                 {"OFF", "CP"}, {"ORD", "CO"}, {"DLV", "CD"}, {"INV", "CI"}, {"CRN", "CC"},
                 {"SOF", "SP"}, {"SOR", "SO"}, {"SDL", "SD"}, {"SIN", "SI"}, {"SCR", "SC"}, {"REQ", "CA"}})
            test::storeJournal(id, type);
    }
    static Doc chainDoc(const std::string& journalId, const std::string& type) {
        return test::storeDoc(journalId, type, "", "", "CH");
    }
    // Makes a row of BOX at a price of 10 in warehouse W1, works out its amounts before the save
    // and returns the saved row, whose id and docRowId the tests use to find it again. A quantity
    // of 3 gives an amount of 30.
    static DocRow chainRow(const Doc& doc, double qty, const std::string& status = "") {
        DocRow row = must(DocRowLDAO::newWithDoc(doc));
        row.itemId = "BOX";
        row.name = "Box";
        row.qty = qty;
        row.unitPrice = 10.0;
        row.status = status;
        row.warehouseCode = "W1";
        DocRowLDAO::rowUpdateAmount(row, false);
        EXPECT_EQ(DocRowLDAO::save(row, doc), "");
        return row;
    }
    // A document that is gone comes back as an empty Doc, so the comparison that follows fails
    // with a message instead of the access throwing.
    static Doc chainStored(int64_t id) { return must(DocLDAO::getSync(id)).value_or(Doc()); }
    static DocRow chainStoredRow(int64_t id) { return must(DocRowLDAO::getSync(id)).value_or(DocRow()); }
    static std::vector<DocRow> chainRows(const Doc& doc) { return must(DocRowLDAO::getListOfDoc(doc)); }
    static int64_t chainDocCount() { return must(DocLDAO::countAll()); }
    static int64_t chainRowCount() { return must(DocRowLDAO::countAll()); }
    static double chainStock() {
        return must(InventoryLDAO::getByItemColorWarehouseBatchSerial("BOX", "", "W1", "")).stockQty;
    }
    // doc is passed by reference because a successful transform turns it into the new document; a
    // caller who still needs the source must copy it or keep its id. status goes on the source,
    // the dates and the reference on the new document.
    static std::pair<std::optional<Doc>, std::string> chainTransform(Doc& doc, const std::string& journalId,
                                                                     const std::string& status = "TR") {
        return DocLDAO::transform(doc, journalId, DateTime::local(2025, 4, 1, 9, 0), DateTime::local(2025, 5, 1),
                                  status, "ref-" + journalId, "");
    }
    // Names a row by its docRowId and gives the quantities to deliver, which are added up: 1 and
    // -1 deliver nothing.
    static DocRowIdQtys chainQty(const DocRow& row, std::vector<double> qtys) {
        DocRowIdQtys entry;
        entry.docRowId = row.docRowId;
        entry.qtys = std::move(qtys);
        return entry;
    }
};

// Each step starts from the document the previous one made, so five journals give four transforms
// per chain, and the customer and supplier chains must behave alike.
TEST_F(DocChainTest, EveryStepOfTheChainMakesTheNextDocumentAndLinksTheSource) {
    const std::vector<std::vector<std::string>> chains = {{"OFF", "ORD", "DLV", "INV", "CRN"},
                                                          {"SOF", "SOR", "SDL", "SIN", "SCR"}};
    for (const std::vector<std::string>& chain : chains) {
        Doc current = chainDoc(chain[0], must(JournalLDAO::getByJournalIdSync(chain[0]))->type);
        chainRow(current, 3.0);
        for (size_t step = 1; step < chain.size(); ++step) {
            SCOPED_TRACE(current.journalId + " -> " + chain[step]);
            const std::string targetType = must(JournalLDAO::getByJournalIdSync(chain[step]))->type;
            const auto& targets = JournalLDAO::map().at(current.journalType);
            EXPECT_NE(std::find(targets.begin(), targets.end(), targetType), targets.end());
            // What was paid passes on only from a customer delivery.
            current.amountPaid = 7.5;
            ASSERT_EQ(DocLDAO::justSaveSync(current), "");
            const std::vector<DocRow> sourceRows = chainRows(current);
            const int64_t sourceId = current.id;
            const std::string sourceDocId = current.docId;

            // A copy, since transform overwrites its argument and current is still needed for the
            // comparisons.
            Doc work = current;
            auto [made, message] = chainTransform(work, chain[step], "T" + std::to_string(step));
            ASSERT_EQ(message, "");
            ASSERT_TRUE(made);
            EXPECT_EQ(work.id, made->id);
            EXPECT_NE(made->id, sourceId);
            EXPECT_NE(made->docId, sourceDocId);
            const Doc back = chainStored(made->id);
            EXPECT_EQ(back.journalId, chain[step]);
            EXPECT_EQ(back.journalType, targetType);
            EXPECT_GT(back.number, 0);
            const bool invoiceLike = targetType == "CI" || targetType == "CC" || targetType == "SI" || targetType == "SC";
            // Invoices and credit notes start with asterisks where the others start blank. They
            // are no link to another document: a type SI with them is still offered a credit note
            // in the test of the next step.
            EXPECT_EQ(back.journalId2, invoiceLike ? "********" : "");
            EXPECT_EQ(back.number2.value_or(-1), 0);
            EXPECT_DOUBLE_EQ(back.amountPaid, current.journalType == "CD" ? 7.5 : 0.0);
            EXPECT_EQ(back.yourReference, "ref-" + chain[step]);
            EXPECT_EQ(back.dueDate, DateTime::local(2025, 5, 1));
            EXPECT_EQ(back.date, DateTime::local(2025, 4, 1, 9, 0));
            EXPECT_EQ(back.updateType, 0);
            EXPECT_FALSE(back.structuredCommunication.empty());
            EXPECT_EQ(back.structuredCommunication, DocLDAO::getStructuredCommunication(back));
            EXPECT_DOUBLE_EQ(back.amountToPay, 30.0);

            const std::vector<DocRow> rows = chainRows(back);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].rowOrder, 1);
            EXPECT_EQ(rows[0].number, back.number);
            EXPECT_EQ(rows[0].journalId, chain[step]);
            // A transform links whole documents, so the copied row has no docRowId2; a delivery
            // made from an order fills it on each row.
            EXPECT_TRUE(rows[0].docRowId2.empty());
            EXPECT_NE(rows[0].docRowId, sourceRows[0].docRowId);
            EXPECT_DOUBLE_EQ(rows[0].qty, 3.0);
            EXPECT_DOUBLE_EQ(rows[0].dlv, 0.0);

            const Doc source = chainStored(sourceId);
            // The source finds its successor by journal and number, both stored on it along with
            // the status given to transform.
            EXPECT_EQ(source.journalId2, back.journalId);
            EXPECT_EQ(source.number2.value_or(0), back.number);
            EXPECT_EQ(source.updateType, 3);
            EXPECT_EQ(source.status, "T" + std::to_string(step));
            // The row is copied, not moved: the source keeps its own one under the same key.
            EXPECT_EQ(chainRows(source).size(), 1u);
            EXPECT_EQ(chainRows(source)[0].docRowId, sourceRows[0].docRowId);
            current = back;
        }
    }
}

TEST_F(DocChainTest, RefusalsAndAFailingStepLeaveNothing) {
    Doc order = chainDoc("ORD", "CO");
    const DocRow orderRow = chainRow(order, 4.0);
    Doc ghost = order;
    ghost.id = 999999;
    struct Refusal {
        const char* why;
        Doc* doc;
        std::string journal;
        std::string message;
    };
    const std::vector<Refusal> refusals = {
        {"no journal", &order, "", TS::l("1417^Journal is empty")},
        {"unknown journal", &order, "NOPE", TS::lArgs("1395^Journal '{0}' not found", {"NOPE"})},
        {"unknown document", &ghost, "INV", TS::lArgs("1418^Document {0} not found", {"999999"})},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.why);
        Doc work = *r.doc;
        auto [made, message] = chainTransform(work, r.journal);
        EXPECT_FALSE(made);
        EXPECT_EQ(message, r.message);
        // genDelivery checks the journal and the document in the same way and gives the same
        // messages, although the row and its quantity are valid here.
        auto [delivery, deliveryMessage] =
            DocLDAO::genDelivery(work, r.journal, DateTime::local(2025, 4, 1), {orderRow}, {chainQty(orderRow, {1})}, "");
        EXPECT_FALSE(delivery);
        EXPECT_EQ(deliveryMessage, r.message);
        EXPECT_EQ(work.id, r.doc->id);
    }

    // The rows of the new document are refused by the store: neither operation leaves anything.
    const int64_t docs = chainDocCount();
    const int64_t rowCount = chainRowCount();
    const double stock = chainStock();
    // The fault strikes inserts of rows in INV or DLV and leaves heads and the order's own rows
    // alone, so whatever was written before the new rows has to be undone. The cast holds because
    // the fault is set for DocRow records.
    StoreFaults::failPuts("DocRow", "row refused", StoreFaults::Put::insert, [](const BaseConvert& r) {
        const std::string& journal = static_cast<const DocRow&>(r).journalId;
        return journal == "INV" || journal == "DLV";
    });
    // order itself is passed to both calls, so its id, key and journal must be back at these
    // values when they fail.
    const Doc given = order;
    auto [made, message] = chainTransform(order, "INV");
    EXPECT_FALSE(made);
    EXPECT_NE(message.find("row refused"), std::string::npos) << message;
    EXPECT_EQ(order.id, given.id);
    EXPECT_EQ(order.docId, given.docId);
    EXPECT_EQ(order.journalId, "ORD");

    auto [delivery, deliveryMessage] = DocLDAO::genDelivery(order, "DLV", DateTime::local(2025, 4, 1), {orderRow},
                                                            {chainQty(orderRow, {2})}, "");
    EXPECT_FALSE(delivery);
    EXPECT_NE(deliveryMessage.find("row refused"), std::string::npos) << deliveryMessage;
    EXPECT_EQ(order.id, given.id);
    EXPECT_EQ(order.journalId, "ORD");
    StoreFaults::clear();

    EXPECT_EQ(chainDocCount(), docs);
    EXPECT_EQ(chainRowCount(), rowCount);
    EXPECT_DOUBLE_EQ(chainStock(), stock);
    const Doc source = chainStored(given.id);
    EXPECT_TRUE(source.journalId2.empty());
    EXPECT_EQ(source.updateType, given.updateType);
    EXPECT_EQ(source.status, given.status);
    EXPECT_DOUBLE_EQ(chainStoredRow(orderRow.id).dlv, 0.0);
    EXPECT_EQ(source.isClosed, 0);
}

TEST_F(DocChainTest, DeliveriesAreRecountedOnTheOrderUntilItCloses) {
    Doc order = chainDoc("ORD", "CO");
    // Rows of 5, 2 and 1; the last one has status X, which must stay whatever is delivered on it.
    const DocRow a = chainRow(order, 5.0);
    const DocRow b = chainRow(order, 2.0);
    const DocRow closed = chainRow(order, 1.0, "X");
    const std::vector<DocRow> orderRows = chainRows(order);
    const double stock = chainStock();
    EXPECT_EQ(must(DocLDAO::getTextTransformTo(chainStored(order.id))), TS::l("1415^Delivery"));

    // b's quantities add up to 0: no row, and the counter does not move.
    Doc work = chainStored(order.id);
    // Delivered here: 3 of a, 1 - 1 = 0 of b and 1 of the closed row, so two rows are made and 4
    // pieces leave the stock.
    auto [first, message] = DocLDAO::genDelivery(work, "DLV", DateTime::local(2025, 4, 2), orderRows,
                                                 {chainQty(a, {3}), chainQty(b, {1, -1}), chainQty(closed, {1})}, "");
    ASSERT_EQ(message, "");
    ASSERT_TRUE(first);
    EXPECT_EQ(work.id, first->id);
    EXPECT_EQ(first->journalId, "DLV");
    EXPECT_EQ(first->number, 0);
    std::vector<DocRow> made = chainRows(*first);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].rowOrder, 1);
    EXPECT_EQ(made[1].rowOrder, 2);
    // docRowId2 of a delivered row holds the docRowId of its order row, which is the link between
    // the two documents.
    EXPECT_EQ(made[0].docRowId2, a.docRowId);
    EXPECT_EQ(made[1].docRowId2, closed.docRowId);
    EXPECT_DOUBLE_EQ(made[0].qty, 3.0);
    EXPECT_EQ(made[0].warehouseCode, "W1");
    EXPECT_DOUBLE_EQ(made[0].amount, 30.0);
    EXPECT_DOUBLE_EQ(chainStock(), stock - 4.0);

    struct RowState {
        const DocRow* row;
        double dlv;
        const char* status;
    };
    for (const RowState& s : std::vector<RowState>{{&a, 3.0, ""}, {&b, 0.0, ""}, {&closed, 1.0, "X"}}) {
        const DocRow back = chainStoredRow(s.row->id);
        EXPECT_DOUBLE_EQ(back.dlv, s.dlv) << s.row->qty;
        EXPECT_EQ(back.status, s.status) << s.row->qty;
    }
    Doc partly = chainStored(order.id);
    EXPECT_EQ(partly.isClosed, 0);
    // Some rows are still open, so the order stays open with status PD and a delivery is still the
    // next step.
    EXPECT_EQ(partly.status, "PD");
    EXPECT_EQ(must(DocLDAO::getTextTransformTo(partly)), TS::l("1415^Delivery"));

    // The rest: every row delivered, the order closes.
    Doc again = chainStored(order.id);
    // a reaches 3 + 2 = 5 and b 0 + 2 = 2, both their full quantity, so they get status V. The X
    // row is no obstacle to closing, and the order becomes CL with nothing left to offer.
    auto [second, secondMessage] = DocLDAO::genDelivery(again, "DLV", DateTime::local(2025, 4, 3), chainRows(partly),
                                                        {chainQty(a, {2}), chainQty(b, {2})}, "W2");
    ASSERT_EQ(secondMessage, "");
    ASSERT_TRUE(second);
    made = chainRows(*second);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].warehouseCode, "W1");  // the order row's own warehouse wins
    for (const RowState& s : std::vector<RowState>{{&a, 5.0, "V"}, {&b, 2.0, "V"}, {&closed, 1.0, "X"}}) {
        const DocRow back = chainStoredRow(s.row->id);
        EXPECT_DOUBLE_EQ(back.dlv, s.dlv) << s.row->qty;
        EXPECT_EQ(back.status, s.status) << s.row->qty;
    }
    const Doc full = chainStored(order.id);
    EXPECT_EQ(full.isClosed, 1);
    EXPECT_EQ(full.status, "CL");
    EXPECT_EQ(must(DocLDAO::getTextTransformTo(full)), "");
}

// The stock after every path of the chain counts each good once: where a document really moves
// it (a delivery, an invoice or credit note of its own), never again in what is made from it;
// and an edit or a delete of a copied row moves only what that row counted.
TEST_F(DocChainTest, TheStockCountsEachPathOfTheChainOnce) {
    ASSERT_EQ(Use::saveSync("ORDER", true), "");
    const Item box = must(ItemLDAO::getByItemIdSync("BOX")).value();
    struct Step {
        // next works on the latest document, deliver makes a part delivery from the starting one,
        // and fromStart transforms the starting one.
        enum { next, deliver, fromStart } how;
        const char* journal;
        double qty;  // delivered
        double stock;
    };
    struct Case {
        const char* why;
        const char* start;
        std::vector<Step> steps;
        // Measured from the start of the case, like the stock of each step. An invoice from an
        // offer moves its own goods, so 4 pieces give -4 and deletion gives 0; one made from a
        // delivery moves nothing, so both stay at -3.
        double afterEdit;  // the last document's row one more
        double afterDelete;
    };
    const std::vector<Case> cases = {
        {"offer to invoice", "OFF", {{Step::next, "INV", 0, -3}}, -4, 0},
        {"delivery to invoice", "DLV", {{Step::next, "INV", 0, -3}}, -3, -3},
        {"invoice to credit note", "INV", {{Step::next, "CRN", 0, 0}}, 1, -3},
        {"delivery to invoice to credit note", "DLV", {{Step::next, "INV", 0, -3}, {Step::next, "CRN", 0, 0}}, 1, -3},
        {"order to part delivery to the rest, then the order invoiced",
         "ORD",
         {{Step::deliver, "DLV", 2, -2}, {Step::deliver, "DLV", 1, -3}, {Step::fromStart, "INV", 0, -3}},
         -3,
         -3},
        {"order to part delivery, the delivery invoiced",
         "ORD",
         {{Step::deliver, "DLV", 2, -2}, {Step::next, "INV", 0, -2}},
         -2,
         -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Read anew for each case, since documents of earlier cases stay stored and keep their
        // effect on the stock.
        const double base = chainStock();
        Doc start = chainDoc(c.start, must(JournalLDAO::getByJournalIdSync(c.start))->type);
        DocRow typed = must(DocRowLDAO::newWithDoc(start));
        typed.itemId = "BOX";
        typed.qty = 3.0;
        typed.unitPrice = 10.0;
        typed.warehouseCode = "W1";
        ASSERT_EQ(DocRowLDAO::saveDocAndRow(start, typed, &box), "");
        Doc current = chainStored(start.id);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.journal);
            // Read again from the store because the previous step changed the stored source, and
            // work is replaced by the new document.
            Doc work = chainStored(step.how == Step::next ? current.id : start.id);
            std::pair<std::optional<Doc>, std::string> made =
                step.how == Step::deliver
                    ? DocLDAO::genDelivery(work, step.journal, DateTime::local(2025, 4, 2), chainRows(work),
                                           {chainQty(typed, {step.qty})}, "")
                    : chainTransform(work, step.journal);
            ASSERT_EQ(made.second, "");
            ASSERT_TRUE(made.first);
            current = chainStored(made.first->id);
            // The delivery is numbered by its terminating save, as the caller does.
            if (current.number == 0) {
                ASSERT_EQ(DocLDAO::setNumberAndJustSaveSync(current), "");
            }
            for (const DocRow& row : chainRows(current)) EXPECT_TRUE(row.isStockApplied);
            // For the order in two deliveries the change goes from 0 to -2 and -3, and the invoice
            // made from the order then leaves it at -3.
            EXPECT_DOUBLE_EQ(chainStock(), base + step.stock);
        }
        DocRow copied = chainRows(current).at(0);
        // For the credit note after an invoice: 3 pieces back cancel the -3, a fourth gives +1,
        // and deleting the row takes the 4 away again, so -3 remains.
        copied.qty += 1.0;
        ASSERT_EQ(DocRowLDAO::saveDocAndRow(current, copied, &box), "");
        EXPECT_DOUBLE_EQ(chainStock(), base + c.afterEdit);
        ASSERT_EQ(DocRowLDAO::rowDelete(current, 1), "");
        EXPECT_DOUBLE_EQ(chainStock(), base + c.afterDelete);
    }
}

// A journal change of a document made in the chain keeps its rows' stock as the chain decided:
// an invoice of a delivery still moves nothing, one of an offer moves its goods to the new
// journal's warehouse; the source's link follows, so that a second change decides the same.
TEST_F(DocChainTest, AJournalChangeOfACopyKeepsTheStockTheChainCounted) {
    // INV2 differs from INV in its warehouse W2, so a move between them shows whether the row's
    // goods go along.
    test::storeJournal("INV2", "CI", "W2");
    const Item box = must(ItemLDAO::getByItemIdSync("BOX")).value();
    const auto stockAt = [](const std::string& warehouse) {
        return must(InventoryLDAO::getByItemColorWarehouseBatchSerial("BOX", "", warehouse, "")).stockQty;
    };
    const struct {
        const char* start;
        // Changes at W1 and W2 after each move. From DLV the goods left W1 with the delivery, so
        // the invoice shifts nothing. From OFF the invoice took them itself: going to INV2 gives 3
        // back to W1 and takes 3 from W2, and going back reverses that.
        double inInv2[2];  // W1, W2 after the move to INV2
        double backInInv[2];
    } cases[] = {{"DLV", {-3, 0}, {-3, 0}}, {"OFF", {0, -3}, {-3, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        const double base[2] = {stockAt("W1"), stockAt("W2")};
        Doc start = chainDoc(c.start, must(JournalLDAO::getByJournalIdSync(c.start))->type);
        DocRow typed = must(DocRowLDAO::newWithDoc(start));
        typed.itemId = "BOX";
        typed.qty = 3.0;
        typed.warehouseCode = "W1";
        ASSERT_EQ(DocRowLDAO::saveDocAndRow(start, typed, &box), "");
        Doc work = chainStored(start.id);
        auto [invoice, message] = chainTransform(work, "INV");
        ASSERT_EQ(message, "");
        ASSERT_TRUE(invoice);
        // In both cases 3 pieces have left W1 by now, through the delivery or through the invoice,
        // so the start is the same and the moves tell the two apart.
        ASSERT_DOUBLE_EQ(stockAt("W1"), base[0] - 3);

        Doc doc = chainStored(invoice->id);
        for (const auto& [to, stock] : {std::pair{"INV2", c.inInv2}, std::pair{"INV", c.backInInv}}) {
            SCOPED_TRACE(to);
            auto journal = std::make_shared<const Journal>(must(JournalLDAO::getByJournalIdSync(to)).value());
            ASSERT_EQ(DocLDAO::changeJournal(doc, journal), "");
            EXPECT_DOUBLE_EQ(stockAt("W1"), base[0] + stock[0]);
            EXPECT_DOUBLE_EQ(stockAt("W2"), base[1] + stock[1]);
            EXPECT_EQ(chainStored(start.id).journalId2, to);
            for (const DocRow& row : chainRows(doc)) EXPECT_TRUE(row.isStockApplied);
            doc = chainStored(doc.id);
        }
    }
}

TEST_F(DocChainTest, LinkedDocumentsAreFoundBothWays) {
    Doc order = chainDoc("ORD", "CO");
    const DocRow row = chainRow(order, 2.0);
    Doc lonely = chainDoc("ORD", "CO");
    chainRow(lonely, 1.0);
    // Without links the list is empty and does not even hold the document's own id.
    EXPECT_TRUE(must(DocLDAO::getLinkedDocuments(lonely)).empty());
    EXPECT_TRUE(must(DocLDAO::getLinkedDocuments(lonely, true)).empty());

    Doc work = chainStored(order.id);
    auto [delivery, message] =
        DocLDAO::genDelivery(work, "DLV", DateTime::local(2025, 4, 2), chainRows(order), {chainQty(row, {2})}, "");
    ASSERT_EQ(message, "");
    ASSERT_TRUE(delivery);
    // The delivery is numbered by its terminating save, as the caller does.
    Doc numbered = chainStored(delivery->id);
    ASSERT_EQ(DocLDAO::setNumberAndJustSaveSync(numbered), "");
    Doc toInvoice = chainStored(delivery->id);
    auto [invoice, invoiceMessage] = chainTransform(toInvoice, "INV");
    ASSERT_EQ(invoiceMessage, "");
    ASSERT_TRUE(invoice);

    const Doc o = chainStored(order.id);
    const Doc d = chainStored(delivery->id);
    const Doc i = chainStored(invoice->id);
    struct Case {
        const char* why;
        const Doc* doc;
        bool stopAtFirst;
        std::vector<int64_t> ids;
    };
    // With links, a full list starts with the document's own id; with stopAtFirst the first linked
    // document stands alone. The order and its delivery are tied by their rows, the delivery and
    // its invoice by journalId2 and number2. The order's list stops at the delivery: links are
    // followed one step, not through to the invoice.
    const std::vector<Case> cases = {
        {"order", &o, false, {o.id, d.id}},
        {"order, first", &o, true, {d.id}},
        {"delivery", &d, false, {d.id, o.id, i.id}},
        {"delivery, first", &d, true, {o.id}},
        {"invoice", &i, false, {i.id, d.id}},
        {"invoice, first", &i, true, {d.id}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(must(DocLDAO::getLinkedDocuments(*c.doc, c.stopAtFirst)), c.ids);
    }

    // A link to a document that is gone is skipped.
    Doc broken = chainStored(i.id);
    // INV 12345 does not exist, so the forward link yields nothing, while the delivery that points
    // to this invoice is still found.
    broken.journalId2 = "INV";
    broken.number2 = 12345;
    ASSERT_EQ(DocLDAO::justSaveSync(broken), "");
    EXPECT_EQ(must(DocLDAO::getLinkedDocuments(broken)), (std::vector<int64_t>{i.id, d.id}));
}

TEST_F(DocChainTest, ADbfBridgedFolderLinksByTheNewDocumentsKey) {
    setFolderKind("peppol");
    Doc delivery = chainDoc("DLV", "CD");
    chainRow(delivery, 1.0);
    Doc work = chainStored(delivery.id);
    auto [invoice, message] = chainTransform(work, "INV");
    // Set back before the two asserts, because a failing ASSERT leaves the test at once and would
    // skip a later reset; the reads below need the other kind again.
    setFolderKind("local-only");
    ASSERT_EQ(message, "");
    ASSERT_TRUE(invoice);
    setFolderKind("peppol");
    const Doc i = chainStored(invoice->id);
    // In this kind of folder the new document has no number yet, so number2 stays 0 and journalId2
    // holds its docId in place of the journal. Both directions of the search must understand that
    // form.
    EXPECT_EQ(i.number, 0);
    const Doc d = chainStored(delivery.id);
    EXPECT_EQ(d.journalId2, i.docId);
    EXPECT_EQ(d.number2.value_or(-1), 0);
    EXPECT_EQ(must(DocLDAO::getTextTransformTo(d)), "");
    EXPECT_EQ(must(DocLDAO::getLinkedDocuments(d)), (std::vector<int64_t>{d.id, i.id}));
    EXPECT_EQ(must(DocLDAO::getLinkedDocuments(i)), (std::vector<int64_t>{i.id, d.id}));
    EXPECT_EQ(must(DocLDAO::getLinkedDocuments(i, true)), (std::vector<int64_t>{d.id}));
    setFolderKind("local-only");
}

TEST_F(DocChainTest, TheNextStepFollowsTheTypeTheLinkAndTheOrderOption) {
    struct Case {
        const char* type;
        std::string journalId2;
        int64_t isClosed;
        bool orderOption;
        std::string text;
    };
    // A filled journalId2 or a closed document ends the chain, but the asterisks do not count as a
    // link. With the ORDER option off, SA and SP go straight to an invoice; with it on, CA leads
    // to a quotation and CP to an order.
    const std::vector<Case> cases = {
        {"CA", "", 0, true, TS::l("1412^Quotation, ...")},
        {"SA", "", 0, false, TS::l("1413^Invoice")},
        {"CA", "OFF", 0, true, ""},
        {"CP", "", 0, true, TS::l("1414^Order, ...")},
        {"SP", "", 0, false, TS::l("1413^Invoice")},
        {"CP", "ORD", 0, true, ""},
        {"CD", "", 0, false, TS::l("1413^Invoice")},
        {"SD", "SIN", 0, false, ""},
        {"CI", "", 0, false, TS::l("1416^Credit note")},
        {"SI", "********", 0, false, TS::l("1416^Credit note")},
        {"CI", "CRN", 0, false, ""},
        {"CI", "", 1, false, ""},
        {"CC", "", 0, false, ""},
        {"KT", "", 0, false, ""},
        {"CO", "", 0, false, ""},  // an order without rows has nothing to deliver
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.journalId2);
        ASSERT_EQ(Use::saveSync("ORDER", c.orderOption), "");
        // A Doc that is not stored is enough, as type, link and closed flag are set on it; for CO
        // the rows matter too, and there are none.
        Doc doc;
        doc.journalType = c.type;
        doc.journalId2 = c.journalId2;
        doc.isClosed = c.isClosed;
        EXPECT_EQ(must(DocLDAO::getTextTransformTo(doc)), c.text);
    }
}

// Runs against a test REST server that plays the part of the server giving document numbers; a
// test sets its answers before it transforms.
class DocChainCloudTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        test::RestFolderTest::SetUp();
        // Read by uuid when a document's post is not confirmed.
        rest.addTable("dochead");
        Item item;
        item.itemId = "BOX";
        item.names = {"Box"};
        item.sysUId = "uid-item-chain-cloud-BOX";
        ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
        test::storeJournal("DLV", "CD");
        test::storeJournal("INV", "CI");
    }
    // Sets the answer to the post that creates a document: with status 200 a document with the
    // given id and number, otherwise an error text. The handler captures by copy because it runs
    // after this method has returned.
    void chainServerAnswers(int status, int64_t sqlid, int64_t number) {
        rest.addTableRoute("POST", "docrowpay", [=](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            Doc d;
            d.externalIntId = sqlid;
            d.number = number;
            d.docId = "SRV";
            res.set_content(status == 200 ? d.toJsonText() : "Exception: disk full", "application/json");
        });
    }
};

TEST_F(DocChainCloudTest, TheServerNumbersOutsideTheTransactionAndTheFolderKeepsWhatTheServerHolds) {
    Doc delivery = test::storeDoc("DLV", "CD", "", "", "CC");
    DocRow row = must(DocRowLDAO::newWithDoc(delivery));
    row.itemId = "BOX";
    row.qty = 1;
    ASSERT_EQ(DocRowLDAO::save(row, delivery), "");
    const int64_t docs = must(DocLDAO::countAll());
    const int64_t rows = must(DocRowLDAO::countAll());

    struct Case {
        const char* why;
        int status;
        bool refuseRows;
        std::string message;  // a part of it
    };
    const std::vector<Case> cases = {
        {"the server refuses", 500, false, TS::l("1421^Cannot create the document on the server:\n")},
        // The server made its document before the rows were refused: the folder keeps that head.
        {"a row is refused after the server numbered", 200, true, "row refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        chainServerAnswers(c.status, 77, 5);
        if (c.refuseRows) {
            StoreFaults::failPuts("DocRow", "row refused", StoreFaults::Put::insert, [](const BaseConvert& r) {
                return static_cast<const DocRow&>(r).journalId == "INV";
            });
        }
        const int64_t posts = rest.requestsTo("POST", "docrowpay");
        const int64_t exports = SyncServiceExport::requestCount();
        Doc work = must(DocLDAO::getSync(delivery.id)).value();
        auto [made, message] = DocLDAO::transform(work, "INV", DateTime::local(2025, 4, 1), std::nullopt, "T", "", "");
        EXPECT_FALSE(made);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // One post in both cases: a failure after it does not lead to another, and no export is
        // asked for either.
        EXPECT_EQ(rest.requestsTo("POST", "docrowpay"), posts + 1);
        EXPECT_EQ(SyncServiceExport::requestCount(), exports);
        EXPECT_EQ(work.id, delivery.id);
        EXPECT_EQ(must(DocRowLDAO::countAll()), rows);
        EXPECT_TRUE(must(DocLDAO::getSync(delivery.id))->journalId2.empty());
        if (c.refuseRows) {
            // One document more than before: the head that the server numbered, without rows and
            // with the source still unlinked.
            EXPECT_EQ(must(DocLDAO::countAll()), docs + 1);
            const std::optional<Doc> kept = must(DocLDAO::getByJournalIdNumberSync("INV", 5));
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->externalIntId, 77);
            // The server already has this document, so the folder has nothing to send for it.
            EXPECT_FALSE(kept->isToSynchronize);
            EXPECT_TRUE(must(DocRowLDAO::getListOfDoc(*kept)).empty());
            // Taken away so that the successful run below can be given INV 5 again and counts one
            // INV head.
            ASSERT_EQ(DocLDAO::justDeleteSync(*kept), "");
            StoreFaults::clear();
        } else {
            EXPECT_EQ(must(DocLDAO::countAll()), docs);
        }
    }

    // The server is asked outside the transformation's transaction: while it numbers, the
    // folder's database is free and the head it numbers is stored.
    chainServerAnswers(200, 77, 5);
    std::vector<std::string> seenByServer;
    // On the object database a writer of its own on another thread: it could not begin while the
    // transformation held the database (it waits at most 5 s for it, then finishes once let go).
    std::thread writer;
    // Runs while transform waits for the answer. The captured references are good because the
    // locals they name live until the test ends, after that call has returned.
    rest.addTableRoute("POST", "docrowpay", [&](const httplib::Request&, httplib::Response& res) {
        if (onObjectDb()) {
            // Shared, because after the 5 second limit this handler returns while the thread may
            // still have to set the value.
            auto done = std::make_shared<std::promise<std::string>>();
            std::future<std::string> answer = done->get_future();
            writer = std::thread([done] {
                std::string seen = "?";
                try {
                    setFolderKind("logistics");
                    SessionService::setSqlite(false);
                    SyncAndStoreService::open("acme");
                    ObjectDb& db = ThreadObjectDb::get();
                    // The write changes nothing; finishing it is the proof that this thread could
                    // begin one.
                    ObjectDb::throwIfError(db.write([] { return std::string(); }));
                    int64_t heads = 0;
                    // Counts the INV heads, as each comparison adds 1 or 0; a head seen here was
                    // stored before the server gave its answer.
                    for (const Doc& d : db.find<Doc>(ObjectDbQuery{})) heads += d.journalId == "INV";
                    seen = std::to_string(heads);
                } catch (const std::exception& e) {
                    seen = e.what();
                }
                // Also reached after an exception, and done before the answer is given, so this
                // thread has closed the folder when the handler goes on.
                SyncAndStoreService::close();
                done->set_value(seen);
            });
            if (answer.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
                seenByServer.push_back("free");
                seenByServer.push_back(answer.get());
            } else {
                seenByServer.push_back("held");
            }
        } else {
            SQLite::Database other((FileTools::getDbDir("acme") / "acme.db").string(), SQLite::OPEN_READWRITE);
            try {
                // BEGIN IMMEDIATE asks for the write lock at once and throws if another connection
                // holds it; the rollback lets it go without a change.
                other.exec("BEGIN IMMEDIATE");
                other.exec("ROLLBACK");
                seenByServer.push_back("free");
            } catch (const std::exception& e) {
                seenByServer.push_back(e.what());
            }
            // Another connection sees committed rows alone, so a count of 1 shows that the head
            // was committed before the server answered.
            SQLite::Statement heads(other,
                                    "SELECT COUNT(*) FROM [" + DocSDAO().tableName() + "] WHERE [journalId] = 'INV'");
            seenByServer.push_back(heads.executeStep() ? std::to_string(heads.getColumn(0).getInt64()) : "?");
        }
        Doc d;
        d.externalIntId = 77;
        d.number = 5;
        d.docId = "SRV";
        res.set_content(d.toJsonText(), "application/json");
    });
    const int64_t exports = SyncServiceExport::requestCount();
    Doc work = must(DocLDAO::getSync(delivery.id)).value();
    auto [made, message] = DocLDAO::transform(work, "INV", DateTime::local(2025, 4, 1), std::nullopt, "T", "", "");
    // Joined before the asserts: destroying a thread that is still joinable ends the whole
    // program, and a failing ASSERT would lead to that.
    if (writer.joinable()) writer.join();
    ASSERT_EQ(message, "");
    ASSERT_TRUE(made);
    const Doc back = must(DocLDAO::getSync(made->id)).value();
    EXPECT_EQ(back.number, 5);
    EXPECT_EQ(back.externalIntId, 77);
    // The number and id come from the server, yet the head is marked to be sent, and one more
    // export is requested.
    EXPECT_TRUE(back.isToSynchronize);
    EXPECT_EQ(seenByServer, (std::vector<std::string>{"free", "1"}));
    EXPECT_EQ(SyncServiceExport::requestCount(), exports + 1);
    const Doc source = must(DocLDAO::getSync(delivery.id)).value();
    EXPECT_EQ(source.journalId2, "INV");
    EXPECT_EQ(source.number2.value_or(0), 5);
}

}  // namespace
}  // namespace neska

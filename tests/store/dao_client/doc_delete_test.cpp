/*
 * Drives the delete and restore of documents through the DAO layer and then reads the folder back,
 * so results are judged by stored heads, rows, payment lines and stock as well as by the object
 * passed in. A refused operation returns its message as text and a successful one returns an empty
 * string. The first fixture works on a folder alone, seeds two items and three journals, and
 * builds a paid invoice that several tests start from. The second adds a test server, whose
 * answers decide whether a deleted document may come back. Stock starts at zero, so the expected
 * figures are sums of the signed quantities each test has moved.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/record_id.h"
#include "model/om_api/base_convert.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_client/return_action_message.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"
#include "support/cloud_folder_test.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// The ASSERT leaves just this helper when it fails. Called from SetUp, such a fatal failure still
// keeps the test body from running, since GoogleTest checks for one after SetUp.
void deleteTestItem(const std::string& itemId) {
    Item item;
    item.itemId = itemId;
    item.names = {"Name of " + itemId};
    item.stockMethod = 1;
    item.sysUId = "uid-dd-item-" + itemId;
    ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
}

// The type drives what a row does to stock in these tests: "CI" and "CD" rows lower it, while a
// "CO" row of 10 leaves it at zero. The sysUId is built from the id, so two journals with
// different ids do not share one.
void deleteTestJournal(const std::string& id, const std::string& type, bool inputPayment) {
    Journal j;
    j.journalId = id;
    j.type = type;
    j.warehouseCode = "W1";
    j.isInputPayment = inputPayment;
    j.sysUId = "uid-dd-jnl-" + id;
    ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
}

// Helpers are static and take the document they work on, so the fixture holds no document of its
// own and each test may run several side by side.
class DocDeleteTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        for (const char* id : {"BOX", "CUP"}) deleteTestItem(id);
        deleteTestJournal("VF", "CI", true);
        deleteTestJournal("ORD", "CO", false);
        deleteTestJournal("DLV", "CD", false);
    }
    static Doc ddDoc(const std::string& journalId, const std::string& type) {
        return test::storeDoc(journalId, type, "", "", "DD");
    }
    // A row stored with its stock effect, priced at amount before VAT (21 %).
    static DocRow ddRow(const Doc& doc, const std::string& itemId, double qty, double amount) {
        DocRow row = must(DocRowLDAO::newWithDoc(doc));
        row.itemId = itemId;
        row.qty = qty;
        row.warehouseCode = "W1";
        row.vatCode = "21";
        row.vatPc = 21;
        row.amount = amount;
        row.amountVatIncluded = amount * 1.21;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns the row.
        EXPECT_EQ(DocRowLDAO::justSaveWithStockSync(row, doc), "");
        return row;
    }
    // Replaces the whole list of payments on the object and saves the document, so a second call
    // with fewer amounts drops the missing ones. The reference is not const: the caller's object
    // carries the new lines afterwards.
    static void ddPay(Doc& doc, const std::vector<double>& amounts) {
        std::vector<DocPayment> lines;
        for (double a : amounts) {
            DocPayment line = must(DocPaymentLDAO::create());
            line.amount = a;
            line.paymentModeCode = "CARD";
            lines.push_back(line);
        }
        doc.setDocPayments(lines);
        ASSERT_EQ(DocLDAO::save(doc), "");
    }
    // Stock is kept per item, colour, warehouse, batch and serial. The rows of this fixture set
    // just the item and "W1", hence the empty texts for the other three.
    static double ddStock(const std::string& itemId) {
        return must(InventoryLDAO::getByItemColorWarehouseBatchSerial(itemId, "", "W1", "")).stockQty;
    }
    // Reading by id also finds deleted records, which is how the tests look at a document or row
    // after its delete. An id that finds nothing gives a default object in place of an empty
    // optional.
    static Doc ddStored(int64_t id) { return must(DocLDAO::getSync(id)).value_or(Doc()); }
    static DocRow ddStoredRow(int64_t id) { return must(DocRowLDAO::getSync(id)).value_or(DocRow()); }
    // Counts live rows: the invoice below has three stored rows, one of them deleted, and counts
    // 2.
    static int64_t ddRowCount(const Doc& doc) { return must(DocRowLDAO::countSync(doc)); }
    static std::vector<double> ddPaid(const Doc& doc) {
        std::vector<double> out;
        for (const DocPayment& p : must(DocPaymentLDAO::getListByDocSync(doc))) out.push_back(p.amount);
        return out;
    }
    // An invoice of BOX x3 and CUP x2 paid 50 + 20, with a CUP row and a 5.00 line the user
    // removed before: those must stay removed whatever the document goes through.
    struct DdInvoice {
        Doc doc;
        DocRow box, cup, removedRow;
    };
    // Order matters here: rows come first, then the payments, whose save writes the head. Stock
    // for CUP goes to -2, then to -9 with the row of 7, and returns to -2 when that row is
    // deleted.
    static DdInvoice ddInvoice() {
        DdInvoice inv;
        inv.doc = ddDoc("VF", "CI");
        inv.box = ddRow(inv.doc, "BOX", 3, 100);
        inv.cup = ddRow(inv.doc, "CUP", 2, 50);
        inv.removedRow = ddRow(inv.doc, "CUP", 7, 10);
        EXPECT_EQ(DocRowLDAO::delete_(inv.removedRow), "");
        // Saving 50, 20 and 5 and then 50 and 20 is what makes the 5.00 line one that the user
        // removed, as opposed to one that was never stored.
        ddPay(inv.doc, {50, 20, 5});
        ddPay(inv.doc, {50, 20});
        return inv;
    }
};

TEST_F(DocDeleteTest, DeleteTakesBackTheInvoiceAndDeletingAgainRestoresWhatItTook) {
    DdInvoice inv = ddInvoice();
    Doc& doc = inv.doc;
    // Rows of 100 and 50 before VAT give 150 * 1.21 = 181.50. The payments of 70 are not taken off
    // this amount.
    ASSERT_EQ(ddStored(doc.id).amountToPay, 181.50);
    ASSERT_EQ(ddStock("BOX"), -3);
    ASSERT_EQ(ddStock("CUP"), -2);
    ASSERT_EQ(ddPaid(doc), (std::vector<double>{50, 20}));
    // Set on the object alone, so that the check on the stored head below shows the delete
    // clearing the flag and not saving it.
    doc.isEditing = true;

    ASSERT_EQ(DocLDAO::delete_(doc), "");
    EXPECT_TRUE(doc.deleted);
    const Doc gone = ddStored(doc.id);
    EXPECT_TRUE(gone.deleted);
    EXPECT_FALSE(gone.isEditing);
    EXPECT_EQ(ddRowCount(doc), 0);
    EXPECT_TRUE(ddStoredRow(inv.box.id).deleted);
    // The row keeps its quantity but no longer counts as applied to stock. A restore relies on
    // this to know that the quantity has to be moved again.
    EXPECT_FALSE(ddStoredRow(inv.box.id).isStockApplied);
    // The mark is the folder's own: the server never sees it.
    EXPECT_TRUE(ddStoredRow(inv.box.id).isDeletedWithDoc);
    EXPECT_EQ(ddStoredRow(inv.box.id).toJsonText().find("isDeletedWithDoc"), std::string::npos);
    EXPECT_TRUE(ddPaid(doc).empty());
    EXPECT_EQ(ddStock("BOX"), 0);
    EXPECT_EQ(ddStock("CUP"), 0);
    // The lookup by docId skips a deleted document although the lookup by id above still returned
    // it. That leaves the docId open to another document.
    EXPECT_FALSE(must(DocLDAO::getByDocIdSync(doc.docId)).has_value());

    // Deleting a deleted document restores it, with its own rows, lines and stock.
    ASSERT_EQ(DocLDAO::delete_(doc), "");
    EXPECT_FALSE(doc.deleted);
    const Doc back = ddStored(doc.id);
    EXPECT_FALSE(back.deleted);
    EXPECT_EQ(back.amountToPay, 181.50);
    EXPECT_EQ(ddRowCount(doc), 2);
    // This row was deleted before the document was, so the restore must pass over it. Bringing it
    // back would give 3 rows and a CUP stock of -9 in place of -2.
    EXPECT_TRUE(ddStoredRow(inv.removedRow.id).deleted);
    for (int64_t id : {inv.box.id, inv.cup.id}) {
        const DocRow row = ddStoredRow(id);
        EXPECT_FALSE(row.deleted);
        EXPECT_TRUE(row.isStockApplied);
        // The mark is cleared by the restore, so a row that the user deletes later is not mistaken
        // for one that went with its document.
        EXPECT_FALSE(row.isDeletedWithDoc);
    }
    EXPECT_EQ(ddPaid(doc), (std::vector<double>{50, 20}));
    EXPECT_EQ(ddStock("BOX"), -3);
    EXPECT_EQ(ddStock("CUP"), -2);

    // A second round trip moves the same quantities, never twice.
    ASSERT_EQ(DocLDAO::softDelete(doc), "");
    EXPECT_EQ(ddStock("CUP"), 0);
    ASSERT_EQ(DocLDAO::undelete(doc), "");
    EXPECT_EQ(ddStock("CUP"), -2);
    EXPECT_EQ(ddPaid(doc), (std::vector<double>{50, 20}));
    EXPECT_EQ(ddStored(doc.id).amountToPay, 181.50);
}

// A deleted document takes no write: neither a new row (whose stock would move), nor a save, nor
// a termination; the object held before the delete, not knowing it, is refused as well.
TEST_F(DocDeleteTest, ADeletedDocumentRefusesARowASaveAndATerminationAndMovesNoStock) {
    DdInvoice inv = ddInvoice();
    // A copy made before the delete, so its deleted flag stays false while the stored head says
    // true. A refusal for this object has to come from the stored state.
    const Doc unaware = inv.doc;
    ASSERT_EQ(DocLDAO::softDelete(inv.doc), "");
    ASSERT_EQ(ddStock("BOX"), 0);
    const Doc gone = ddStored(inv.doc.id);
    const Item box = *must(ItemLDAO::getByItemIdSync("BOX"));
    const std::string refusal = "This document is deleted: undelete it before changing it.";
    // Taken after the delete and compared after each refused call, so a row left behind by a
    // refused save would show as a higher count.
    const int64_t rowsBefore = must(DocRowLDAO::getListFilter({{"doc_id", inv.doc.id}})).size();

    struct Case {
        const char* name;
        Doc doc;
    };
    for (const Case& c : {Case{"the deleted object", inv.doc}, Case{"an object of before the delete", unaware}}) {
        SCOPED_TRACE(c.name);
        Doc doc = c.doc;
        DocRow row = must(DocRowLDAO::newWithDoc(doc));
        row.itemId = "BOX";
        row.qty = 5;
        row.warehouseCode = "W1";
        row.vatCode = "21";
        // The refused save must hand the row back as it came: the same docRowId, and an id that
        // still reads as new, so that the caller can save it again later.
        const DocRow rowBefore = row;
        EXPECT_EQ(DocRowLDAO::saveDocAndRow(doc, row, &box), refusal);
        EXPECT_EQ(row.docRowId, rowBefore.docRowId);
        EXPECT_TRUE(isNewRecordId(row.id));

        // Gives the refused writes something visible to store. If one got through, the stored
        // comment would differ from the one read into gone.
        doc.comment = "changed";
        // These two calls are checked for the object that knows it is deleted. The termination
        // below is tried with both objects.
        if (doc.deleted) {
            EXPECT_EQ(DocLDAO::save(doc), refusal);
            const ReturnActionMessage can = DocLDAO::canTerminateAndSave(doc);
            EXPECT_EQ(can.result, 0);
            EXPECT_EQ(can.message, refusal);
        }
        EXPECT_EQ(DocLDAO::terminateAndSave(doc), refusal);
        EXPECT_EQ(doc.comment.value_or(""), "changed");
        // The refusal does not touch the caller's object: its edited comment stays and its deleted
        // flag is not brought in line with the store.
        EXPECT_EQ(doc.deleted, c.doc.deleted);

        // Nothing reached the folder: no row, no stock, the head as the delete left it.
        EXPECT_EQ(static_cast<int64_t>(must(DocRowLDAO::getListFilter({{"doc_id", inv.doc.id}})).size()), rowsBefore);
        EXPECT_EQ(ddStock("BOX"), 0);
        EXPECT_EQ(ddStock("CUP"), 0);
        const Doc still = ddStored(inv.doc.id);
        EXPECT_TRUE(still.deleted);
        EXPECT_EQ(still.comment.value_or(""), gone.comment.value_or(""));
        EXPECT_EQ(still.number, gone.number);
        // An unchanged modification time shows that the head was not written again, even with
        // equal contents.
        EXPECT_EQ(still.sysModificationDateTime, gone.sysModificationDateTime);
        EXPECT_TRUE(ddPaid(still).empty());
    }

    // Restored, it takes rows again.
    ASSERT_EQ(DocLDAO::undelete(inv.doc), "");
    DocRow row = must(DocRowLDAO::newWithDoc(inv.doc));
    row.itemId = "BOX";
    row.qty = 5;
    row.warehouseCode = "W1";
    row.vatCode = "21";
    EXPECT_EQ(DocRowLDAO::saveDocAndRow(inv.doc, row, &box), "");
    // The restore brings back -3 and the new row takes 5 more, which makes -8.
    EXPECT_EQ(ddStock("BOX"), -8);
}

// Follows one delivery of 4 against an order of 10: the order row's dlv goes 4, 0, 4 while the
// stock goes -4, 0, -4. The order itself does not move stock.
TEST_F(DocDeleteTest, ADeliveryDeleteLowersTheOrderDeliveredQuantitiesAndItsRestoreRaisesThem) {
    Doc order = ddDoc("ORD", "CO");
    DocRow ordered = ddRow(order, "BOX", 10, 100);
    Doc delivery = ddDoc("DLV", "CD");
    DocRow dlvRow = must(DocRowLDAO::newWithDoc(delivery));
    dlvRow.itemId = "BOX";
    dlvRow.qty = 4;
    dlvRow.warehouseCode = "W1";
    // This link to the order row's docRowId is what lets the delivery row count towards the
    // delivered quantity of the order.
    dlvRow.docRowId2 = ordered.docRowId;
    ASSERT_EQ(DocRowLDAO::save(dlvRow, delivery, true, true), "");
    ASSERT_EQ(ddStoredRow(ordered.id).dlv, 4);
    ASSERT_EQ(ddStock("BOX"), -4);

    delivery = must(DocLDAO::getSync(delivery.id)).value();  // the order's recount wrote it
    ASSERT_EQ(DocLDAO::softDelete(delivery), "");
    EXPECT_EQ(ddStoredRow(ordered.id).dlv, 0);
    EXPECT_EQ(ddStock("BOX"), 0);
    EXPECT_EQ(ddRowCount(delivery), 0);

    // The delivery is already deleted, so this call restores it.
    ASSERT_EQ(DocLDAO::delete_(delivery), "");
    EXPECT_EQ(ddStoredRow(ordered.id).dlv, 4);
    EXPECT_EQ(ddStock("BOX"), -4);
    EXPECT_EQ(ddRowCount(delivery), 1);
}

// A deleted order is no write of its delivery's delete or restore: neither is refused for it.
TEST_F(DocDeleteTest, TheDeliveryOfADeletedOrderIsStillDeletedAndRestored) {
    Doc order = ddDoc("ORD", "CO");
    DocRow ordered = ddRow(order, "BOX", 10, 100);
    Doc delivery = ddDoc("DLV", "CD");
    DocRow dlvRow = must(DocRowLDAO::newWithDoc(delivery));
    dlvRow.itemId = "BOX";
    dlvRow.qty = 4;
    dlvRow.warehouseCode = "W1";
    dlvRow.docRowId2 = ordered.docRowId;
    ASSERT_EQ(DocRowLDAO::save(dlvRow, delivery, true, true), "");
    // The delivery's row recounted the order and wrote the delivery: both read again.
    order = must(DocLDAO::getSync(order.id)).value();
    // The order goes first, so both operations on the delivery meet an order row whose document is
    // deleted. The order must also stay deleted when its delivery returns.
    ASSERT_EQ(DocLDAO::softDelete(order), "");

    delivery = must(DocLDAO::getSync(delivery.id)).value();
    ASSERT_EQ(DocLDAO::softDelete(delivery), "");
    EXPECT_EQ(ddStock("BOX"), 0);
    EXPECT_TRUE(ddStored(order.id).deleted);
    ASSERT_EQ(DocLDAO::undelete(delivery), "");
    EXPECT_EQ(ddStock("BOX"), -4);
    EXPECT_EQ(ddRowCount(delivery), 1);
    EXPECT_TRUE(ddStored(order.id).deleted);
}

// With posOperation set, the delete marks the head and leaves the rest alone: the row, the payment
// of 10 * 1.21 = 12.10 and the stock of -1 all remain.
TEST_F(DocDeleteTest, APointOfSaleCashOperationKeepsItsRowsAndLines) {
    Doc cash = ddDoc("VF", "CI");
    cash.posOperation = "IN";
    ASSERT_EQ(DocLDAO::justSaveSync(cash), "");
    ddRow(cash, "BOX", 1, 10);
    ddPay(cash, {12.10});
    ASSERT_EQ(ddStock("BOX"), -1);

    ASSERT_EQ(DocLDAO::delete_(cash), "");
    EXPECT_TRUE(ddStored(cash.id).deleted);
    EXPECT_EQ(ddRowCount(cash), 1);
    EXPECT_EQ(ddPaid(cash), (std::vector<double>{12.10}));
    EXPECT_EQ(ddStock("BOX"), -1);
}

// The server's id on the document is what blocks the delete. The two methods word their refusal
// differently ("on the cloud", "in the cloud"), and passing false to softDelete does not lift it.
TEST_F(DocDeleteTest, ADocumentTheServerHasIsRefusedByBothDeletes) {
    DdInvoice inv = ddInvoice();
    inv.doc.externalIntId = 812;
    ASSERT_EQ(DocLDAO::justSaveSync(inv.doc), "");
    EXPECT_EQ(DocLDAO::delete_(inv.doc), "This document is already synchronized on the cloud");
    EXPECT_EQ(DocLDAO::softDelete(inv.doc), "This document is already synchronized in the cloud");
    EXPECT_EQ(DocLDAO::softDelete(inv.doc, false), "This document is already synchronized in the cloud");
    EXPECT_FALSE(inv.doc.deleted);
    EXPECT_FALSE(ddStored(inv.doc.id).deleted);
    EXPECT_EQ(ddRowCount(inv.doc), 2);
    EXPECT_EQ(ddPaid(inv.doc), (std::vector<double>{50, 20}));
    EXPECT_EQ(ddStock("BOX"), -3);
}

// While the first invoice is deleted, a second one can be stored under its docId. The restore
// would then leave two live documents with one key, so it is refused before any row or stock
// moves.
TEST_F(DocDeleteTest, ARestoreIsRefusedWhileAnotherDocumentHoldsItsDocId) {
    DdInvoice inv = ddInvoice();
    ASSERT_EQ(DocLDAO::delete_(inv.doc), "");
    Doc other = ddDoc("VF", "CI");
    other.docId = inv.doc.docId;
    ASSERT_EQ(DocLDAO::justSaveSync(other), "");

    EXPECT_EQ(DocLDAO::delete_(inv.doc),
              "Another document with the same key 'internal id = " + inv.doc.docId + "' already exists");
    EXPECT_TRUE(inv.doc.deleted);
    EXPECT_TRUE(ddStored(inv.doc.id).deleted);
    EXPECT_EQ(ddRowCount(inv.doc), 0);
    EXPECT_EQ(ddStock("BOX"), 0);
    EXPECT_NE(logText().find("DocLDAO.getSameKeyObject: found same key -> "), std::string::npos);

    // Once the other one is gone, the key is free again.
    ASSERT_EQ(DocLDAO::softDelete(other), "");
    EXPECT_EQ(DocLDAO::undelete(inv.doc), "");
    EXPECT_EQ(ddStock("BOX"), -3);
}

// A store failure in the middle of either operation leaves the folder and the object as they were.
TEST_F(DocDeleteTest, AFailureInTheMiddleLeavesEverythingAsItWas) {
    DdInvoice inv = ddInvoice();
    const std::string table = DocPaymentSDAO().tableName();
    // The line of 20 refuses to be deleted (the live lines are not written by the delete).
    StoreFaults::failPuts(table, "line locked", StoreFaults::Put::update, [](const BaseConvert& r) {
        const auto& line = static_cast<const DocPayment&>(r);
        return line.deleted && line.amount == 20;
    });
    const Doc before = inv.doc;
    // The failing line is one of several writes, so the head, rows and stock must come back as one
    // unit with it. The object is checked too, since the caller goes on using it.
    EXPECT_NE(DocLDAO::delete_(inv.doc).find("line locked"), std::string::npos);
    EXPECT_FALSE(inv.doc.deleted);
    EXPECT_EQ(inv.doc.sysModificationDateTime, before.sysModificationDateTime);
    EXPECT_FALSE(ddStored(inv.doc.id).deleted);
    EXPECT_EQ(ddRowCount(inv.doc), 2);
    EXPECT_TRUE(ddStoredRow(inv.box.id).isStockApplied);
    EXPECT_FALSE(ddStoredRow(inv.box.id).isDeletedWithDoc);
    EXPECT_EQ(ddPaid(inv.doc), (std::vector<double>{50, 20}));
    EXPECT_EQ(ddStock("BOX"), -3);
    EXPECT_EQ(ddStock("CUP"), -2);

    // The same lock met by the restore: it brings back nothing and the object stays deleted.
    StoreFaults::clear();
    ASSERT_EQ(DocLDAO::delete_(inv.doc), "");
    // The line of 20, deleted now, refuses to come back.
    StoreFaults::failPuts(table, "line locked", StoreFaults::Put::update, [](const BaseConvert& r) {
        const auto& line = static_cast<const DocPayment&>(r);
        return !line.deleted && line.amount == 20;
    });
    EXPECT_NE(DocLDAO::delete_(inv.doc).find("line locked"), std::string::npos);
    EXPECT_TRUE(inv.doc.deleted);
    EXPECT_TRUE(ddStored(inv.doc.id).deleted);
    EXPECT_EQ(ddRowCount(inv.doc), 0);
    EXPECT_TRUE(ddPaid(inv.doc).empty());
    EXPECT_EQ(ddStock("BOX"), 0);
    EXPECT_EQ(ddStock("CUP"), 0);

    StoreFaults::clear();
    // With the fault cleared, the same object restores fully, so the failed attempt left nothing
    // behind that blocks a retry.
    ASSERT_EQ(DocLDAO::delete_(inv.doc), "");
    EXPECT_EQ(ddStock("CUP"), -2);
    EXPECT_EQ(ddPaid(inv.doc), (std::vector<double>{50, 20}));
}

// Holds one document, stored as deleted from the start, so that the first delete_ in a test is a
// restore and has to ask the server.
class DocDeleteCloudTest : public test::CloudFolderTest {
protected:
    void SetUp() override {
        test::CloudFolderTest::SetUp();
        deleteTestJournal("VF", "CI", false);
        doc = test::storeDoc("VF", "CI", "", "", "DC");
        doc.deleted = true;
        ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
    }
    void answer(const std::string& json) {
        // The JSON is captured by value because the handler runs on later requests, when the
        // argument of this helper no longer exists.
        server.get("/dochead", [json](const httplib::Request&, httplib::Response& res) {
            res.set_content(json, "application/json");
        });
    }
    // Reads the stored flag, which can differ from the one on the doc member.
    bool ddStoredDeleted() const { return must(DocLDAO::getSync(doc.id)).value_or(Doc()).deleted; }
    Doc doc;
};

TEST_F(DocDeleteCloudTest, TheServerIsAskedForEachKeyAndAnEqualOneIsNamed) {
    // The quote in the docId checks the escaping: it must reach the server doubled, as 'D''Q', or
    // it would end the text in the where clause early.
    doc.docId = "D'Q";
    ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
    // This record shares just the uuid. Its docheadid and number differ, so the message must name
    // one key and no more.
    answer(R"([{"sqlid":90,"uuid":")" + doc.sysUId + R"(","docheadid":"OTHER","jnl":"VF","number":999999}])");
    const std::string message = DocLDAO::delete_(doc);
    const std::string head = "Another document with the same key already exists on the server.\n";
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
    // The text between the prefix and the tail is left unchecked.
    EXPECT_EQ(message.rfind(head, 0), 0u) << message;
    const std::string tail = " has the same key:\n- sysUID/uuid = " + doc.sysUId;
    ASSERT_GE(message.size(), tail.size());
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << message;
    EXPECT_TRUE(ddStoredDeleted());
    EXPECT_EQ(server.requests().back().params.find("where")->second,
              "[sqlid] = 0 OR [uuid] = '" + doc.sysUId + "' OR [docheadid] = 'D''Q' OR ([jnl] = 'VF' AND [number] = " +
                  std::to_string(doc.number) + ") ");

    // Every key on which the server agrees is listed, in order.
    answer(R"([{"sqlid":91,"uuid":"u-91","docheadid":"D'Q","jnl":"VF","number":)" + std::to_string(doc.number) + "}]");
    // Asks the same question without restoring, so the document is still deleted for the next
    // step. Here the uuid differs while the docId and the journal with its number agree, which
    // gives two lines.
    const std::string both = DocLDAO::canRecreateOnCloud(doc);
    const std::string lines = " has the same key:\n- docId/docheadid = D'Q\n- journalId-number/jnl-number = VF-" +
                              std::to_string(doc.number);
    ASSERT_GE(both.size(), lines.size());
    EXPECT_EQ(both.substr(both.size() - lines.size()), lines) << both;

    // An empty list means that no key is taken on the server, and the restore goes through.
    answer("[]");
    EXPECT_EQ(DocLDAO::delete_(doc), "");
    EXPECT_FALSE(ddStoredDeleted());
}

// The folder kind decides whether the server is asked at all. The request count taken first proves
// that the first two kinds settle the matter without a call.
TEST_F(DocDeleteCloudTest, DbfLocalAndUnreachableServers) {
    const int64_t asked = requestsTo("GET", "/dochead");
    setFolderKind("local-only");
    EXPECT_EQ(DocLDAO::canRecreateOnCloud(doc), "");
    EXPECT_EQ(requestsTo("GET", "/dochead"), asked);

    setFolderKind("peppol");
    EXPECT_EQ(DocLDAO::delete_(doc), "Cannot undelete in DBF mode");
    EXPECT_TRUE(doc.deleted);
    EXPECT_EQ(requestsTo("GET", "/dochead"), asked);

    setFolderKind("logistics");
    server.stop();
    // A server that does not answer must block the restore, as the keys could not be checked. The
    // message has to reach the user without the internal "[rethrow]" marker, while the log names
    // the method that failed.
    const std::string unreachable = DocLDAO::delete_(doc);
    EXPECT_FALSE(unreachable.empty());
    EXPECT_EQ(unreachable.find("[rethrow]"), std::string::npos) << unreachable;
    EXPECT_TRUE(doc.deleted);
    EXPECT_NE(logText().find("DocLDAO.canRecreateOnCloud: "), std::string::npos);
    EXPECT_NE(logText().find(" => ERROR: "), std::string::npos);
}

}  // namespace
}  // namespace neska

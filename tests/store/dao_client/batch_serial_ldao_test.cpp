/*
 * Runs the BatchSerial store against a real test folder: records are written, then read back
 * through the lookups, lists and counts. Most tests write with justSaveSync, which lets a record
 * be stored in a state of the test's choosing, such as already deleted. The deletion tests rest on
 * delete_ being a toggle: it deletes a live record and restores a deleted one, and a restore is
 * refused while another record holds the same item, colour and number. The last test repeats this
 * in a cloud folder, where a local HTTP server supplies the answers and records the requests.
 */
#include "store/dao_client/batch_serial_ldao.h"

#include <httplib.h>

#include "logic/services/sync_service_export.h"
#include "support/cloud_folder_test.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Goes through justSaveSync rather than save or delete_, so a record can be stored with its
// deleted flag already set. The returned copy carries the id given by the store, which the tests
// compare with what the lookups find.
BatchSerial storedNumber(const std::string& itemId, const std::string& colorId, const std::string& number,
                         bool deleted = false) {
    BatchSerial b = must(BatchSerialLDAO::create());
    b.itemId = itemId;
    b.colorId = colorId;
    b.batchSerialNumber = number;
    b.deleted = deleted;
    EXPECT_EQ(BatchSerialLDAO::justSaveSync(b), "");
    return b;
}

// An empty colour leaves two slashes together, so a number without colour reads "PANTS//N1" and
// cannot be mistaken for one with a colour.
std::vector<std::string> numbersOf(const Result<std::vector<BatchSerial>>& list) {
    std::vector<std::string> out;
    for (const BatchSerial& b : must(list)) out.push_back(b.itemId + "/" + b.colorId + "/" + b.batchSerialNumber);
    return out;
}

using BatchSerialLDAOTest = test::FolderTest;
using V = std::vector<std::string>;

TEST_F(BatchSerialLDAOTest, SaveNeedsTheNumberThenTheItem) {
    BatchSerial b = must(BatchSerialLDAO::create());
    EXPECT_FALSE(b.sysUId.empty());
    // Both the number and the item are missing here, and the message names the number: the checks
    // run in that order and stop at the first failure.
    EXPECT_EQ(BatchSerialLDAO::save(b), "Batch/Serial Number is required");
    b.batchSerialNumber = "L1";
    EXPECT_EQ(BatchSerialLDAO::save(b), "Item is required");
    b.itemId = "IT";
    ASSERT_EQ(BatchSerialLDAO::save(b), "");
    // save writes the new id into the caller's object, so no second read is needed to learn it.
    EXPECT_GT(b.id, 0);
    // The key is not tested on save: the same number twice is stored.
    BatchSerial twin = must(BatchSerialLDAO::create());
    twin.itemId = "IT";
    twin.batchSerialNumber = "L1";
    EXPECT_EQ(BatchSerialLDAO::save(twin), "");
    EXPECT_EQ(must(BatchSerialLDAO::countAll()), 2);
}

TEST_F(BatchSerialLDAOTest, LookupsByNumberItemAndColour) {
    const BatchSerial first = storedNumber("SHIRT", "R", "N1");
    const BatchSerial second = storedNumber("PANTS", "", "N1");
    storedNumber("SHIRT", "R", "N2");
    storedNumber("SHIRT", "G", "AN3");
    const BatchSerial gone = storedNumber("SHIRT", "R", "OLD", true);

    // Two items share N1: the oldest record answers; the item and colour pick the other.
    EXPECT_EQ(must(BatchSerialLDAO::getByBatchSerialNumberSync("N1"))->id, first.id);
    EXPECT_EQ(must(BatchSerialLDAO::getByItemIdColorIdBatchSerialNumberSync("PANTS", "", "N1"))->id, second.id);
    // The colour must match exactly: N1 of PANTS is stored without a colour, so asking for it with
    // "R" finds nothing.
    EXPECT_FALSE(must(BatchSerialLDAO::getByItemIdColorIdBatchSerialNumberSync("PANTS", "R", "N1")).has_value());

    // A deleted number is found by no lookup, and listed only among the deleted.
    EXPECT_FALSE(must(BatchSerialLDAO::getByBatchSerialNumberSync("OLD")).has_value());
    EXPECT_FALSE(must(BatchSerialLDAO::getByItemIdColorIdBatchSerialNumberSync("SHIRT", "R", "OLD")).has_value());
    EXPECT_EQ(numbersOf(BatchSerialLDAO::getList("SHIRT", "R")), (V{"SHIRT/R/N1", "SHIRT/R/N2"}));
    EXPECT_EQ(numbersOf(BatchSerialLDAO::getList("SHIRT", "R", {.isDeleted = true})), V{"SHIRT/R/OLD"});
    EXPECT_TRUE(must(BatchSerialLDAO::get(gone.id))->deleted);

    // The list's search, page and order.
    EXPECT_EQ(numbersOf(BatchSerialLDAO::getList("SHIRT", "R", {.search = "2"})), V{"SHIRT/R/N2"});
    // Two live numbers match, N1 and N2; skipping one and taking one leaves N2.
    EXPECT_EQ(numbersOf(BatchSerialLDAO::getList("SHIRT", "R", {.count = 1, .offset = 1})), V{"SHIRT/R/N2"});
    // The expected order is by item, then colour, then number: PANTS before SHIRT, and within
    // SHIRT colour G before R, although AN3 was stored after N1 and N2.
    EXPECT_EQ(numbersOf(BatchSerialLDAO::getListFilter(0, {{"deleted", false}})),
              (V{"PANTS//N1", "SHIRT/G/AN3", "SHIRT/R/N1", "SHIRT/R/N2"}));
    // With no condition on deleted, the count takes in the deleted record too: N1, N2, AN3 and OLD
    // make 4.
    EXPECT_EQ(must(BatchSerialLDAO::getCountFilter({{"itemId", "SHIRT"}})), 4);

    // The numbers of an item and colour; an item whose numbers all have colours has none without one.
    EXPECT_EQ(must(BatchSerialLDAO::getByItemIdColorIdSearchOnBatchSerialNumber("SHIRT", "R", "")), (V{"N1", "N2"}));
    // The search ignores case: "n2" finds N2.
    EXPECT_EQ(must(BatchSerialLDAO::getByItemIdColorIdSearchOnBatchSerialNumber("SHIRT", "R", "n2")), V{"N2"});
    EXPECT_TRUE(must(BatchSerialLDAO::getByItemIdColorIdSearchOnBatchSerialNumber("SHIRT", "", "")).empty());

    // The import's match: by server id, else by the three texts.
    BatchSerial imported;
    imported.itemId = "SHIRT";
    imported.colorId = "G";
    imported.batchSerialNumber = "AN3";
    EXPECT_EQ(must(BatchSerialLDAO::getLocalObject(imported))->batchSerialNumber, "AN3");
    // With the flag set, the same three texts no longer match the live AN3 record.
    imported.deleted = true;
    EXPECT_FALSE(must(BatchSerialLDAO::getLocalObject(imported)).has_value());
}

// The first delete_ on a record deletes it and a further one tries to restore it, so the same call
// appears below with opposite effects.
TEST_F(BatchSerialLDAOTest, UndeleteIsRefusedWhileAnotherRecordHoldsTheKey) {
    BatchSerial old = storedNumber("SHIRT", "R", "N1");
    ASSERT_EQ(BatchSerialLDAO::delete_(old), "");
    EXPECT_TRUE(must(BatchSerialLDAO::get(old.id))->deleted);
    EXPECT_FALSE(old.isToSynchronize);

    const BatchSerial live = storedNumber("SHIRT", "R", "N1");
    EXPECT_EQ(must(BatchSerialLDAO::getSameKeyObject(old))->id, live.id);
    // Seen from the live record there is no rival: the deleted one with the same key does not
    // count as holding it.
    EXPECT_FALSE(must(BatchSerialLDAO::getSameKeyObject(live)).has_value());
    EXPECT_EQ(BatchSerialLDAO::delete_(old), "Another BatchSerial with the same key 'SHIRT+R+N1' already exists");
    // A refusal must change neither side: the caller's object stays deleted, and so does the
    // stored row.
    EXPECT_TRUE(old.deleted);
    EXPECT_TRUE(must(BatchSerialLDAO::get(old.id))->deleted);

    // Another colour is another key.
    BatchSerial green = storedNumber("SHIRT", "G", "N1", true);
    ASSERT_EQ(BatchSerialLDAO::delete_(green), "");
    EXPECT_FALSE(must(BatchSerialLDAO::get(green.id))->deleted);
}

using BatchSerialCloudTest = test::CloudFolderTest;

TEST_F(BatchSerialCloudTest, ServerDeleteAndTheServerKeyCheck) {
    BatchSerial b = must(BatchSerialLDAO::create());
    b.itemId = "O'NE";
    b.colorId = "R";
    b.batchSerialNumber = "N1";
    ASSERT_EQ(BatchSerialLDAO::save(b), "");
    // Saving in a cloud folder also starts the export to the server, under the API name "lotser".
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "lotser");

    // The server id decides the address of the delete request: with 7 the record is deleted at
    // /lotser/7.
    b.externalIntId = 7;
    ASSERT_EQ(BatchSerialLDAO::justSaveSync(b), "");
    server.del("/lotser/.*", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    ASSERT_EQ(BatchSerialLDAO::delete_(b), "");
    EXPECT_EQ(server.requests().back().path, "/lotser/7");

    // The record is deleted by now, so the next delete_ is a restore, and in a cloud folder that
    // first asks the server for holders of the key. The answer is a record with another id (8, not
    // 7) and another uuid, hence a conflict.
    server.get("/lotser", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"sqlid":8,"uuid":"u-8","artid":"O'NE","color":"R","lotserid":"N1"}])", "application/json");
    });
    EXPECT_EQ(BatchSerialLDAO::delete_(b),
              "Another batchSerials with the same key already exists on the server.\n"
              "O'NERN1 has the same unique identifier(s):\n"
              "- itemId+colorId+batchSerialNumber/artid+color+lotserid = O'NERN1");
    EXPECT_TRUE(must(BatchSerialLDAO::get(b.id))->deleted);
    // The request looks for the record itself by id or uuid, or for any holder of the key. The
    // quote in O'NE is doubled inside the condition, or it would end the text early; the message
    // above shows it undoubled. The trailing blank belongs to the expected text.
    EXPECT_EQ(server.requests().back().params.find("where")->second,
              "[sqlid] = 7 OR [uuid] = '" + b.sysUId + "' OR ([artid] = 'O''NE' AND [color] = 'R' AND [lotserid] = 'N1') ");
}

}  // namespace
}  // namespace neska

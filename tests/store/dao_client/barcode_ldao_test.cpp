/*
 * Exercises barcode numbering, storage and label making through BarcodeLDAO on the folder that the
 * fixture opens. The number range comes from settings: getLastBarcodeNumber turns it and the
 * stored barcodes into a last number and a maximum, and getOrCreateBarcode takes that pair and
 * returns either the barcode already held for an item, colour and size or a new one above the last
 * number. Document labels and trial sheets are checked on top of that. The helpers write records
 * straight with justSaveSync, so a test can place a barcode anywhere in or outside the range
 * before it asks for the next number.
 */
#include "store/dao_client/barcode_ldao.h"

#include <atomic>
#include <set>
#include <thread>

#include "base/services/log_service.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "model/om_api/size_grid.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class BarcodeLDAOTest : public test::FolderTest {
protected:
    // Sets the three settings that getLastBarcodeNumber reads. A failed ASSERT here leaves only
    // this helper, not the test that called it.
    static void range(int64_t type, int64_t from, int64_t to) {
        ASSERT_EQ(Settings::save("BARCODE_TYPE", DynValue(type)), "");
        ASSERT_EQ(Settings::save("BARCODE_FIRST_NUM", DynValue(from)), "");
        ASSERT_EQ(Settings::save("BARCODE_LAST_NUM", DynValue(to)), "");
    }
    // Saves a barcode with a text chosen by the test, passing by the numbering. The returned
    // object keeps its barcodeId, so a test can alter it and save it again to update the same
    // record. EXPECT is used because ASSERT needs a function that returns void.
    static Barcode stored(const std::string& text, const std::string& itemId = "X", bool deleted = false) {
        Barcode b = must(BarcodeLDAO::create());
        b.barcode = text;
        b.itemId = itemId;
        b.deleted = deleted;
        EXPECT_EQ(BarcodeLDAO::justSaveSync(b), "");
        return b;
    }
    // The itemId doubles as the item's only name. Saving the same itemId a second time must also
    // succeed, since the document label test does so for SHIRT.
    static Item storedItem(const std::string& itemId, const std::string& sizeGridId = "") {
        Item i;
        i.itemId = itemId;
        i.names = {itemId};
        i.sizeGridId = sizeGridId;
        i.sysUId = SessionService::sysUId();
        EXPECT_EQ(ItemLDAO::justSaveSync(i), "");
        return i;
    }
    // The order of the sizes matters: indexOfSize counts from 1 along this list, so with S, M, L
    // the size L has index 3.
    static void grid(const std::string& id, std::vector<std::string> sizes) {
        SizeGrid g;
        g.sizeGridId = id;
        g.sizes = std::move(sizes);
        ASSERT_EQ(SizeGridLDAO::justSaveSync(g), "");
    }
    // Keeps order and repeats, so a comparison also shows how many labels a barcode got.
    static std::vector<std::string> texts(const std::vector<Barcode>& list) {
        std::vector<std::string> out;
        for (const Barcode& b : list) out.push_back(b.barcode);
        return out;
    }
};

TEST_F(BarcodeLDAOTest, StoredTextIsTrimmedAndNumbered) {
    struct Case {
        std::string text, stored;
        // The number is the text's value for up to 18 digits. Other non-empty text gets 1 and
        // empty text gets 0. Length decides, not overflow: nineteen sevens would still fit in
        // int64_t, yet they are stored with number 1.
        int64_t number;
    } cases[] = {{" 123 ", "123", 123}, {"12A", "12A", 1}, {"", "", 0}, {std::string(19, '7'), std::string(19, '7'), 1},
                 {std::string(18, '9'), std::string(18, '9'), 999999999999999999}};
    for (const Case& c : cases) {
        Barcode b = stored(c.text);
        // Read back by id, so the trimmed text and the number are those in the store and not those
        // of the object in memory.
        const Barcode back = must(BarcodeLDAO::getByBarcodeIdSync(b.barcodeId)).value();
        EXPECT_EQ(back.barcode, c.stored) << c.text;
        EXPECT_EQ(back.number, c.number) << c.text;
    }
}

// For 400638133393 the digits weighted 1 and 3 from the left give 20 + 3 * 23 = 89, so the check
// digit is 1. For 540000000001 the sum is 5 + 3 * 5 = 20, which must give 0 and not 10.
TEST_F(BarcodeLDAOTest, Ean13CheckDigit) {
    EXPECT_EQ(BarcodeLDAO::addCheckEAN13("400638133393"), "4006381333931");
    EXPECT_EQ(BarcodeLDAO::addCheckEAN13("540000000001"), "5400000000010");
    // Eleven digits, and thirteen that already carry a check digit, are refused with an empty
    // string.
    EXPECT_EQ(BarcodeLDAO::addCheckEAN13("40063813339"), "");
    EXPECT_EQ(BarcodeLDAO::addCheckEAN13("4006381333931"), "");
    EXPECT_NE(logText().find("addCheckEAN13('40063813339'): barcode must be 12 digits"), std::string::npos);
}

TEST_F(BarcodeLDAOTest, DefaultRangeNeverHandsOutItsFirstNumber) {
    // No range has been set here, so these are the defaults. The start counts as already used,
    // which makes 1001 the first barcode given out.
    auto [last, max] = BarcodeLDAO::getLastBarcodeNumber();
    EXPECT_EQ(last, 1000);
    EXPECT_EQ(max, 99999999);
    const Barcode first = BarcodeLDAO::getOrCreateBarcode("A", "", "", -1, last, max).value();
    EXPECT_EQ(first.barcode, "1001");
    EXPECT_FALSE(first.isToSynchronize);  // a local-only folder exports nothing
    EXPECT_EQ(must(BarcodeLDAO::countToSynchronize()), 0);
    EXPECT_EQ(first.qty, 1);
    EXPECT_EQ(first.indexOfSize, 0);
    // Nothing but the new barcode was stored, so the last number now follows from that record.
    last = BarcodeLDAO::getLastBarcodeNumber().first;
    EXPECT_EQ(last, 1001);
    EXPECT_EQ(BarcodeLDAO::getOrCreateBarcode("B", "", "", -1, last, max).value().barcode, "1002");
    // The same item, colour and size get their barcode back without a new number.
    EXPECT_EQ(BarcodeLDAO::getOrCreateBarcode("A", "", "", -1, 1002, max).value().barcode, "1001");
}

TEST_F(BarcodeLDAOTest, MadeBarcodesAreMarkedForExportInACloudFolder) {
    // The folder kind has to change before the barcode is made, because the export flag is set at
    // creation.
    setFolderKind("logistics");
    ASSERT_TRUE(SessionService::isDbCloud());
    const Barcode made = BarcodeLDAO::getOrCreateBarcode("A", "", "", -1, 1000, 99999999).value();
    EXPECT_TRUE(made.isToSynchronize);
    EXPECT_EQ(must(BarcodeLDAO::countToSynchronize()), 1);
    // A hand-typed barcode keeps the flag its caller gave it.
    Barcode own = must(BarcodeLDAO::create());
    own.barcode = "OWN";
    ASSERT_EQ(BarcodeLDAO::save(own), "");
    EXPECT_EQ(must(BarcodeLDAO::countToSynchronize()), 1);
    EXPECT_TRUE(must(BarcodeLDAO::getFirstByBarcodeSync("OWN")).value().sysModificationDateTime.has_value());
}

// The lookup goes by item, colour and size, so any text serves as the barcode, even one that no
// numbering could produce.
TEST_F(BarcodeLDAOTest, HandTypedBarcodeIsReturnedAndUsesNoNumber) {
    Barcode own = stored("MY-CODE", "A");
    own.colorId = "R";
    own.size = "M";
    ASSERT_EQ(BarcodeLDAO::justSaveSync(own), "");
    const Barcode got = BarcodeLDAO::getOrCreateBarcode("A", "R", "M", 1, 1000, 99999999).value();
    EXPECT_EQ(got.barcodeId, own.barcodeId);
    // MY-CODE is not a number, so it does not raise the last number above the default start.
    EXPECT_EQ(BarcodeLDAO::getLastBarcodeNumber().first, 1000);
}

TEST_F(BarcodeLDAOTest, Ean13Numbering) {
    range(BarcodeLDAO::kTypeEan13, 5400000000003, 5499999999999);
    auto [last, max] = BarcodeLDAO::getLastBarcodeNumber();
    ASSERT_EQ(last, 5400000000003);
    // The step is made on the 12-digit body and not on the whole number: 5400000000003 loses its
    // check digit, 540000000000 becomes 540000000001, and the new check digit 0 is appended.
    EXPECT_EQ(BarcodeLDAO::getOrCreateBarcode("A", "", "", -1, last, max).value().barcode, "5400000000010");
    // The body 999999999999 has no successor of 12 digits. Zero is the answer for "no next
    // number", here and for the input 0 below.
    EXPECT_EQ(BarcodeLDAO::getNextBarcodeNumber(9999999999999), 0);
    EXPECT_EQ(BarcodeLDAO::getNextBarcodeNumber(0), 0);
    EXPECT_NE(logText().find("getNextBarcode('0'): barcode cannot be 0"), std::string::npos);
}

// A range that cannot be used gives the pair {0, 0}. The cases are a start of three digits, a
// 12-digit start for type 2, equal ends, type 3 and a start of 0. The code member is only printed
// on failure, not compared.
TEST_F(BarcodeLDAOTest, RangeRefusals) {
    struct Case {
        int64_t type, from, to;
        std::string code;
    } cases[] = {{1, 999, 99999999, "1315"},     {2, 540000000000, 5499999999999, "1317"},
                 {1, 5000, 5000, "1318"},        {3, 1000, 9999, "1313"},
                 {1, 0, 9999, "1314"}};
    for (const Case& c : cases) {
        range(c.type, c.from, c.to);
        EXPECT_EQ(BarcodeLDAO::getLastBarcodeNumber(), (std::pair<int64_t, int64_t>{0, 0})) << c.code;
    }
    // The third argument is the label that opens the message. The smallest accepted number for
    // type 1 is 1000, tested from both sides.
    EXPECT_EQ(BarcodeLDAO::isBarcodeValid(999, 1, "L"), "L is too short (min 4 digits).\nCheck the item settings.");
    EXPECT_EQ(BarcodeLDAO::isBarcodeValid(1000, 1, "L"), "");
    EXPECT_EQ(BarcodeLDAO::isBarcodeValid(540000000000, 2, "L"), "L must be 13 digits (EAN13).\nCheck the item settings.");
    EXPECT_EQ(BarcodeLDAO::isBarcodeValid(1000, 0, "L"), "Barcode type is not defined (0)");
    EXPECT_EQ(BarcodeLDAO::areBarcodesFromToValid(7, 7),
              "Barcode from (7) must be less than barcode to (7).\nCheck the item settings.");
    EXPECT_EQ(BarcodeLDAO::areBarcodesFromToValid(6, 7), "");
}

TEST_F(BarcodeLDAOTest, ExhaustedRangeTakenFirstNumberAndMaximum) {
    // Only 1001 and 1002 could be given out. Storing 1002 by hand reaches the maximum although
    // 1001 is still unused, because the numbering goes by the highest number and does not look for
    // gaps.
    range(1, 1000, 1002);
    stored("1002");
    EXPECT_EQ(BarcodeLDAO::getLastBarcodeNumber(), (std::pair<int64_t, int64_t>{0, 0}));
    EXPECT_NE(logText().find("getLastBarcode: last number (1002) reached"), std::string::npos);

    // A deleted barcode keeps its number (its labels may still be about): the range stays used up.
    Barcode top = must(BarcodeLDAO::getFirstByBarcodeSync("1002")).value();
    top.deleted = true;
    ASSERT_EQ(BarcodeLDAO::justSaveSync(top), "");
    EXPECT_EQ(BarcodeLDAO::getLastBarcodeNumber(), (std::pair<int64_t, int64_t>{0, 0}));

    // The maximum given to get-or-create is held.
    EXPECT_FALSE(BarcodeLDAO::getOrCreateBarcode("M", "", "", -1, 1002, 1002));
    EXPECT_NE(logText().find("Max barcode number (1002) is reached"), std::string::npos);
    // The refused call must leave no record behind for the item.
    EXPECT_FALSE(must(BarcodeLDAO::getByItemColorSize("M", "", "")));

    // A barcode holding the range's first number as text, outside the stored numbering.
    range(1, 2000, 2002);
    Barcode text = stored("x", "T");
    text.barcode = "2000";
    ASSERT_EQ(BarcodeLDAO::justSaveSync(text), "");
    // The deleted 1002 from above lies below this range and does not use it up. The start 2000 is
    // again the last number, so the next one would be 2001.
    EXPECT_EQ(BarcodeLDAO::getLastBarcodeNumber(), (std::pair<int64_t, int64_t>{2000, 2002}));
}

TEST_F(BarcodeLDAOTest, TakenNumberMovesTheNumberingOn) {
    stored("1001", "HAND");
    ASSERT_EQ(BarcodeLDAO::getLastBarcodeNumber().first, 1001);
    // The two calls differ on a taken number: getNextBarcodeNumber gives 0 and logs it, while
    // getOrCreateBarcode below goes on to the next free number.
    EXPECT_EQ(BarcodeLDAO::getNextBarcodeNumber(1000), 0);
    EXPECT_NE(logText().find("getNextBarcodeNumber('1000'): barcode number 1001 already exists"), std::string::npos);
    // A worker still holding 1000 as its last number does not hand out 1001 again.
    EXPECT_EQ(BarcodeLDAO::getOrCreateBarcode("A", "", "", -1, 1000, 99999999).value().barcode, "1002");
}

TEST_F(BarcodeLDAOTest, UniqueIndexRefusesASecondLiveNumber) {
    stored("4242");
    Barcode twin = must(BarcodeLDAO::create());
    twin.barcode = "4242";
    // The refusal comes back as a non-empty error text, not as an exception.
    EXPECT_NE(BarcodeLDAO::justSaveSync(twin), "");
    // Texts that are not numbers, empty texts and deleted barcodes stay free.
    stored("ABC");
    // These saves have no check of their own because stored() expects success from every save it
    // makes.
    stored("ABC");
    stored("");
    stored("");
    stored("4242", "X", true);
}

TEST_F(BarcodeLDAOTest, DocumentLabelsFollowSizeQuantities) {
    ASSERT_EQ(Use::save("SIZE", true), "");
    grid("G", {"S", "M", "L"});
    storedItem("SHIRT", "G");
    storedItem("PLAIN");
    Doc doc;
    doc.sysUId = SessionService::sysUId();
    ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
    // The quantities in qtys run parallel to the sizes of the item's grid. The ASSERT inside
    // leaves only the lambda.
    auto row = [&](const std::string& itemId, std::vector<double> qtys, double qty, int64_t order) {
        DocRow r;
        r.doc_id = doc.id;
        r.itemId = itemId;
        r.qtys = std::move(qtys);
        r.qty = qty;
        r.rowOrder = order;
        ASSERT_EQ(DocRowLDAO::justSaveSync(r), "");
    };
    // SHIRT needs two labels for S, none for M and two for L, as 1.5 gives two. The PLAIN row with
    // quantity 0 and the row without an item give none, and the last PLAIN row gives one, five in
    // total.
    row("SHIRT", {2, 0, 1.5}, 3.5, 1);
    row("PLAIN", {}, 0, 2);
    row("", {}, 4, 3);
    row("PLAIN", {}, 1, 4);
    const std::vector<Barcode> labels = BarcodeLDAO::createBarcodesDoc(doc);
    EXPECT_EQ(texts(labels), (std::vector<std::string>{"1001", "1001", "1002", "1002", "1003"}));
    // Stops the test before the indexing below could run past the end.
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[0].size, "S");
    EXPECT_EQ(labels[0].indexOfSize, 1);
    EXPECT_EQ(labels[2].size, "L");
    EXPECT_EQ(labels[2].indexOfSize, 3);
    EXPECT_EQ(labels[4].size, "");
    // Printed again, the same barcodes come back.
    EXPECT_EQ(texts(BarcodeLDAO::createBarcodesDoc(doc)), texts(labels));
    // Labels of the same size share one barcode record, so five labels printed twice leave three
    // records.
    EXPECT_EQ(must(BarcodeLDAO::countAll()), 3);

    const auto table = must(BarcodeLDAO::getItemBarcodes(storedItem("SHIRT", "G")));
    // A heading row, then S and L. M had no quantity in the document and so never got a barcode.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0], (std::vector<std::string>{"Size", "Barcode", "Qty"}));
    // The 1.00 is the quantity kept in the barcode itself, not the 2 of the document row.
    EXPECT_EQ(table[1], (std::vector<std::string>{"S", "1001", "1.00"}));
}

// A quantity of 0 drops the Qty column, and a barcode without a size drops the Size column. An
// item without barcodes gives an empty table with no heading row.
TEST_F(BarcodeLDAOTest, ItemTableWithoutQuantities) {
    Barcode b = stored("777", "P");
    b.qty = 0;
    ASSERT_EQ(BarcodeLDAO::justSaveSync(b), "");
    const auto table = must(BarcodeLDAO::getItemBarcodes(storedItem("P")));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], (std::vector<std::string>{"Barcode"}));
    EXPECT_TRUE(must(BarcodeLDAO::getItemBarcodes(storedItem("NONE"))).empty());
}

TEST_F(BarcodeLDAOTest, TestSheetRunsThroughSizesThenColours) {
    ASSERT_EQ(Use::save("SIZE", true), "");
    ASSERT_EQ(Use::save("COLOR", true), "");
    grid("G", {"S", "M", "L"});
    Item item = storedItem("SHIRT", "G");
    // The colours are set after the item was saved and are not saved again, so the sheet must take
    // them from the object passed in.
    item.colorGridId = "CG";
    item.colorList = "R-Red-255\r\nB-Blue-16711680";
    const std::vector<Barcode> sheet = BarcodeLDAO::createBarcodesTest(item, 7);
    ASSERT_EQ(sheet.size(), 7u);
    std::vector<std::string> seen;
    for (const Barcode& b : sheet) seen.push_back(b.colorId + b.size + std::to_string(b.indexOfSize));
    // Sizes run fastest: three sizes by two colours make six pairs, and the seventh label starts
    // again at R and S. It still gets its own number, 1007 and not 1001.
    EXPECT_EQ(seen, (std::vector<std::string>{"RS1", "RM2", "RL3", "BS1", "BM2", "BL3", "RS1"}));
    EXPECT_EQ(sheet.front().barcode, "1001");
    EXPECT_EQ(sheet.back().barcode, "1007");
    // A trial sheet takes numbers without storing barcodes.
    EXPECT_EQ(must(BarcodeLDAO::countAll()), 0);
}

// A trial sheet of EAN-13 labels carries codes a scanner accepts: consecutive bodies of 12
// digits, each with its check digit (weights 1 and 3 from the left).
TEST_F(BarcodeLDAOTest, Ean13TestSheetCarriesCheckDigits) {
    range(BarcodeLDAO::kTypeEan13, 5400000000003, 5499999999999);
    const struct {
        const char* name;
        const char* lastStored;  // "" for none
        // Expected 12-digit body of the first label, one above the body of the last used code:
        // 540000000000 gives 540000000001, and 540000000041 gives 540000000042.
        int64_t firstBody;
    } cases[] = {{"unused range", "", 540000000001}, {"after a stored code", "5400000000416", 540000000042}};
    // The cases share one database, so the unused range has to come first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.lastStored) stored(c.lastStored);
        // Twelve labels carry the body past a multiple of ten in the first case, from 540000000009
        // to 540000000010.
        const std::vector<Barcode> sheet = BarcodeLDAO::createBarcodesTest(storedItem("EAN"), 12);
        ASSERT_EQ(sheet.size(), 12u);
        for (size_t i = 0; i < sheet.size(); ++i) {
            const std::string& text = sheet[i].barcode;
            ASSERT_EQ(text.size(), 13u) << text;
            EXPECT_EQ(text.substr(0, 12), std::to_string(c.firstBody + static_cast<int64_t>(i)));
            int sum = 0;
            for (size_t d = 0; d < 12; ++d) sum += (text[d] - '0') * (d % 2 == 0 ? 1 : 3);
            // The outer remainder turns 10 into 0 when the sum is a multiple of ten, as with 20
            // for the body 540000000001.
            EXPECT_EQ(text[12] - '0', (10 - sum % 10) % 10) << text;
            EXPECT_EQ(std::to_string(sheet[i].number), text);
        }
    }
    // Only the code stored for the second case is there; neither sheet added a record.
    EXPECT_EQ(must(BarcodeLDAO::countAll()), 1);
}

// Two workers, each with its own connections and a last number read before the other started:
// no number is handed out twice and none is lost.
TEST_F(BarcodeLDAOTest, TwoWorkersNeverShareANumber) {
    constexpr int kEach = 25;
    // Start gate: a worker counts itself here after reading its last number and waits until both
    // have done so, which makes both begin from the same value.
    std::atomic<int> ready{0};
    auto worker = [&](const std::string& prefix, std::vector<std::string>* made, std::string* failure) {
        LogService::logPath = logs.str() + "/";
        if (std::string e = openOnThisThread(); !e.empty()) {
            *failure = e;
            return;
        }
        auto [last, max] = BarcodeLDAO::getLastBarcodeNumber();
        ++ready;
        while (ready < 2) std::this_thread::yield();
        for (int i = 0; i < kEach; ++i) {
            // The prefix keeps the item ids of the workers apart, so no call can return a barcode
            // made by the other. The last number passed may lag behind what the other worker has
            // stored meanwhile.
            std::optional<Barcode> b = BarcodeLDAO::getOrCreateBarcode(prefix + std::to_string(i), "", "", -1, last, max);
            if (!b) {
                *failure = "no barcode at " + std::to_string(i);
                break;
            }
            // Only this worker's own progress is carried on, so clashes with the other one keep
            // occurring through the run.
            last = b->number;
            made->push_back(b->barcode);
        }
        closeOnThisThread();
    };
    std::vector<std::string> madeA, madeB;
    std::string failureA, failureB;
    // Each thread writes to its own list and failure text, and these are read only after both
    // joins, so they need no lock.
    std::thread a(worker, "A", &madeA, &failureA);
    std::thread b(worker, "B", &madeB, &failureB);
    a.join();
    b.join();
    EXPECT_EQ(failureA, "");
    EXPECT_EQ(failureB, "");
    std::set<std::string> all(madeA.begin(), madeA.end());
    all.insert(madeB.begin(), madeB.end());
    // A number handed out twice would collapse in the set and leave fewer than 50.
    EXPECT_EQ(all.size(), 2u * kEach);
    // The set orders by text, which equals numeric order here because 1001 and its 49 successors
    // have four digits.
    EXPECT_EQ(*all.begin(), "1001");
    EXPECT_EQ(must(BarcodeLDAO::countAll()), 2 * kEach);
}

}  // namespace
}  // namespace neska

// The barcodes, batch numbers, colours and grids answer alike on both engines: the scan's
// lookups, the numbering, the pages by code and the widths of the stored values.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "logic/services/count.h"
#include "logic/services/settings_service.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/base_ldao.h"
#include "store/dao_client/batch_serial_ldao.h"
#include "store/dao_client/color_grid_ldao.h"
#include "store/dao_client/color_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;
using V = std::vector<std::string>;

class GridsBarcodesEnginesTest : public test::FolderTest {
protected:
    static Barcode barcode(const std::string& text, const std::string& itemId = "X", bool deleted = false) {
        Barcode b = must(BarcodeLDAO::create());
        b.barcode = text;
        b.itemId = itemId;
        b.deleted = deleted;
        EXPECT_EQ(BarcodeLDAO::justSaveSync(b), "") << text;
        return b;
    }
    static SizeGrid sizeGrid(const std::string& code, const std::string& name = "") {
        SizeGrid g = must(SizeGridLDAO::create());
        g.sizeGridId = code;
        if (!g.names.empty()) g.names[0] = name;
        EXPECT_EQ(SizeGridLDAO::justSaveSync(g), "") << code;
        return g;
    }
    static V codes(const std::vector<SizeGrid>& grids) {
        V out;
        for (const SizeGrid& g : grids) out.push_back(g.sizeGridId + "#" + std::to_string(g.id));
        return out;
    }
};

TEST_F(GridsBarcodesEnginesTest, TheFirstBarcodeAfterATextGoesByTextThenLocalId) {
    const Barcode b2 = barcode("B2");
    const Barcode a1 = barcode("A1");
    const Barcode b1 = barcode("B1");
    const Barcode b1twin = barcode("B1", "Y");
    barcode("AZ", "X", true);  // deleted: never the answer
    const Barcode lower = barcode("b0");
    const struct {
        std::string after;
        std::optional<int64_t> id;
    } cases[] = {
        {"", a1.id},        // the lowest text of all
        {"A", a1.id},       // a prefix comes before its longer texts
        {"A1", b1.id},      // the text itself is passed; the deleted "AZ" too; of the twins, the first stored
        {"B1", b2.id},      // both twins passed
        {"B10", b2.id},     // a text that no barcode holds
        {"B2", lower.id},   // byte order: capitals before small letters
        {"b0", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<Barcode> next = must(BarcodeLDAO::getFirstAfterSync(c.after));
        ASSERT_EQ(next.has_value(), c.id.has_value()) << c.after;
        if (next) EXPECT_EQ(next->id, *c.id) << c.after;
    }
    EXPECT_LT(b1.id, b1twin.id);
}

TEST_F(GridsBarcodesEnginesTest, TheLastUsedNumberCountsDeletedBarcodes) {
    barcode("1005");
    barcode("1009", "X", true);
    barcode("2000000000000000001");  // 19 digits: number 1, no place in a range
    barcode("999999999999999998");
    barcode("TEXT");
    const struct {
        int64_t from, to;
        std::optional<int64_t> last;
    } cases[] = {
        {1000, 1100, 1009},  // the highest is deleted: it is still given
        {1000, 1008, 1005},
        {1000, 1005, 1005},  // the upper bound itself
        {1005, 1005, 1005},
        {1006, 1008, std::nullopt},
        {1009, 1009, 1009},  // a range holding only the deleted one
        {2, 999, std::nullopt},
        {1000, 999999999999999999, 999999999999999998},  // 64 bits wide
    };
    for (const auto& c : cases) {
        EXPECT_EQ(must(BarcodeLDAO::getLastUsedNumber(c.from, c.to)), c.last) << c.from << ".." << c.to;
    }
    // The numbering therefore never hands out a deleted number again.
    EXPECT_EQ(BarcodeLDAO::getOrCreateBarcode("NEW", "", "", -1, 1000, 1100).value().barcode, "1010");
}

TEST_F(GridsBarcodesEnginesTest, TwoLiveBarcodesOfOneTextAnswerTheFirstByLocalId) {
    // Texts that are no plain number may be held twice (an import leaves them so).
    const Barcode first = barcode("ABC-1", "SHIRT");
    barcode("ABC-1", "OLD", true);
    const Barcode second = barcode("ABC-1", "PANTS");
    EXPECT_EQ(must(BarcodeLDAO::getFirstByBarcodeSync("ABC-1"))->id, first.id);
    std::vector<int64_t> ids;
    for (const Barcode& b : must(BarcodeLDAO::getListByBarcodeSync("ABC-1"))) ids.push_back(b.id);
    EXPECT_EQ(ids, (std::vector<int64_t>{first.id, second.id}));
    // Exact texts only: no trimming or folding of the scanned text.
    EXPECT_FALSE(must(BarcodeLDAO::getFirstByBarcodeSync("abc-1")));
    EXPECT_FALSE(must(BarcodeLDAO::getFirstByBarcodeSync("ABC-")));
    // A second live barcode of one plain number is refused, in one batch too; a deleted one is not.
    Barcode twin = must(BarcodeLDAO::create());
    barcode("5000");
    twin.barcode = "5000";
    EXPECT_NE(BarcodeLDAO::justSaveSync(twin).find("UNIQUE constraint failed"), std::string::npos);
    std::vector<Barcode> batch(2, must(BarcodeLDAO::create()));
    batch[0].barcode = "6000";
    batch[1].barcode = "6000";
    EXPECT_NE(BarcodeLDAO::justSaveAllSync(batch), "");
    EXPECT_FALSE(must(BarcodeLDAO::getFirstByBarcodeSync("6000")));
    barcode("5000", "X", true);
}

TEST_F(GridsBarcodesEnginesTest, SmallCodesAndSizeListsKeepTheirWidth) {
    ASSERT_EQ(Count::saveSync("SIZE", 4), "");
    SizeGrid g = must(SizeGridLDAO::create());
    g.sizeGridId = "WIDE";
    g.sizes = {"S", "M", "L", ""};
    g.copyPriceToIndexs = {0, 300, 2, -1};
    g.copyQtyToIndexs = {256, 70000, 0, 5000000000};
    g.isHiddens = {false, true, false, false};
    ASSERT_EQ(SizeGridLDAO::justSaveSync(g), "");
    const SizeGrid back = must(SizeGridLDAO::getAsStored(g.id)).value();
    EXPECT_EQ(back.copyPriceToIndexs, g.copyPriceToIndexs);
    EXPECT_EQ(back.copyQtyToIndexs, g.copyQtyToIndexs);
    EXPECT_EQ(back.isHiddens, g.isHiddens);
    EXPECT_EQ(back.sizes, g.sizes);

    Barcode b = must(BarcodeLDAO::create());
    b.barcode = "W";
    b.indexOfSize = int64_t{1} << 40;
    ASSERT_EQ(BarcodeLDAO::justSaveSync(b), "");
    EXPECT_EQ(must(BarcodeLDAO::getByBarcodeIdSync(b.barcodeId))->indexOfSize, int64_t{1} << 40);
}

TEST_F(GridsBarcodesEnginesTest, ASizeGridPageStaysWholeWhenAGridIsAddedBetweenTwoReads) {
    // Codes stored out of order, one of them twice: the pages go by code, then local id.
    std::vector<SizeGrid> stored;
    for (int i = 40; i >= 1; --i) stored.push_back(sizeGrid("G" + std::string(i < 10 ? "0" : "") + std::to_string(i)));
    const SizeGrid twin = sizeGrid("G05");
    const V first = codes(must(SizeGridLDAO::getList(20, "", 0)));
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(first[0].substr(0, 3), "G01");
    EXPECT_EQ(first[5], "G05#" + std::to_string(twin.id));  // the later of the twins after the earlier
    EXPECT_EQ(first[4].substr(0, 4), "G05#");
    EXPECT_LT(std::stoll(first[4].substr(4)), twin.id);

    const struct {
        std::string added;
        bool pageOneChanges;
    } cases[] = {{"G99", false}, {"G195", false}, {"G00", true}};
    V before = first;
    for (const auto& c : cases) {
        sizeGrid(c.added);
        const V again = codes(must(SizeGridLDAO::getList(20, "", 0)));
        ASSERT_EQ(again.size(), 20u) << c.added;
        EXPECT_EQ(again != before, c.pageOneChanges) << c.added;
        // The two pages together hold every grid once, in order.
        V both = again;
        const V next = codes(must(SizeGridLDAO::getList(20, "", 20)));
        both.insert(both.end(), next.begin(), next.end());
        V sorted = both;
        std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
            const std::string ka = a.substr(0, a.find('#')), kb = b.substr(0, b.find('#'));
            if (ka != kb) return ka < kb;
            return std::stoll(a.substr(a.find('#') + 1)) < std::stoll(b.substr(b.find('#') + 1));
        });
        EXPECT_EQ(both, sorted) << c.added;
        before = again;
    }
    // Count 0 lists every grid with a code.
    EXPECT_EQ(must(SizeGridLDAO::getList(0, "", 0)).size(), 44u);
}

TEST_F(GridsBarcodesEnginesTest, TheListSearchesFoldTheCaseAsOnSQLite) {
    for (const char* n : {"AB-12", "ab-13", "XY-1"}) {
        BatchSerial b = must(BatchSerialLDAO::create());
        b.itemId = "IT";
        b.batchSerialNumber = n;
        ASSERT_EQ(BatchSerialLDAO::justSaveSync(b), "");
    }
    sizeGrid("SHOES", "Chaussures");
    sizeGrid("shirts", "Chemises");
    ColorGrid cg = must(ColorGridLDAO::create());
    cg.colorGridId = "Tabby";
    ASSERT_EQ(ColorGridLDAO::justSaveSync(cg), "");
    const struct {
        std::string search;
        size_t batches, sizeGrids, colorGrids;
    } cases[] = {{"ab", 2, 0, 1}, {"AB-1", 2, 0, 0}, {"sh", 0, 2, 0}, {"CHEM", 0, 1, 0}, {"", 3, 2, 1}, {"zz", 0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(must(BatchSerialLDAO::getList("IT", "", {.search = c.search})).size(), c.batches) << c.search;
        EXPECT_EQ(must(SizeGridLDAO::getList(0, c.search, 0)).size(), c.sizeGrids) << c.search;
        EXPECT_EQ(must(ColorGridLDAO::getList({.filter = c.search})).size(), c.colorGrids) << c.search;
    }
    // Count 0 is no limit, an offset then counts for nothing.
    EXPECT_EQ(must(BatchSerialLDAO::getList("IT", "", {.count = 0, .offset = 2})).size(), 3u);
    EXPECT_EQ(must(BatchSerialLDAO::getList("IT", "", {.count = 2, .offset = 2})).size(), 1u);
}

TEST_F(GridsBarcodesEnginesTest, AColourGridUidHitIsLoggedOnce) {
    const ColorGrid grid = must(ColorGridLDAO::create());
    ColorGrid stored = grid;
    stored.colorGridId = "CG";
    stored.deleted = true;  // deleted grids hold their uid too
    ASSERT_EQ(ColorGridLDAO::justSaveSync(stored), "");
    const std::string line = "Double UId found in collection 'colorGrids' with UId '" + stored.sysUId + "'";
    struct Case {
        bool check;
        std::string uid;
        bool exists;
        size_t lines;
    };
    const Case cases[] = {{true, stored.sysUId, true, 1}, {true, "not-held", false, 1}, {false, stored.sysUId, false, 1}};
    for (const Case& c : cases) {
        ASSERT_EQ(SettingsService::saveSettingIsolateSync("CHECK_DOUBLE_UID", c.check), "");
        BaseLDAO::clearCache();
        EXPECT_EQ(must(ColorGridLDAO::sysUIdExists(c.uid)), c.exists) << c.check << c.uid;
        EXPECT_EQ(countOf(logText(), line), c.lines) << c.check << c.uid;
    }
}

}  // namespace
}  // namespace neska

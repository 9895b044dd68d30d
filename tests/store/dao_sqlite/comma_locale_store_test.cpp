#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "base/tools/numeric_tools.h"
#include "model/om_api/item.h"
#include "sdao_fixture.h"
#include "store/dao_sqlite/inventory_sdao.h"
#include "store/dao_sqlite/lookup_code_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/comma_locale.h"
#include "support/must.h"

namespace neska {
namespace {

// The folder opened and used under a locale whose decimal mark is a comma, as the program runs
// for a Belgian user: what is stored with "." must read back the same.
class CommaLocaleStoreTest : public test::SdaoTest {
protected:
    void SetUp() override {
        ASSERT_EQ(locale.error(), "") << "the comma-decimal locale is needed for this test";
        // Under the C locale the test would prove nothing.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        ASSERT_EQ(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), ',');
        test::SdaoTest::SetUp();
    }

    test::CommaDecimalLocale locale;  // made after the sandbox, undone after the folder is closed
};

// A decimal already rounded to the digits the field keeps, so that storing it changes nothing.
double decimalFor(const DicField& f, int64_t index) {
    static const double values[] = {12.345678901, 1.5, 0.125, -3.25, 1234.5678};
    const double v = values[static_cast<size_t>(index + 1) % std::size(values)];
    return NumericTools::toDouble(v, f.decimals);
}

// Every decimal field a fractional value, every list of decimals three of them.
void putDecimals(BaseConvert& record, const DicTable& table) {
    for (const DicField& f : table.fields()) {
        if (f.isComputed() || !f.set || f.type != "F") continue;
        if (!f.isList()) {
            ASSERT_EQ(f.set(record, std::nullopt, decimalFor(f, -1)), "") << table.name << "." << f.name;
            continue;
        }
        ASSERT_EQ(f.resize(record, CountMap{{f.repeatCountKey, 3}}), "") << table.name << "." << f.name;
        for (int64_t i = 0; i < 3; ++i)
            ASSERT_EQ(f.set(record, i, decimalFor(f, i)), "") << table.name << "." << f.name << "[" << i << "]";
    }
}

// Stores a filled record with decimals and reads it back; every decimal must be what was stored.
template <typename Store>
void expectDecimalsRoundTrip() {
    Store store;
    const DicTable& dic = store.dicTable();
    auto record = store.newObject();
    test::fillRecord(record, dic, "c");
    putDecimals(record, dic);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(store.justSaveSync(record), "") << dic.name;
    auto back = test::must(store.getSync(record.id));
    ASSERT_TRUE(back) << dic.name;
    int decimals = 0;
    for (const DicField& f : dic.fields()) {
        if (f.isComputed() || f.type != "F") continue;
        if (!f.isList()) {
            EXPECT_EQ(f.get(*back, std::nullopt), f.get(record, std::nullopt)) << dic.name << "." << f.name;
            ++decimals;
            continue;
        }
        ASSERT_GE(f.count(*back), 3) << dic.name << "." << f.name;
        for (int64_t i = 0; i < 3; ++i, ++decimals)
            EXPECT_EQ(f.get(*back, i), f.get(record, i)) << dic.name << "." << f.name << "[" << i << "]";
    }
    EXPECT_GT(decimals, 0) << dic.name << " has no decimal field";
    EXPECT_TRUE(dic.isSame(record, *back)) << dic.name;
}

TEST_F(CommaLocaleStoreTest, DecimalsAndListsOfDecimalsReadBackAsStored) {
    // Prices and quantities per size and per tariff, VAT totals, quantities per size of rows
    // and stock, numeric values of lookup codes.
    expectDecimalsRoundTrip<ItemSDAO>();
    expectDecimalsRoundTrip<ItemPriceSDAO>();
    expectDecimalsRoundTrip<DocSDAO>();
    expectDecimalsRoundTrip<DocRowSDAO>();
    expectDecimalsRoundTrip<InventorySDAO>();
    expectDecimalsRoundTrip<LookupCodeSDAO>();

    // A list is kept as text: its decimals are written with a point, whatever the locale.
    ItemSDAO items;
    Item item = items.newObject();
    item.itemId = "P1";
    item.salePrices = {12.5, 0.07, 1234.56};
    ASSERT_EQ(items.justSaveSync(item), "");
    auto rows = test::must(SqliteService::trySelectSqlSync("SELECT [salePrices] FROM [Item] WHERE [id] = ?", {item.id}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().text("salePrices"), "12.5|0.07|1234.56");
}

TEST_F(CommaLocaleStoreTest, NumbersInTextColumnsReadWithAPoint) {
    auto rows = test::must(SqliteService::trySelectSqlSync("SELECT '2.75' AS d, ' +42' AS i, 1.5 AS r, '7.5 kg' AS u"));
    ASSERT_EQ(rows.size(), 1u);
    const SqlRow& row = rows.front();
    EXPECT_EQ(row.real("d"), 2.75);
    EXPECT_EQ(row.integer("i"), 42);
    EXPECT_EQ(row.text("r"), "1.5");
    // The number a text starts with, as before.
    EXPECT_EQ(row.real("u"), 7.5);
    EXPECT_EQ(row.integer("u"), 7);
}

}  // namespace
}  // namespace neska

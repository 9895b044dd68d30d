// The price of document rows in a large folder: 100,000 items with 10-size grids, a price list
// of 120,000 entries, and 0 or 1,000 multi-criteria discounts. Run by hand:
//   build-<name>/bench/pricing_bench
// It works in a temporary folder of its own and removes it at the end.
//
// One row is priced as the document rows are: the unit price of the row, then the discount
// that applies; a row of an item with sizes also takes the unit price of each of its 10 sizes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/services/cache_service.h"
#include "base/tools/date_time.h"
#include "logic/services/count.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "store/dao_client/discount_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

const int kItems = bench::sized(100'000, 1'000);
constexpr int kGrids = 100;
constexpr int kSizes = 10;
const int kDiscounts = bench::sized(1'000, 50);
constexpr const char* kFolder = "benchprices";

std::string key(const char* prefix, int i) { return bench::code(prefix, i, 6); }

void check(const std::string& error, const char* what) {
    if (error.empty()) return;
    std::fprintf(stderr, "%s: %s\n", what, error.c_str());
    std::exit(1);
}

std::vector<Item> makeItems() {
    std::vector<Item> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        Item it;
        it.itemId = key("IT", i);
        it.names = {"Item " + std::to_string(i)};
        it.familyCode = key("FAM", i % 50);
        it.analyticsIds = {key("BR", i % 20)};
        it.sizeGridId = key("SG", i % kGrids);
        it.salePrice = 10.0 + (i % 100) * 0.25;
        it.finalPrice = it.salePrice * 1.21;
        it.purchasePrice = it.salePrice / 2;
        for (int s = 0; s < kSizes; ++s) {
            it.salePrices.push_back(it.salePrice + s);
            it.finalPrices.push_back(it.finalPrice + s);
            it.purchasePrices.push_back(it.purchasePrice + s);
        }
        it.sysUId = "uid-" + it.itemId;
        items.push_back(std::move(it));
    }
    return items;
}

const std::vector<Item>& items() {
    static const std::vector<Item> all = makeItems();
    return all;
}

// 999 discounts on families and brands no item has, and a last one for every row: each
// priced row is judged against all of them.
std::vector<Discount> makeDiscounts() {
    std::vector<Discount> out;
    for (int i = 0; i < kDiscounts; ++i) {
        Discount d;
        d.discountId = key("DI", i);
        d.sysUId = "uid-" + d.discountId;
        d.type = i % 3;
        d.evaluationOrder = i + 1;
        const bool last = i == kDiscounts - 1;
        d.fieldValues = {last ? "" : key("NOFAM", i), last ? "" : (i % 2 ? key("BR", i % 20) : "")};
        d.fieldValueMaxs = {"", ""};
        d.discountPc = 5;
        d.dateFrom = DateTime::local(2020, 1, 1);
        d.dateTo = DateTime::local(2099, 12, 31);
        out.push_back(std::move(d));
    }
    return out;
}

Journal saleJournal() {
    Journal j;
    j.journalId = "VF";
    j.type = "CI";
    j.isVatIncluded = true;
    return j;
}

void fillFolder() {
    static bool done = false;
    if (done) return;
    done = true;
    bench::openFolder(kFolder);
    std::vector<SizeGrid> grids;
    for (int g = 0; g < kGrids; ++g) {
        SizeGrid grid;
        grid.sizeGridId = key("SG", g);
        grid.sysUId = "uid-" + grid.sizeGridId;
        grid.isSalePricePerSize = true;
        for (int s = 0; s < kSizes; ++s) grid.sizes.push_back(std::to_string(36 + s));
        grids.push_back(std::move(grid));
    }
    check(SizeGridSDAO().justSaveAllSync(grids), "size grids");
    std::vector<Item> all = items();
    check(ItemSDAO().justSaveAllSync(all), "items");
    // A sale price per item for everyone, and a discounted price for one item in five.
    std::vector<ItemPrice> prices;
    for (int i = 0; i < kItems; ++i) {
        ItemPrice p;
        p.itemPriceId = key("PS", i);
        p.sysUId = "uid-" + p.itemPriceId;
        p.type = 2;
        p.itemIdFamilyCode = key("IT", i);
        p.price = 9;
        prices.push_back(std::move(p));
        if (i % 5 != 0) continue;
        ItemPrice d;
        d.itemPriceId = key("PD", i);
        d.sysUId = "uid-" + d.itemPriceId;
        d.type = ItemPriceLDAO::kTypeDiscountedPrice;
        d.itemIdFamilyCode = key("IT", i);
        d.finalPrice = 7.5;
        prices.push_back(std::move(d));
    }
    check(ItemPriceLDAO::justSaveAllSync(prices), "prices");
    Journal journal = saleJournal();
    check(JournalSDAO().justSaveSync(journal), "journal");
    check(Use::saveSync("SIZE", true), "option SIZE");
    check(Use::saveSync("DISCOUNT_CRIT", true), "option DISCOUNT_CRIT");
    check(Count::saveSync("CRIT_DISC", 2), "criteria count");
    check(Settings::save("DISCOUNT_FIELD_1", "art.family"), "criterion 1");
    check(Settings::save("DISCOUNT_FIELD_2", "art.ANA1"), "criterion 2");
}

void useDiscounts(int count) {
    static int current = -1;
    if (current == count) return;
    current = count;
    DiscountLDAO::deleteAllSync();
    if (count == 0) return;
    std::vector<Discount> discounts = makeDiscounts();
    discounts.resize(static_cast<size_t>(count));
    check(DiscountLDAO::justSaveAllSync(discounts), "discounts");
}

Doc saleDoc() {
    Doc doc;
    doc.journalId = "VF";
    doc.date = DateTime::local(2024, 6, 1, 10);
    return doc;
}

// One row; with sizes also each size's price. Answers a sum so that nothing is left out.
double priceRow(const Item& item, const Journal& journal, const Doc& doc, const DocRow& row, bool withSizes,
                benchmark::State& state) {
    Result<double> price = ItemPriceLDAO::getPrice(item, &journal, -1);
    if (!price.ok()) state.SkipWithError(price.error().c_str());
    double sum = price.valueOr(0);
    if (withSizes) {
        for (int s = 0; s < kSizes; ++s) sum += ItemPriceLDAO::getPrice(item, &journal, s).valueOr(0);
    }
    Result<DiscountPrice> discount = DiscountLDAO::getDiscountPrice(doc, row, &item);
    if (!discount.ok()) state.SkipWithError(discount.error().c_str());
    return sum + discount.valueOr({}).discountPc;
}

void priceRows(benchmark::State& state, bool withSizes) {
    fillFolder();
    useDiscounts(static_cast<int>(state.range(0)));
    const Journal journal = saleJournal();
    const Doc doc = saleDoc();
    DocRow row;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, kItems - 1);
    double total = 0;
    for (auto _ : state) {
        const Item& item = items()[static_cast<size_t>(pick(random))];
        total += priceRow(item, journal, doc, row, withSizes, state);
    }
    benchmark::DoNotOptimize(total);
}

void BM_PriceRow(benchmark::State& state) { priceRows(state, false); }
void BM_PriceSizeRow(benchmark::State& state) { priceRows(state, true); }

}  // namespace

BENCHMARK(BM_PriceRow)->Arg(0)->Arg(kDiscounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PriceSizeRow)->Arg(0)->Arg(kDiscounts)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }

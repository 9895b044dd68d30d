// The item screen over 100,000 items on 10-size grids with 300 suppliers: the first page of 20
// cards and a search reload (a common text, a rare one), each with the card settings off and
// with a title naming the supplier; and the full editor opened with every option on. Run by hand:
//   build-<name>/bench/item_screen_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/item.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/third_party.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/gen_item/item.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

// Fills one folder with a size grid, suppliers and items, then times the card list and the editor
// of UiGenItem on it. The card benchmarks go through itemScreenCards, which opens the folder,
// writes the card settings for the chosen argument and asks for the same page again and again. The
// editor benchmark switches the session and the options itself and changes them back after its
// loop. Folder, settings, options and caches outlive a single benchmark, so their order matters:
// the editor benchmark must stay the last one registered, because it leaves the options off,
// "SIZE" included.
const int kItemScreenItems = bench::sized(100'000, 500);
constexpr int kItemScreenSuppliers = 300;
constexpr int kItemScreenPage = 20;
constexpr const char* kItemScreenFolder = "benchitemscreen";

// The caches are cleared after the save, so that nothing read under the earlier value of the
// setting is served to the next page.
void itemScreenSetting(const std::string& key, const std::string& value) {
    bench::check(FolderHooks::saveSettingIsolate(key, DynValue(value)), "a setting");
    CacheService::clear();
}

// Once per run: the grid, the suppliers, the items.
void itemScreenFill() {
    static bool filled = false;
    // The folder is opened on each call, before the test of filled; only the filling is done once.
    bench::openFolder(kItemScreenFolder);
    if (filled) return;
    // These counts must agree with the items below: ten entries in each price list per size, three
    // in each tariff list.
    bench::check(Count::saveSync("SIZE", 10), "the size count");
    bench::check(Count::saveSync("ART_TARIF", 3), "the tariff count");
    bench::check(Use::save("SIZE", true), "the size option");
    SizeGrid grid = SizeGridLDAO::create().value();
    grid.sizeGridId = "G10";
    grid.names = {"Ten sizes"};
    // Prices are held per size, which is why the items carry lists of ten prices besides their
    // single ones.
    grid.isSalePricePerSize = true;
    grid.sizes = {"XS", "S", "M", "L", "XL", "XXL", "3XL", "4XL", "5XL", "6XL"};
    bench::check(SizeGridLDAO::justSaveSync(grid), "the size grid");
    std::vector<ThirdParty> suppliers;
    for (int i = 0; i < kItemScreenSuppliers; ++i) {
        ThirdParty t;
        // The items build their supplier's id with the same bench::code("SUP", ...) call, so both
        // must keep the same prefix and range for the supplier's name to be found.
        t.thirdPartyId = bench::code("SUP", i);
        t.thirdPartyCode = t.thirdPartyId;
        t.name = "Supplier " + std::to_string(i);
        t.isSupplier = true;
        t.sysUId = "uid-bis-" + std::to_string(i);
        suppliers.push_back(std::move(t));
    }
    bench::check(ThirdPartySDAO().justSaveAllSync(suppliers), "the suppliers");
    const DateTime stamp = DateTime::local(2024, 5, 17, 10, 30);
    const char* colours[] = {"red", "blue", "green", "black", "white"};
    std::vector<Item> items;
    items.reserve(static_cast<size_t>(kItemScreenItems));
    for (int i = 0; i < kItemScreenItems; ++i) {
        Item it;
        // Spreads the ids over the insertion order without a duplicate: 7919 is prime and divides
        // neither 100,000 nor 500, so each i gives another remainder. Item 1 gets number 7919 and
        // item 13 gets 102,947 % 100,000 = 2947. The 64-bit product leaves room for a larger item
        // count, as an int would overflow beyond some 271,000 items.
        it.itemId = bench::code("IT", static_cast<int>((static_cast<int64_t>(i) * 7919) % kItemScreenItems));
        // The searches rely on these names: "blue" is in each fifth one (i % 5 == 1), 20,000 of
        // 100,000, while the running number makes the second name unique.
        it.names = {"Shirt " + std::string(colours[i % 5]) + " " + std::to_string(i), "Chemise " + std::to_string(i)};
        it.familyCode = bench::code("FAM", i % 50);
        it.sizeGridId = "G10";
        // Sale prices run from 10.00 to 34.75 and repeat after 100 items. For i = 4 the sale price
        // is 11.00, the final price 13.31 and the purchase price 5.50.
        it.salePrice = 10.0 + (i % 100) * 0.25;
        it.finalPrice = it.salePrice * 1.21;
        it.purchasePrice = it.salePrice / 2;
        it.salePrices.assign(10, it.salePrice);
        it.finalPrices.assign(10, it.finalPrice);
        it.purchasePrices.assign(10, it.purchasePrice);
        it.tariffCoefs = {1.1, 1.2, 1.3};
        it.tariffSalePrices = {it.salePrice * 1.1, it.salePrice * 1.2, it.salePrice * 1.3};
        it.tariffFinalPrices = {0, 0, 0};
        // Goes round the suppliers, so that each one has 333 or 334 of the 100,000 items.
        it.supplierThirdPartyId = bench::code("SUP", i % kItemScreenSuppliers);
        it.isToSynchronize = i % 13 == 0;
        it.sysCreationDateTime = stamp;
        it.sysModificationDateTime = stamp;
        it.sysUId = "uid-bii-" + std::to_string(i);
        items.push_back(std::move(it));
    }
    bench::check(ItemSDAO().justSaveAllSync(items), "the items");
    // Runs after the inserts, because SQLite's planner takes its statistics from the rows present
    // at that moment.
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
    filled = true;
}

// range(0): 0 no card settings, 1 a title naming the supplier.
void itemScreenCardSettings(const benchmark::State& state) {
    // Both settings are written for either argument, since a title saved for Arg(1) would
    // otherwise still be there when the next benchmark starts with Arg(0).
    itemScreenSetting("CARD_ITEM_TITLE", state.range(0) ? "{{I.itemId}} {{S.name}}" : "");
    itemScreenSetting("CARD_ITEM_BODY", "");
}

// The settings are written before the screen is made and asked for cards. The last page is kept
// outside the loop, so that it can be checked and counted without adding to the measured time.
void itemScreenCards(benchmark::State& state, const std::string& filter) {
    itemScreenFill();
    itemScreenCardSettings(state);
    auto screen = std::make_shared<UiGenItem>();
    GenRequest r;
    r.filter = filter;
    r.count = kItemScreenPage;
    GenCards cards;
    for (auto _ : state) {
        cards = bench::answerOf(screen->genListGetCards(r));
        benchmark::DoNotOptimize(cards);
    }
    // A first card with object id 0 counts as no result, so a list holding just such a card also
    // fails the run.
    if (cards.empty() || cards.front()->objectId == 0) state.SkipWithError("no cards");
    state.counters["cards"] = static_cast<double>(cards.size());
}

void BM_ItemCardsFirstPage(benchmark::State& state) { itemScreenCards(state, ""); }
void BM_ItemCardsSearchCommon(benchmark::State& state) { itemScreenCards(state, "blue"); }
// A text a handful of items hold, that the text index finds.
void BM_ItemCardsSearchRare(benchmark::State& state) {
    // Among 100,000 items the names numbered 4242 and 42420 to 42429 contain the first text,
    // eleven in all. With 500 items number 4242 does not exist, so the second text is used, which
    // number 424 alone contains.
    itemScreenCards(state, bench::sized(std::string("Chemise 4242"), std::string("Chemise 424")));
}

// The full editor of an item with every option on: its 10 sizes, 3 tariffs, the forced grid
// validations; the lists come from the caches.
void BM_ItemFullEditorOpen(benchmark::State& state) {
    itemScreenFill();
    for (const std::string& key : Use::keys()) bench::check(Use::save(key, true), "an option");
    // Kept to be put back after the loop; it may be empty, in which case the changed copy starts
    // from a default CloudDbAccess.
    const std::optional<CloudDbAccess> local = SessionService::apiParam().cloudDbAccess;
    CloudDbAccess access = local.value_or(CloudDbAccess{});
    bench::check(CurrencyLDAO::init(), "the currencies");
    access.dbType = "logistics";
    SessionService::setCloudDbAccess(access);
    auto screen = std::make_shared<UiGenItem>();
    GenRequest r;
    r.objectId = 2;
    // This first opening is not timed: it fills the caches, so that the loop measures a repeated
    // opening.
    GenControls controls = bench::answerOf(screen->genFormGetControls(r));
    for (auto _ : state) {
        controls = bench::answerOf(screen->genFormGetControls(r));
        benchmark::DoNotOptimize(controls);
    }
    SessionService::setCloudDbAccess(local);
    for (const std::string& key : Use::keys()) (void)Use::save(key, false);
    // Fewer than 20 controls means the form was not really built, and its time would say nothing;
    // the screen's own error goes into the message.
    if (controls.size() < 20) state.SkipWithError(("a short form: " + screen->lastError).c_str());
    state.counters["controls"] = static_cast<double>(controls.size());
}

BENCHMARK(BM_ItemCardsFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<50>);
BENCHMARK(BM_ItemCardsSearchCommon)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<50>);
BENCHMARK(BM_ItemCardsSearchRare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<50>);
BENCHMARK(BM_ItemFullEditorOpen)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<30>);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }

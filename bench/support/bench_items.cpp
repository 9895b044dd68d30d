#include "support/bench_items.h"

#include <cstdint>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "store/dao_sqlite/item_sdao.h"
#include "support/bench_folder.h"

namespace neska::bench {

void fillItems(const char* folder, int count, bool someHiddenAndDeleted) {
    openFolder(folder);
    ItemSDAO store;
    if (store.countAllSync().valueOr(-1) == count) return;
    store.deleteAllSync();
    const DateTime stamp = DateTime::local(2024, 5, 17, 10, 30);
    const char* colours[] = {"red", "blue", "green", "black", "white"};
    std::vector<Item> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Item it;
        it.itemId = code("IT", static_cast<int>((static_cast<std::int64_t>(i) * 7919) % count));
        it.names = {"Shirt " + std::string(colours[i % 5]) + " " + std::to_string(i), "Chemise " + std::to_string(i)};
        it.familyCode = code("FAM", i % 50);
        it.analyticsIds = {code("A", i % 7), code("B", i % 3)};
        it.unit = "pc";
        it.salePrice = 10.0 + (i % 100) * 0.25;
        it.salePrices = {it.salePrice, it.salePrice + 1.0};
        it.finalPrice = it.salePrice * 1.21;
        it.supplierThirdPartyId = code("SUP", i % 300);
        if (someHiddenAndDeleted) {
            it.isHidden = i % 97 == 0;
            it.deleted = i % 101 == 0;
        }
        it.sysCreationDateTime = stamp;
        it.sysModificationDateTime = stamp;
        it.sysUId = "uid-" + std::to_string(i);
        items.push_back(std::move(it));
    }
    check(store.justSaveAllSync(items), "store the items");
}

}  // namespace neska::bench

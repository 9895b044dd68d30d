/*
 * Prepares one picture of an item's price list. The opener stores a shirt, a customer and five
 * prices in the demo folder, then opens the ItemPrice list with the shirt as its parent. The state
 * waits for five cards, so the number of prices stored and the number waited for have to change
 * together.
 */
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/tools/date_time.h"
#include "model/om_api/item.h"
#include "model/om_api/item_price.h"
#include "model/om_api/third_party.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"

namespace neska {
namespace item_price_states {

// Empty text means that the save succeeded; other text is thrown with the name of the step in
// front.
void ipMust(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// One price in short form, filled in member order. The defaults describe a price without discount,
// customer, quantity range or dates, so an entry names only what it needs up to its last special
// value.
struct IpEntry {
    std::int64_t type;
    const char* code;
    double price;
    double discountPc = 0;
    const char* thirdParty = "";
    double qtyFrom = 0;
    double qtyTo = 0;
    bool dated = false;
};

// A shirt with sale and purchase prices: for everybody, for one customer from ten pieces, a
// discount over spring, and one for a customer since gone.
std::int64_t ipStore() {
    Item shirt;
    shirt.itemId = "SHIRT-01";
    shirt.names = {"Polo shirt"};
    shirt.sysUId = "uid-states-ip-item";
    ipMust(ItemLDAO::justSaveSync(shirt), "the item");
    ThirdParty carla;
    carla.thirdPartyId = "C100";
    carla.thirdPartyCode = "C100";
    carla.name = "Carla's Corner Shop";
    carla.isCustomer = true;
    carla.sysUId = "uid-states-ip-party";
    ipMust(ThirdPartyLDAO::justSaveSync(carla), "the third party");
    // The cases differ by a field or two. The second entry holds for C100 from 10 to 99 pieces.
    // The third has price 0 and a discount of 15, with dates. The fourth names C999, for whom no
    // third party is stored here, which gives the customer since gone.
    for (const IpEntry& e : {IpEntry{2, "SHIRT-01", 24.9},
                             IpEntry{2, "SHIRT-01", 21.5, 0, "C100", 10, 99},
                             IpEntry{2, "SHIRT-01", 0, 15, "", 0, 0, true},
                             IpEntry{2, "SHIRT-01", 19.0, 0, "C999"},
                             IpEntry{4, "SHIRT-01", 11.2, 2.5}}) {
        ItemPrice p = ItemPriceLDAO::create();
        p.type = e.type;
        p.itemIdFamilyCode = e.code;
        p.price = e.price;
        p.discountPc = e.discountPc;
        p.thirdPartyId = e.thirdParty;
        p.qtyFrom = e.qtyFrom;
        p.qtyTo = e.qtyTo;
        // Only the dated entry gets a period, 1 March to 31 May 2027; the others keep the dates
        // that create gave them.
        if (e.dated) {
            p.dateFrom = DateTime::local(2027, 3, 1);
            p.dateTo = DateTime::local(2027, 5, 31);
        }
        ipMust(ItemPriceLDAO::justSaveSync(p), "a price");
    }
    // Read after the save, since nothing here sets the id itself and the list needs the stored
    // item's id as its parent.
    return shirt.id;
}

std::function<std::unique_ptr<QWidget>()> ipOpenList() {
    return []() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        const std::int64_t shirt = ipStore();
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(560, 720);
        GenListArguments args;
        args.tableName = "ItemPrice";
        // The parent table and id tie the list to this shirt.
        args.parentTableName = "Item";
        args.parentId = shirt;
        if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
        return window;
    };
}

}  // namespace item_price_states

std::vector<ScreenState> itemPriceStates() {
    using namespace item_price_states;
    return {
        {"item_price_cards", "a shirt's price list: prices for all, one customer's quantity price, a dated "
                             "discount, a gone customer and a purchase price with discount",
         ipOpenList(), [](QWidget& w) { return waitForShownCards(w, 5); }},
    };
}

}  // namespace neska

/*
 * Exercises two price-entry screens against the data store. Each test seeds rows directly through
 * the DAO classes, calls a screen method with a request, and unwraps the result with answerOf. It
 * then checks card texts, id lists, form controls or the stored row. A refused save or delete
 * answers 0 and leaves its reason in the screen's lastError, so the tests read that field straight
 * after the call. Form tests load the controls, change values in them, put them in the request and
 * save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "master_data_fixture.h"
#include "model/om_api/item.h"
#include "model/om_api/item_price.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/master_data/ui_gen_item_price.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_price_ldao.h"

namespace neska {
namespace ui_gen_item_price_test {

using test::answerOf;
using test::must;

// The seeding helpers bypass the screens, so a failure in a screen cannot hide behind its own save
// path. GoogleTest builds a new fixture object for each test, so both screens, and the lastError
// they hold, start fresh every time.
class ItemPriceScreenTest : public master_data_fixture::MasterDataTest {
protected:
    // Saves an item named from its code, so "TEE" becomes "Item TEE". An empty string from
    // justSaveSync means success. Callers use the returned id as the parent id of a request.
    static Item item(const std::string& code, double finalPrice = 0) {
        Item i = must(ItemLDAO::create());
        i.itemId = code;
        i.names[0] = "Item " + code;
        i.finalPrice = finalPrice;
        EXPECT_EQ(ItemLDAO::justSaveSync(i), "");
        return i;
    }
    // Every field but the code has a default, so a test names just the values it cares about.
    // Designated initializers must keep the declaration order: price before thirdParty, thirdParty
    // before qtyFrom.
    struct Entry {
        std::string code;
        std::int64_t type = 2;
        double price = 0;
        double discountPc = 0;
        std::string thirdParty{};
        double qtyFrom = 0;
        double qtyTo = 0;
        std::optional<DateTime> dateFrom{};
        std::optional<DateTime> dateTo{};
    };
    static ItemPrice entry(const Entry& e) {
        ItemPrice p = ItemPriceLDAO::create();
        p.itemIdFamilyCode = e.code;
        p.type = e.type;
        p.price = e.price;
        p.discountPc = e.discountPc;
        p.thirdPartyId = e.thirdParty;
        p.qtyFrom = e.qtyFrom;
        p.qtyTo = e.qtyTo;
        p.dateFrom = e.dateFrom;
        p.dateTo = e.dateTo;
        EXPECT_EQ(ItemPriceLDAO::justSaveSync(p), "");
        return p;
    }
    // Builds a list request as if opened from a row of the given table. Without a type no "type"
    // argument is set, which the list tests use to expect entries of every type.
    static GenRequest under(const std::string& table, std::int64_t parentId, std::optional<std::int64_t> type) {
        GenRequest r = listRequest("");
        r.parentTableName = table;
        r.parentId = parentId;
        if (type) r.args = GenArgs{{"type", DynValue(*type)}};
        return r;
    }
    std::shared_ptr<UiGenItemPrice> screen = std::make_shared<UiGenItemPrice>();
    std::shared_ptr<UiGenItemPriceDiscounted> discounted = std::make_shared<UiGenItemPriceDiscounted>();
};

TEST_F(ItemPriceScreenTest, CardLinesFollowTheEntry) {
    party({.code = "C1", .name = "Carla"});
    const DateTime may = DateTime::local(2026, 5, 3);
    struct Case {
        Entry e;
        std::vector<std::string> texts;
    };
    // Expected lines by case: a discount alone hides the zero price, but with both at zero the
    // price still shows as 0.00. With 1234.5 and 2.5 set, discount and price get a line each, and
    // both repeat the quantity range. An empty code drops the item line, an unknown third party is
    // reported in place of its name, and a range with just a start date leaves its end blank.
    const std::vector<Case> cases{
        {{.code = "TEE", .discountPc = 5}, {"Item TEE ", "All customers", "5.0%  "}},
        {{.code = "TEE", .price = 12.5}, {"Item TEE ", "All customers", "12.50  "}},
        {{.code = "TEE"}, {"Item TEE ", "All customers", "0.00  "}},
        {{.code = "TEE", .price = 1234.5, .discountPc = 2.5, .thirdParty = "C1", .qtyFrom = 10, .qtyTo = 20},
         {"Item TEE ", "Carla", "2.5%  [10.00 .. 20.00] ", "1234.50  [10.00 .. 20.00] "}},
        {{.code = "", .price = 3, .thirdParty = "GONE", .dateFrom = may},
         {"Third party 'GONE' not found", "3.00   [03/05/26 .. ]"}},
    };
    for (const Case& c : cases) {
        const ItemPrice p = entry(c.e);
        EXPECT_EQ(textsOf(answerOf(screen->genListGetCard(request(p.id)))), c.texts) << c.e.code << " " << c.e.price;
    }
}

TEST_F(ItemPriceScreenTest, ListsFollowTheParentOfEveryThirdPartyRegistrationAndTheType) {
    const Item tee = item("TEE");
    const Item cap = item("CAP");
    const ThirdParty carla = party({.code = "C1", .name = "Carla"});
    const ItemPrice teeSale = entry({.code = "TEE", .type = 2, .price = 10});
    const ItemPrice teeBuy = entry({.code = "TEE", .type = 4, .price = 6});
    const ItemPrice capBuy = entry({.code = "CAP", .type = 4, .price = 3});
    const ItemPrice carlaTee = entry({.code = "TEE", .type = 2, .price = 9, .thirdParty = "C1"});
    struct Case {
        std::string table;
        std::int64_t parentId;
        std::optional<std::int64_t> type;
        std::vector<std::int64_t> ids;
    };
    // Expected ids are in list order. Without a parent, CAP comes before TEE although it was saved
    // later, so code decides. Under TEE the type 4 entry comes last although it was saved before
    // Carla's type 2 entry, so type decides. Carla's id must give the same result under all five
    // third party table names.
    const std::vector<Case> cases{
        {"Item", tee.id, 4, {teeBuy.id}},
        {"", 0, 4, {capBuy.id, teeBuy.id}},
        {"Item", tee.id, std::nullopt, {teeSale.id, carlaTee.id, teeBuy.id}},
        {"ThirdParty", carla.id, std::nullopt, {carlaTee.id}},
        {"Customer", carla.id, std::nullopt, {carlaTee.id}},
        {"CustomerPos", carla.id, std::nullopt, {carlaTee.id}},
        {"Supplier", carla.id, std::nullopt, {carlaTee.id}},
        {"Warehouse", carla.id, std::nullopt, {carlaTee.id}},
        // A parent gone has nothing, not everybody's entries.
        {"Item", 9999, std::nullopt, {}},
        {"Customer", 9999, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::int64_t> ids = idsOf(answerOf(screen->genListGetCards(under(c.table, c.parentId, c.type))));
        // Same type and code: the order between two entries is the store's.
        if (c.table == "Item" && !c.type && ids.size() == 3) std::sort(ids.begin(), ids.begin() + 2);
        // The expected side gets the same sort, so the two type 2 entries compare equal in either
        // order while the type 4 entry must still be third. The size check keeps begin() + 2 in
        // range and skips the empty case.
        std::vector<std::int64_t> expected = c.ids;
        if (c.table == "Item" && !c.type && expected.size() == 3) std::sort(expected.begin(), expected.begin() + 2);
        EXPECT_EQ(ids, expected) << c.table << " " << c.parentId;
    }
    (void)cap;
}

TEST_F(ItemPriceScreenTest, ANewEntryUnderAParentStartsWithItsCodeAndTypeAndModifyingLocksTheKey) {
    const Item tee = item("TEE");
    const ThirdParty carla = party({.code = "C1", .name = "Carla"});
    GenRequest r = under("Item", tee.id, 4);
    r.objectId = 0;
    GenControls form = answerOf(screen->genFormGetControls(r));
    EXPECT_EQ(FieldDictionary::getControl(form, "itemIdFamilyCode")->value.get<std::string>(), "TEE");
    r.controls = form;
    FieldDictionary::getControl(form, "itemPriceId")->value = GenValue(std::string("P-1"));
    const std::int64_t id = answerOf(screen->genFormSave(r));
    ASSERT_NE(id, 0) << screen->lastError;
    const ItemPrice saved = *must(ItemPriceLDAO::get(id));
    EXPECT_EQ(saved.itemIdFamilyCode, "TEE");
    EXPECT_EQ(saved.type, 4);
    EXPECT_EQ(saved.thirdPartyId, "");

    // The same steps from a third party parent: the parent's code must land in thirdPartyId, where
    // the item parent filled itemIdFamilyCode.
    GenRequest forParty = under("Supplier", carla.id, 3);
    const std::int64_t partyEntry = [&] {
        GenControls f = answerOf(screen->genFormGetControls(forParty));
        FieldDictionary::getControl(f, "itemPriceId")->value = GenValue(std::string("P-2"));
        forParty.controls = f;
        return answerOf(screen->genFormSave(forParty));
    }();
    ASSERT_NE(partyEntry, 0) << screen->lastError;
    EXPECT_EQ(must(ItemPriceLDAO::get(partyEntry))->thirdPartyId, "C1");
    EXPECT_EQ(must(ItemPriceLDAO::get(partyEntry))->type, 3);

    // Loading by a stored id instead of 0 gives the modify form, where the four key fields are
    // read-only and the values stay editable.
    const GenControls modify = answerOf(screen->genFormGetControls(request(id)));
    for (const char* name : {"itemPriceId", "type", "itemIdFamilyCode", "thirdPartyId"})
        EXPECT_TRUE(FieldDictionary::getControl(modify, name)->isReadOnly) << name;
    for (const char* name : {"colorId", "discountPc", "price", "finalPrice", "qtyFrom", "dateTo", "marginPc"})
        EXPECT_FALSE(FieldDictionary::getControl(modify, name)->isReadOnly) << name;
    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(request(id))), "4");
}

// One method does both jobs: deleting a live entry sets its deleted flag, and calling it again on
// that entry clears the flag. The row stays in the store throughout, so get still finds it.
TEST_F(ItemPriceScreenTest, DeleteAndUndeleteAndTheirRefusals) {
    const ItemPrice p = entry({.code = "TEE", .price = 4});
    EXPECT_EQ(answerOf(screen->genFormDelete(request(0))), 0);
    EXPECT_EQ(screen->lastError, "ERROR: UiGenItemPrice.genFormDelete requires objectId != 0");
    EXPECT_EQ(answerOf(screen->genFormDelete(request(777))), 0);
    EXPECT_EQ(screen->lastError, "ItemPrice id 777 not found");
    (void)answerOf(screen->genFormGetControls(request(p.id)));
    EXPECT_EQ(answerOf(screen->genFormDelete(request(p.id))), p.id);
    EXPECT_TRUE(must(ItemPriceLDAO::get(p.id))->deleted);
    EXPECT_EQ(idsOf(answerOf(screen->genListGetCards(listRequest("deleted")))), std::vector<std::int64_t>{p.id});
    (void)answerOf(screen->genFormGetControls(request(p.id)));
    EXPECT_EQ(answerOf(screen->genFormDelete(request(p.id))), p.id);
    EXPECT_FALSE(must(ItemPriceLDAO::get(p.id))->deleted);
}

TEST_F(ItemPriceScreenTest, DiscountedPriceCreatedUpdatedAndRefusedNegative) {
    const Item tee = item("TEE", 20);
    GenRequest r;
    r.parentId = tee.id;
    r.parentTableName = "Item";
    r.objectId = 12345;  // plays no part
    // Does one full round as a user would: load the form, type the text, save. It works on the
    // shared request r, so the controls of the last round stay in it.
    const auto saveTyped = [&](const std::string& typed) {
        GenControls form = answerOf(discounted->genFormGetControls(r));
        Field::getControl(form, UiGenItemPriceDiscounted::kDiscountedPrice)->value = GenValue(typed);
        r.controls = form;
        return answerOf(discounted->genFormSave(r));
    };
    const std::int64_t created = saveTyped("15.50");
    ASSERT_NE(created, 0) << discounted->lastError;
    // The same id comes back, so a second save updates the item's discounted entry instead of
    // adding one; the list size of 1 below confirms it.
    EXPECT_EQ(saveTyped("14.00"), created);
    std::vector<ItemPrice> stored = must(ItemPriceLDAO::getList("TEE", ItemPriceLDAO::kTypeDiscountedPrice));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_DOUBLE_EQ(stored[0].finalPrice, 14.0);
    EXPECT_EQ(stored[0].type, 7);

    // A refused text keeps the stored price; a comma is a decimal mark.
    struct Typed {
        const char* text;
        std::string error;
        double stored;
    };
    // The rows depend on their order, as each starts from the price the previous one left. Both
    // refusals keep 14.0, "12,5" stores 12.5, and "14" restores the 14.0 that the form check after
    // the loop expects. The "12,5" row also shows that a good round clears the message left by
    // "abc".
    for (const Typed& t : {Typed{"-3.00", "The discounted price cannot be negative", 14.0},
                           Typed{"abc", "The discounted price 'abc' is not a number", 14.0},
                           Typed{"12,5", "", 12.5}, Typed{"14", "", 14.0}}) {
        EXPECT_EQ(saveTyped(t.text), t.error.empty() ? created : 0) << t.text;
        EXPECT_EQ(discounted->lastError, t.error) << t.text;
        EXPECT_DOUBLE_EQ(must(ItemPriceLDAO::getList("TEE", 7)).front().finalPrice, t.stored) << t.text;
    }
    const GenControls again = answerOf(discounted->genFormGetControls(r));
    EXPECT_EQ(Field::floatGet(again, UiGenItemPriceDiscounted::kDiscountedPrice), 14.0);

    // With an unknown item the form shrinks to a single control whose label carries the message,
    // and saving is refused with the same text.
    r.parentId = 4242;
    const GenControls missing = answerOf(discounted->genFormGetControls(r));
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0]->label, "Item id 4242 not found");
    EXPECT_EQ(answerOf(discounted->genFormSave(r)), 0);
    EXPECT_EQ(discounted->lastError, "Item id 4242 not found");
}

}  // namespace ui_gen_item_price_test
}  // namespace neska

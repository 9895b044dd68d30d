/*
 * Checks how item components are listed, counted, looked up and matched with imported records. The
 * fixture builds components in memory, the tests store them with justSaveAllSync, and what is read
 * back is compared as part names or record ids. The import test keeps one store throughout, so its
 * later checks depend on the two records saved at its start.
 */
#include "store/dao_client/item_component_ldao.h"

#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class ItemComponentLDAOTest : public test::FolderTest {
protected:
    // The sysUId is put together from item, color and order: BIKE, no color and order 1 give
    // "uid-BIKE1". Two components alike in those three would share a sysUId, so the tests keep
    // them different.
    static ItemComponent component(const std::string& itemId, const std::string& color, int64_t order,
                                   const std::string& part, int64_t externalIntId = 0) {
        ItemComponent c;
        c.itemId = itemId;
        c.itemColorId = color;
        c.order = order;
        c.componentItemId = part;
        c.qty = 1;
        c.externalIntId = externalIntId;
        c.sysUId = "uid-" + itemId + color + std::to_string(order);
        return c;
    }
    // Each name is followed by a space, the last one too, which is why the expected texts end in a
    // space. The order is kept, so a comparison checks the sorting as well.
    static std::string parts(const std::vector<ItemComponent>& components) {
        std::string out;
        for (const ItemComponent& c : components) out += c.componentItemId + " ";
        return out;
    }
};

TEST_F(ItemComponentLDAOTest, AComponentIsFoundByItsListOrderAndByItsIds) {
    std::vector<ItemComponent> list{component("BIKE", "red", 2, "WHEEL"), component("BIKE", "", 3, "BELL"),
                                    component("BIKE", "red", 1, "FRAME", 40), component("CAR", "", 1, "ENGINE"),
                                    component("BIKE", "blue", 1, "SADDLE")};
    ASSERT_EQ(ItemComponentLDAO::justSaveAllSync(list), "");
    // Stored out of order, read back by color and then by order: no color (BELL), blue (SADDLE),
    // red 1 (FRAME), red 2 (WHEEL).
    EXPECT_EQ(parts(must(ItemComponentLDAO::getListFilter({{"itemId", "BIKE"}}))), "BELL SADDLE FRAME WHEEL ");
    // Two components from offset 1: BELL is skipped and WHEEL is past the page.
    EXPECT_EQ(parts(must(ItemComponentLDAO::getListFilter({{"itemId", "BIKE"}}, 2, 1))), "SADDLE FRAME ");
    EXPECT_EQ(must(ItemComponentLDAO::getCountFilter({{"itemId", "BIKE"}})), 4);
    EXPECT_EQ(must(ItemComponentLDAO::countAll()), 5);
    EXPECT_EQ(must(ItemComponentLDAO::getLastExternalIntId()), 40);
    ASSERT_TRUE(must(ItemComponentLDAO::getByExternalIdSync(40)));
    EXPECT_EQ(must(ItemComponentLDAO::getByExternalIdSync(40))->componentItemId, "FRAME");
    EXPECT_EQ(must(ItemComponentLDAO::getBySysUIdSync("uid-CAR1"))->componentItemId, "ENGINE");
    EXPECT_FALSE(must(ItemComponentLDAO::getBySysUIdSync("nothing")));
}

TEST_F(ItemComponentLDAOTest, TheImportMatchesByServerIdThenBySysUId) {
    std::vector<ItemComponent> list{component("BIKE", "", 1, "FRAME", 40), component("BIKE", "", 2, "WHEEL")};
    ASSERT_EQ(ItemComponentLDAO::justSaveAllSync(list), "");
    const int64_t frame = must(ItemComponentLDAO::getBySysUIdSync("uid-BIKE1"))->id;
    const int64_t wheel = must(ItemComponentLDAO::getBySysUIdSync("uid-BIKE2"))->id;

    ItemComponent imported = component("BIKE", "", 1, "FRAME", 40);
    EXPECT_EQ(must(ItemComponentLDAO::getLocalObject(imported))->id, frame);
    // The server id is held under another sysUId: refused (logged), then found by its own sysUId.
    imported.sysUId = "uid-BIKE2";
    EXPECT_EQ(must(ItemComponentLDAO::getLocalObject(imported))->id, wheel);
    EXPECT_NE(logText().find("ItemComponentLDAO.getLocalObject: externalIntId 40 already exists with a different "
                             "sysUId:"),
              std::string::npos);
    // Server id 40 still belongs to another sysUId and no record has this one, so neither way
    // matches and the import counts as new.
    imported.sysUId = "unknown";
    EXPECT_FALSE(must(ItemComponentLDAO::getLocalObject(imported)));

    // A deleted import: by server id alone, never by sysUId.
    ItemComponent deleted = component("BIKE", "", 2, "WHEEL", 41);
    deleted.deleted = true;
    // Its sysUId is the stored wheel's, yet nothing may match, because no record holds server id
    // 41.
    EXPECT_FALSE(must(ItemComponentLDAO::getLocalObject(deleted)));
    deleted.externalIntId = 40;
    // The sysUId still names the wheel; for a deleted import that difference does not refuse the
    // match by server id.
    EXPECT_EQ(must(ItemComponentLDAO::getLocalObject(deleted))->id, frame);

    // A deleted local component is still found by its sysUId.
    ItemComponent local = *must(ItemComponentLDAO::getBySysUIdSync("uid-BIKE2"));
    local.deleted = true;
    std::vector<ItemComponent> one{local};
    ASSERT_EQ(ItemComponentLDAO::justSaveAllSync(one), "");
    // Without a server id, the sysUId alone has to lead to the record.
    ItemComponent again = component("BIKE", "", 2, "WHEEL", 0);
    EXPECT_EQ(must(ItemComponentLDAO::getLocalObject(again))->id, wheel);
    EXPECT_EQ(must(ItemComponentLDAO::countToSynchronize()), 0);
}

}  // namespace
}  // namespace neska

// The SQLite store that the data access hands each call is kept per thread from one call to the
// next, and made again whenever a new one would differ: the thread's dictionary dropped, another
// language, a dictionary not yet complete. A lookup after a folder switch reads the new folder.

#include <memory>
#include <optional>
#include <string>

#include "base/services/session_service.h"
#include "model/dictionary/dic_table.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/dictionary/tables/tables.h"
#include "model/om_api/item.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/objectdb_dao/item_idao.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// A data-access class of the items of this test's own, to reach its kept store. The names every
// such class declares are read only by the calls this test does not make.
struct KeptItemOps : TableLDAO<KeptItemOps, Item, ItemSDAO, ItemIDAO> {
    [[maybe_unused]] static constexpr const char* kClassName = "KeptItemOps";
    [[maybe_unused]] static constexpr const char* kCollection = "items";
};

class TableLDAOTest : public test::FolderTest {
protected:
    void TearDown() override {
        SessionService::setLanguage(language_);
        SqliteService::setDbReady(true);
        test::FolderTest::TearDown();
    }
    static void saveItem(const std::string& code, const std::string& name) {
        Item i;
        i.itemId = code;
        i.names = {name};
        i.sysUId = SessionService::sysUId();
        ASSERT_EQ(ItemLDAO::justSaveSync(i), "") << code;
    }
    static std::optional<std::string> nameOf(const std::string& code) {
        const std::optional<Item> found = must(ItemLDAO::getByItemIdSync(code));
        if (!found) return std::nullopt;
        return found->names.empty() ? std::string() : found->names.front();
    }

    const std::string language_ = SessionService::language();
};

TEST_F(TableLDAOTest, TheStoreIsKeptUntilTheDictionaryOrTheLanguageChanges) {
    SessionService::setLanguage("E");
    const std::shared_ptr<const ItemSDAO> first = KeptItemOps::sqliteStore();
    EXPECT_EQ(KeptItemOps::sqliteStore(), first);
    EXPECT_EQ(&first->dicTable().fields(), &DicItem().fields());

    // Login and logout drop the thread's dictionary: the next store is made over the new one.
    Tables::clearCaches();
    const std::shared_ptr<const ItemSDAO> afterLogin = KeptItemOps::sqliteStore();
    EXPECT_NE(afterLogin, first);
    EXPECT_NE(&afterLogin->dicTable().fields(), &first->dicTable().fields());
    EXPECT_EQ(&afterLogin->dicTable().fields(), &DicItem().fields());
    EXPECT_EQ(KeptItemOps::sqliteStore(), afterLogin);

    // The table's own map dropped alone.
    DicTable::clearFieldCache("Item");
    const std::shared_ptr<const ItemSDAO> afterTable = KeptItemOps::sqliteStore();
    EXPECT_NE(afterTable, afterLogin);
    EXPECT_EQ(&afterTable->dicTable().fields(), &DicItem().fields());

    // Another language, even before the dictionary is dropped: the table's texts follow it.
    SessionService::setLanguage("F");
    const std::shared_ptr<const ItemSDAO> french = KeptItemOps::sqliteStore();
    EXPECT_NE(french, afterTable);
    EXPECT_EQ(french->dicTable().displayName, "Articles");
    EXPECT_EQ(KeptItemOps::sqliteStore(), french);
    SessionService::setLanguage("E");
    EXPECT_EQ(KeptItemOps::sqliteStore()->dicTable().displayName, "Items");
}

TEST_F(TableLDAOTest, AStoreMadeBeforeTheDatabaseIsReadyServesOneCallOnly) {
    Tables::clearCaches();
    SqliteService::setDbReady(false);
    const std::shared_ptr<const ItemSDAO> early = KeptItemOps::sqliteStore();
    EXPECT_FALSE(early->dicTable().fieldsReady());
    const std::shared_ptr<const ItemSDAO> next = KeptItemOps::sqliteStore();
    EXPECT_NE(next, early);

    // Once the database is ready, the next store completes the dictionary and is kept.
    SqliteService::setDbReady(true);
    const std::shared_ptr<const ItemSDAO> ready = KeptItemOps::sqliteStore();
    EXPECT_TRUE(ready->dicTable().fieldsReady());
    EXPECT_EQ(KeptItemOps::sqliteStore(), ready);
}

TEST_F(TableLDAOTest, ALookupAfterAFolderSwitchReadsTheFolderNowOpen) {
    saveItem("A1", "in acme");
    ASSERT_EQ(nameOf("A1"), "in acme");

    openFolder("other", "OT");
    EXPECT_EQ(nameOf("A1"), std::nullopt);
    saveItem("A1", "in other");
    EXPECT_EQ(nameOf("A1"), "in other");

    openFolder("acme", "AC");
    EXPECT_EQ(nameOf("A1"), "in acme");
}

}  // namespace
}  // namespace neska

/*
 * Runs one scenario of saving, finding, counting and deleting against every store type in
 * TableStores, as a gtest typed suite, so a store added to that list is covered without new test
 * code. Each run saves two differently filled records, and the later checks rely on the second
 * having the higher id. Checks on server identifiers are compiled in just for records derived from
 * BaseOM.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "sdao_fixture.h"
#include "store/dao_sqlite/table_store_list.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

template <typename Store>
class TableStoreTest : public test::SdaoTest {};

// The store of every table (the list that the registry test holds to the table registry).
template <typename List>
struct GtestTypes;
// Unpacks the pack of a StoreList into ::testing::Types. The primary template has no body, so any
// other kind of list fails to compile.
template <typename... S>
struct GtestTypes<StoreList<S...>> {
    using type = ::testing::Types<S...>;
};
using Stores = GtestTypes<TableStores>::type;
TYPED_TEST_SUITE(TableStoreTest, Stores);

// Every stored table keeps a record whole: saved, then found by id, business key, cross-device
// id and a list filter, and counted.
TYPED_TEST(TableStoreTest, RecordsRoundTrip) {
    using Record = typename TypeParam::Record;
    constexpr bool isServerRecord = std::is_base_of_v<BaseOM, Record>;
    TypeParam store;
    const DicTable& dic = store.dicTable();
    const int64_t before = must(store.countAllSync());  // opening a folder stores its first settings

    Record first = store.newObject();
    test::fillRecord(first, dic, "a");
    Record second = store.newObject();
    test::fillRecord(second, dic, "b");
    // Records without these members still compile, because the branch is discarded for them. Only
    // the first record gets an external id, so 41 must lead back to it below.
    if constexpr (isServerRecord) {
        first.sysUId = "uid-a";
        first.externalIntId = 41;
        second.sysUId = "uid-b";
    }
    ASSERT_EQ(store.justSaveSync(first), "");
    ASSERT_EQ(store.justSaveSync(second), "");
    ASSERT_GE(first.id, 1);
    ASSERT_GT(second.id, first.id);

    auto byId = must(store.getSync(first.id));
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->id, first.id);
    EXPECT_TRUE(dic.isSame(first, *byId)) << dic.name;
    // Guards against a comparison that accepts everything: the two fills must differ.
    EXPECT_FALSE(dic.isSame(second, *byId)) << dic.name;

    if (!store.keyField().empty()) {
        const DicField* key = dic.field(store.keyField());
        ASSERT_NE(key, nullptr) << dic.name << " has no field " << store.keyField();
        // The key has to hold text or an int64_t, since std::get throws on any other alternative.
        const FieldValue keyValue = key->get(first, std::nullopt);
        // A numeric key (the lookup table's) is looked up by its text form.
        const std::string keyText = std::holds_alternative<std::string>(keyValue)
                                        ? std::get<std::string>(keyValue)
                                        : std::to_string(std::get<int64_t>(keyValue));
        auto byKey = must(store.getByKeySync(keyText));
        ASSERT_TRUE(byKey) << dic.name;
        // For a numeric key, finding some record is enough; which one is not compared.
        if (std::holds_alternative<std::string>(keyValue)) {
            EXPECT_EQ(byKey->id, first.id);
            EXPECT_EQ(must(store.get_idFromKeySync(keyText)), first.id);
            EXPECT_EQ(must(store.getKeyFrom_idSync(first.id)), keyText);
        }
    }
    if constexpr (isServerRecord) {
        auto byUid = must(store.getBySysUIdSync("uid-b"));
        ASSERT_TRUE(byUid);
        EXPECT_EQ(byUid->id, second.id);
        EXPECT_TRUE(dic.isSame(second, *byUid));
        EXPECT_TRUE(must(store.sysUIdExists("uid-a")));
        EXPECT_EQ(must(store.getByExternalIdSync(41))->id, first.id);
        EXPECT_EQ(must(store.getLastExternalIntIdSync()), 41);
    }

    // With ids 5 and 6, "id>" 5 lists just 6, while "id>=" 5 counts both.
    auto listed = must(store.getListFilterSync({.filters = {{"id>", first.id}}}));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(dic.isSame(second, listed.front()));
    EXPECT_EQ(must(store.getCountFilterSync({{"id>=", first.id}})), 2);
    EXPECT_EQ(must(store.countAllSync()), before + 2);
    EXPECT_EQ(must(store.getLastIdSync()), second.id);
    EXPECT_EQ(must(store.getLastObject())->id, second.id);

    store.deleteSync(first.id);
    EXPECT_FALSE(must(store.getSync(first.id)));
    EXPECT_EQ(must(store.countAllSync()), before + 1);
}

}  // namespace
}  // namespace neska

// The collections of the discounts and of the order-to-supplier lines: their property tables and
// indexes as the object database keeps them, and the unknown property number.

#include <gtest/gtest.h>

#include <memory>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/om_api/discount.h"
#include "model/om_api/record_schema.h"
#include "model/om_client/item_order.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "support/temp_dir.h"

namespace neska::test {
namespace {

// Gives null when no collection has the name, which expectTable asserts on. The returned
// shared_ptr keeps the descriptor alive on its own.
std::shared_ptr<const CollectionDescriptor> collectionNamed(const std::string& name) {
    for (const auto& c : companyCollections())
        if (c->name == name) return c;
    return nullptr;
}

// One expected row. Its place in the table is the property number it must have, so the order of
// rows matters.
struct Property {
    const char* name;
    StoredKind kind;
};

// Compares a collection with its expected table by position. The sizes are asserted first, because
// the loop indexes the descriptor's properties by the table's length.
void expectTable(const std::string& collection, const std::vector<Property>& table,
                 const std::vector<std::string>& indexes) {
    const auto d = collectionNamed(collection);
    ASSERT_TRUE(d) << collection;
    ASSERT_EQ(d->properties.size(), table.size()) << collection;
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(d->properties[i].name, table[i].name) << collection << " #" << i;
        // Kinds are compared through their names so that a failure prints words; the std::string
        // on one side makes it a comparison of text.
        EXPECT_EQ(storedKindName(d->properties[i].kind), std::string(storedKindName(table[i].kind)))
            << collection << " " << table[i].name;
        // The lookup by name must give back the same position the property is stored at.
        EXPECT_EQ(d->number(table[i].name), static_cast<int>(i)) << collection << " " << table[i].name;
    }
    EXPECT_EQ(d->number("id"), -1) << collection;  // the key, not a property
    std::vector<std::string> names;
    for (const auto& index : d->indexes) names.push_back(index.name);
    // Comparing whole vectors fixes the order of the indexes as well as their names.
    EXPECT_EQ(names, indexes) << collection;
}

// The 21 names run in byte order and take the numbers 0 to 20, so a new property shifts the number
// of each one sorted after it. The last test reads by these numbers: fieldValues is 9 and type is
// 19.
TEST(DiscountItemOrderCollectionsTest, TheDiscountsPropertiesAndIndexes) {
    using K = StoredKind;
    // The type and the evaluation order keep the record's 64 bits, the amounts double precision.
    expectTable("Discount",
                {{"customs", K::Text},          {"dateFrom", K::DateTime},
                 {"dateTo", K::DateTime},       {"deleted", K::Bool},
                 {"discountId", K::Text},       {"discountPc", K::Double},
                 {"evaluationOrder", K::Int},   {"externalIntId", K::Int},
                 {"fieldValueMaxs", K::ListText}, {"fieldValues", K::ListText},
                 {"finalPrice", K::Double},     {"isToSynchronize", K::Bool},
                 {"options", K::Text},          {"synchronizeError", K::Text},
                 {"sysCreationDateTime", K::DateTime}, {"sysCreationUserId", K::Text},
                 {"sysModificationDateTime", K::DateTime}, {"sysModificationUserId", K::Text},
                 {"sysUId", K::Text},           {"type", K::Int},
                 {"unitPrice", K::Double}},
                {"externalIntId", "isToSynchronize", "sysUId", "discountId"});
    const auto d = collectionNamed("Discount");
    // expectTable looks at index names alone, so the components and their hashing are checked
    // here.
    const IndexDescriptor* key = d->findIndex("discountId");
    ASSERT_TRUE(key);
    ASSERT_EQ(key->components.size(), 1u);
    EXPECT_TRUE(key->components[0].hashed);
}

TEST(DiscountItemOrderCollectionsTest, TheOrderLinesPropertiesAndIndexes) {
    using K = StoredKind;
    // No common record property: the lines have no server id, export flag or deletion mark.
    expectTable("ItemOrder",
                {{"analyticsIds", K::ListText},       {"colorId", K::Text},
                 {"customerBOqty", K::Double},        {"customerBOqtys", K::ListDouble},
                 {"errors", K::ListInt},              {"familyCode", K::Text},
                 {"isRowToOrder", K::Bool},           {"itemId", K::Text},
                 {"item_id", K::Int},                 {"orderQty", K::Double},
                 {"orderQtys", K::ListDouble},        {"selectedToOrder", K::Bool},
                 {"sizeGridId", K::Text},             {"stockAvailableQty", K::Double},
                 {"stockAvailableQtys", K::ListDouble}, {"stockFutureQty", K::Double},
                 {"stockFutureQtys", K::ListDouble},  {"stockMax", K::Double},
                 {"stockMaxs", K::ListDouble},        {"stockMin", K::Double},
                 {"stockMins", K::ListDouble},        {"stockNotAvailableQty", K::Double},
                 {"stockNotAvailableQtys", K::ListDouble}, {"supplierBOqty", K::Double},
                 {"supplierBOqtys", K::ListDouble},   {"supplierThirdPartyId", K::Text},
                 {"toOrderQty", K::Double},           {"toOrderQtys", K::ListDouble},
                 {"warehouseCode", K::Text}},
                {"item_id_colorId_warehouseCode", "itemId_colorId_warehouseCode"});
    const auto d = collectionNamed("ItemOrder");
    // An item's lines by its local id (colour and warehouse hashed); the list's order by value.
    for (const auto& [index, hashed] : std::vector<std::pair<std::string, std::vector<bool>>>{
             {"item_id_colorId_warehouseCode", {false, true, true}},
             {"itemId_colorId_warehouseCode", {false, false, false}}}) {
        const IndexDescriptor* i = d->findIndex(index);
        ASSERT_TRUE(i) << index;
        // Collecting the flags into a vector checks the number of components along with the
        // hashing of each: item_id, colorId, warehouseCode must give false, true, true.
        std::vector<bool> got;
        for (const IndexComponent& c : i->components) got.push_back(c.hashed);
        EXPECT_EQ(got, hashed) << index;
    }
}

TEST(DiscountItemOrderCollectionsTest, AnUnknownPropertyNumberFailsAndStoredValuesComeBackExactly) {
    // Declared before the database, so it is destroyed after it.
    TempDir dir;
    auto db = ObjectDb::open(dir.path(), "acme", companyCollections());
    Discount discount;
    discount.discountId = "D1";
    discount.fieldValues = {"", "x"};
    // 300 does not fit in one byte: a type cut to 8 bits would come back as 44.
    discount.type = 300;
    db->put(discount);
    // The bytes are the UTF-8 form of U+2211, escaped so that the source file's encoding plays no
    // part. They are read back below as warehouseCode (28), and the 7 as item_id (8).
    ItemOrder line(7, "A", "", "\xE2\x88\x91");  // a sum line
    // 0.1 has no exact binary form, so a detour through float would change it, while 2.25 would
    // survive one.
    line.toOrderQtys = {0.1, 2.25};
    db->put(line);
    // 21 and 29 are the first numbers past each table, which catches a bound that is off by one.
    for (const auto& [collection, id, bad] : std::vector<std::tuple<std::string, int64_t, int64_t>>{
             {"Discount", discount.id, 21}, {"ItemOrder", line.id, 29}}) {
        // Stays empty when nothing is thrown, so a call that succeeds fails the comparison below.
        std::string error;
        try {
            db->property(collection, id, bad);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "Unknown property with id " + std::to_string(bad)) << collection;
    }
    // FieldValue is a variant, so equality needs the same alternative as well as the same value;
    // hence the explicit int64_t, string and vector types in these checks.
    EXPECT_EQ(db->property("Discount", discount.id, 19), FieldValue(int64_t{300}));
    EXPECT_EQ(db->property("Discount", discount.id, 9), FieldValue(std::vector<std::string>{"", "x"}));
    EXPECT_EQ(db->property("ItemOrder", line.id, 27), FieldValue(std::vector<double>{0.1, 2.25}));
    EXPECT_EQ(db->property("ItemOrder", line.id, 28), FieldValue(std::string("\xE2\x88\x91")));
    EXPECT_EQ(db->property("ItemOrder", line.id, 8), FieldValue(int64_t{7}));
}

}  // namespace
}  // namespace neska::test

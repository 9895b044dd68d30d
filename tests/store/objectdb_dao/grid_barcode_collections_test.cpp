// The barcode, batch, colour and grid collections of the object database: their property tables,
// kinds and indexes as their stores rely on them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/objectdb_dao/collection_descriptor.h"
#include "support/collection_tables.h"

namespace neska::grid_barcode_collections {
namespace {

using test::IndexShape;

// Barcodes and batches: every property in number order with its kind. Colours and grids: their
// property count and the kinds of the properties their stores query. Each with its own indexes
// after the three common ones; none is unique. The codes' indexes keep their texts in order (the
// pages by code, the first barcode after a text), checked again on the record where a text is cut.
TEST(GridBarcodeCollectionsTest, PropertiesAndIndexesAreThoseTheStoresUse) {
    const struct {
        const char* collection;
        size_t count;
        std::string properties;  // all of them when count is 0, else those the store queries
        std::vector<IndexShape> indexes;
    } cases[] = {
        {"Barcode", 0,
         "barcode:text barcodeId:text colorId:text customs:text deleted:bool externalIntId:int indexOfSize:int "
         "isToSynchronize:bool itemId:text number:int options:text qty:dec size:text synchronizeError:text "
         "sysCreationDateTime:date sysCreationUserId:text sysModificationDateTime:date sysModificationUserId:text "
         "sysUId:text",
         {{"externalIntId", {false}},
          {"isToSynchronize", {false}},
          {"sysUId", {true}},
          {"barcodeId", {false}},
          {"barcode", {false}},
          {"itemId", {false}},
          {"number", {false}}}},
        {"BatchSerial", 0,
         "batchSerialNumber:text colorId:text customs:text deleted:bool externalIntId:int isToSynchronize:bool "
         "itemId:text options:text saleEndWarranty:date synchronizeError:text sysCreationDateTime:date "
         "sysCreationUserId:text sysModificationDateTime:date sysModificationUserId:text sysUId:text",
         {{"externalIntId", {false}},
          {"isToSynchronize", {false}},
          {"sysUId", {true}},
          {"batchSerialNumber", {false}},
          {"itemId", {false}}}},
        {"Color", 15,
         "colorGridId:text colorId:text names:texts deleted:bool externalIntId:int isToSynchronize:bool sysUId:text",
         {{"externalIntId", {false}}, {"isToSynchronize", {false}}, {"sysUId", {true}}, {"colorGridId", {false}}}},
        {"ColorGrid", 13, "colorGridId:text names:texts deleted:bool externalIntId:int isToSynchronize:bool sysUId:text",
         {{"externalIntId", {false}}, {"isToSynchronize", {false}}, {"sysUId", {true}}, {"colorGridId", {false}}}},
        {"SizeGrid", 20,
         "sizeGridId:text names:texts isPurchasePricePerSize:bool isSalePricePerSize:bool deleted:bool "
         "externalIntId:int isToSynchronize:bool sysUId:text",
         {{"externalIntId", {false}}, {"isToSynchronize", {false}}, {"sysUId", {true}}, {"sizeGridId", {false}}}},
    };
    for (const auto& c : cases) {
        const auto d = test::collectionNamed(c.collection);
        ASSERT_TRUE(d) << c.collection;
        const auto expected = test::storedKinds(c.properties);
        EXPECT_EQ(d->properties.size(), c.count == 0 ? expected.size() : c.count) << c.collection;
        for (size_t k = 0; k < expected.size(); ++k) {
            const auto& [name, kind] = expected[k];
            const int n = d->number(name);
            ASSERT_GE(n, 0) << c.collection << " " << name;
            if (c.count == 0) EXPECT_EQ(n, static_cast<int>(k)) << c.collection << " " << name;
            EXPECT_EQ(storedKindName(d->properties[static_cast<size_t>(n)].kind), std::string(storedKindName(kind)))
                << c.collection << " " << name;
        }
        EXPECT_EQ(d->number("id"), -1) << c.collection;  // the local id is the record's key, no property
        EXPECT_EQ(test::indexShapes(*d), c.indexes) << c.collection;
    }
}

}  // namespace
}  // namespace neska::grid_barcode_collections

// The collections of the administration log and of the run records, as the object database
// keeps them: each property with its stored kind, in the numbering of their names, and the
// indexes that their stores walk.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "store/objectdb_dao/collection_descriptor.h"

namespace neska {
namespace {

using Properties = std::vector<std::pair<std::string, StoredKind>>;

// Searches the company's collections in turn for an exact name and gives nullptr when none
// matches. The pointer is borrowed: the descriptor stays with its owner, and the caller must not
// delete it.
const CollectionDescriptor* collectionNamed(const std::string& name) {
    for (const auto& d : companyCollections())
        if (d->name == name) return d.get();
    return nullptr;
}

// Reduces the descriptor to name and kind in table order, so that one comparison of vectors covers
// the count, the order, the names and the kinds. The descriptor of an embedded list is not carried
// over and needs a check of its own.
Properties propertiesOf(const CollectionDescriptor& d) {
    Properties out;
    for (const PropertyDescriptor& p : d.properties) out.emplace_back(p.name, p.kind);
    return out;
}

// Keeps the names only, in the descriptor's order; what an index is made of is not compared here.
std::vector<std::string> indexesOf(const CollectionDescriptor& d) {
    std::vector<std::string> out;
    for (const IndexDescriptor& i : d.indexes) out.push_back(i.name);
    return out;
}

TEST(RunRecordCollectionsTest, PropertiesAndIndexesAreThoseTheStoresUse) {
    using K = StoredKind;
    struct Case {
        const char* collection;
        Properties properties;
        std::vector<std::string> indexes;
    };
    // The place of a property in its list is the number expected of it: in ProcessData, columns is
    // 0, processId is 1 and rowOrder is 2.
    const Case cases[] = {
        {"AdminLog",
         {{"count", K::Int}, {"created", K::DateTime}, {"createdBy", K::Text}, {"databaseId", K::Int},
          {"databaseTokenId", K::Int}, {"deleted", K::Bool}, {"externalIntId", K::Int}, {"isToSynchronize", K::Bool},
          {"level", K::Int}, {"message", K::Text}, {"modified", K::DateTime}, {"modifiedBy", K::Text},
          {"resellerId", K::Int}, {"source", K::Text}, {"stackTrace", K::Text}, {"synchronizeError", K::Text}},
         {"externalIntId", "isToSynchronize", "databaseTokenId", "created", "level_message"}},
        {"ProcessBL",
         {{"columnWidths", K::ListInt}, {"end", K::DateTime}, {"errorMessage", K::Text}, {"isStartedManually", K::Bool},
          {"isToAbort", K::Bool}, {"keyColumnCount", K::Int}, {"lastUpdate", K::DateTime}, {"parameters", K::Text},
          {"resultFilePath", K::Text}, {"resultSummary", K::Text}, {"rowCount", K::Int}, {"start", K::DateTime},
          {"status", K::Int}, {"step", K::Int}, {"stepText", K::Text}, {"steps", K::ListText}, {"subStep", K::Int},
          {"subStepCount", K::Int}, {"subStepText", K::Text}, {"taskCode", K::Text}, {"titles", K::ListText},
          {"type", K::Int}, {"types", K::ListText}},
         {"start", "lastUpdate"}},
        {"ProcessData", {{"columns", K::ListText}, {"processId", K::Int}, {"rowOrder", K::Int}}, {"processId_rowOrder"}},
        {"Synchronization",
         {{"countSynced", K::Int}, {"countToSync", K::Int}, {"elapsedMilliseconds", K::Int}, {"end", K::DateTime},
          {"errorMessage", K::Text}, {"isStartedManually", K::Bool}, {"lastUpdate", K::DateTime}, {"start", K::DateTime},
          {"status", K::Int}, {"synchronizingTable", K::Text}, {"tables", K::ListEmbedded}, {"type", K::Int}},
         {"start", "type_lastUpdate"}},
    };
    for (const Case& c : cases) {
        // Adds the collection's name to every failure reported in this round of the loop,
        // including those of the comparisons that do not print it themselves.
        SCOPED_TRACE(c.collection);
        const CollectionDescriptor* d = collectionNamed(c.collection);
        // Ends the whole test when the collection is missing, as the lines below dereference d.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(propertiesOf(*d), c.properties);
        EXPECT_EQ(indexesOf(*d), c.indexes);
        // Goes over the expected names, not the descriptor's, so a shorter table gives failures
        // and no read past its end.
        for (size_t n = 0; n < c.properties.size(); ++n) EXPECT_EQ(d->number(c.properties[n].first), static_cast<int>(n));
    }
    // The table entries of a run, embedded in it without an id of their own.
    const CollectionDescriptor* runs = collectionNamed("Synchronization");
    ASSERT_NE(runs, nullptr);
    // The kind ListEmbedded says only that the entries are objects; their layout hangs on the
    // property itself. The number of tables, 10 in the list above, serves directly as the index
    // into properties.
    const CollectionDescriptor* tables = runs->properties[static_cast<size_t>(runs->number("tables"))].embedded;
    ASSERT_NE(tables, nullptr);
    // Entries are numbered by name like the collections, from countSynced at 0 to tableName at 7.
    // The parentheses keep the commas of the braced list from being taken as further macro
    // arguments.
    EXPECT_EQ(propertiesOf(*tables), (Properties{{"countSynced", K::Int}, {"countToSync", K::Int}, {"done", K::Bool},
                                                 {"elapsedMilliseconds", K::Int}, {"end", K::DateTime},
                                                 {"errorMessage", K::Text}, {"start", K::DateTime},
                                                 {"tableName", K::Text}}));
    EXPECT_EQ(tables->idField, nullptr);
    // An entry is reached through the run that holds it, so it has no index to be found by.
    EXPECT_TRUE(tables->indexes.empty());
}

}  // namespace
}  // namespace neska

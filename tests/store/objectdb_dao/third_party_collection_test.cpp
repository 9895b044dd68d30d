// The collections of third parties and contacts in the object database, on real files: their
// property tables against their descriptors, their indexes, and the index that ignores case.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/om_api/contact.h"
#include "model/om_api/third_party.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "support/temp_dir.h"

namespace neska::test {
namespace {

// Finds a collection by its exact name with a linear search. The name must be in the list: the
// result is dereferenced twice, once for the iterator and once for the pointer it holds. Begin and
// end come from two calls, so companyCollections() has to answer the same container each time.
const CollectionDescriptor& collectionDescriptorOf(const std::string& name) {
    return **std::find_if(companyCollections().begin(), companyCollections().end(),
                          [&](const auto& d) { return d->name == name; });
}

// Turns a throw into its text so that a table of cases can hold the expected error beside the
// expected value. An empty answer means that f returned normally.
std::string collectionErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Keeps the order in which the descriptor lists its indexes. The test compares whole vectors, so
// an index that moves fails it just as a missing one does.
std::vector<std::string> collectionIndexNames(const CollectionDescriptor& d) {
    std::vector<std::string> names;
    for (const IndexDescriptor& i : d.indexes) names.push_back(i.name);
    return names;
}

// A property's number is its position among the names sorted by character code, capitals before
// small letters: in Contact "isVatValid" is 24 and "ismainAddress" 25, because 'V' sorts before
// 'm'. A new field therefore shifts the number of each name after it, and the counts and numbers
// here have to follow.
TEST(ThirdPartyCollectionTest, PropertiesAreTheRecordsFieldsInTheOrdinalOrderOfTheirNames) {
    struct Case {
        const char* collection;
        size_t count;
        std::vector<std::pair<std::string, int>> numbers;
    };
    for (const Case& c : std::vector<Case>{
             {"ThirdParty",
              72,
              {{"addrCity", 0}, {"analyticsIds", 9}, {"comment", 14}, {"email", 24}, {"externalIntId", 25},
               {"isVatNumberValid", 39}, {"name", 44}, {"sysUId", 58}, {"tariffNumber", 59},
               {"thirdPartyCode", 61}, {"thirdPartyId", 62}, {"warehouseCode", 70}, {"website", 71}}},
             {"Contact",
              42,
              {{"addrStreet", 2}, {"addrStreet2", 3}, {"comment", 5}, {"contactId", 7}, {"externalIntId", 12},
               {"isToSynchronize", 23}, {"isVatValid", 24}, {"ismainAddress", 25}, {"name", 27},
               {"synchronizeError", 31}, {"sysCreationDateTime", 32}, {"vatCountryCode", 41}}},
         }) {
        const CollectionDescriptor& d = collectionDescriptorOf(c.collection);
        EXPECT_EQ(d.properties.size(), c.count) << c.collection;
        // The record's id is not one of the numbered properties, so asking for its number gives -1
        // and not a position.
        EXPECT_EQ(d.number("id"), -1) << c.collection;
        for (const auto& [name, number] : c.numbers) EXPECT_EQ(d.number(name), number) << c.collection << " " << name;
    }
    // The kinds the records hold: the comment is the one text that may be null.
    const CollectionDescriptor& t = collectionDescriptorOf("ThirdParty");
    // Positions 14, 9 and 11 index the sorted list directly; 14 is "comment" and 9 "analyticsIds",
    // as the numbers checked above show. A field added before them moves these too.
    EXPECT_EQ(t.properties[14].kind, StoredKind::OptText);
    EXPECT_EQ(t.properties[9].kind, StoredKind::ListText);
    EXPECT_EQ(t.properties[11].kind, StoredKind::DateTime);
    EXPECT_EQ(collectionDescriptorOf("Contact").properties[5].kind, StoredKind::OptText);
}

TEST(ThirdPartyCollectionTest, EachCollectionHasItsIndexesWithTheirCaseRules) {
    EXPECT_EQ(collectionIndexNames(collectionDescriptorOf("ThirdParty")),
              (std::vector<std::string>{"externalIntId", "isToSynchronize", "sysUId", "thirdPartyId", "thirdPartyCode",
                                        "name", "contactName", "email", "isHidden_deleted_name",
                                        "isCustomer_isHidden_deleted_name", "isSupplier_isHidden_deleted_name"}));
    EXPECT_EQ(collectionIndexNames(collectionDescriptorOf("Contact")),
              (std::vector<std::string>{"externalIntId", "isToSynchronize", "sysUId", "contactId", "thirdPartyId",
                                        "name", "email"}));
    // The two rules are separate: "externalIntId" is neither hashed nor folded, "thirdPartyCode"
    // is hashed with its case kept, and "name" is both. The email folds case for a ThirdParty but
    // not for a Contact.
    struct Case {
        const char* collection;
        const char* index;
        bool hashed, foldCase;
    };
    for (const Case& c : std::vector<Case>{{"ThirdParty", "thirdPartyId", true, false},
                                           {"ThirdParty", "thirdPartyCode", true, false},
                                           {"ThirdParty", "name", true, true},
                                           {"ThirdParty", "contactName", true, true},
                                           {"ThirdParty", "email", true, true},
                                           {"ThirdParty", "externalIntId", false, false},
                                           {"ThirdParty", "sysUId", true, false},
                                           {"Contact", "contactId", true, false},
                                           {"Contact", "name", true, true},
                                           {"Contact", "email", true, false}}) {
        const IndexDescriptor* i = collectionDescriptorOf(c.collection).findIndex(c.index);
        // An assertion that ends the test, since the next lines read through the pointer.
        ASSERT_TRUE(i) << c.collection << "." << c.index;
        // Looks at the first component only, which is enough for the indexes listed here, each
        // named after one property.
        EXPECT_EQ(i->components.front().hashed, c.hashed) << c.collection << "." << c.index;
        EXPECT_EQ(i->components.front().foldCase, c.foldCase) << c.collection << "." << c.index;
    }
}

// Valid numbers run from 0 to the count less one: 71 reads the last of ThirdParty's 72 properties
// and 72 is refused. The -1 that number("id") answers must be refused as well, not taken for a
// position.
TEST(ThirdPartyCollectionTest, OnePropertyReadsByItsIdAndTheIdAfterTheLastFails) {
    TempDir dir;
    auto db = ObjectDb::open(dir.path(), "acme", companyCollections());
    ThirdParty t;
    t.website = "www.firm.be";
    t.comment = std::nullopt;
    // Stored before the table of cases is built, because the cases copy t.id to find the record
    // again.
    db->put(t);
    Contact c;
    c.vatCountryCode = "BE";
    db->put(c);
    struct Case {
        const char* collection;
        int64_t id, number;
        FieldValue value;
        std::string error;
    };
    for (const Case& k : std::vector<Case>{
             {"ThirdParty", t.id, 71, FieldValue(std::string("www.firm.be")), ""},
             {"ThirdParty", t.id, 14, FieldValue(), ""},
             {"ThirdParty", t.id, 72, FieldValue(), "Unknown property with id 72"},
             {"ThirdParty", t.id, -1, FieldValue(), "Unknown property with id -1"},
             {"Contact", c.id, 41, FieldValue(std::string("BE")), ""},
             {"Contact", c.id, 42, FieldValue(), "Unknown property with id 42"},
         }) {
        FieldValue got;
        const std::string error = collectionErrorOf([&] { got = db->property(k.collection, k.id, k.number); });
        EXPECT_EQ(error, k.error) << k.collection << " " << k.number;
        // The value is compared only where no error is expected; after a throw the assignment
        // never happened and got is still the default one.
        if (k.error.empty()) EXPECT_EQ(got, k.value) << k.collection << " " << k.number;
    }
}

// The index that ignores case folds the ASCII letters only, as SQLite's NOCASE does, and each
// entry is checked again on its record; the case-sensitive ones match the exact text.
TEST(ThirdPartyCollectionTest, AnIndexThatIgnoresCaseFoldsAsciiLettersOnly) {
    TempDir dir;
    auto db = ObjectDb::open(dir.path(), "acme", companyCollections());
    std::vector<ThirdParty> parties(3);
    parties[0].email = "Boss@Firm.BE";
    parties[0].thirdPartyCode = "Ab1";
    parties[1].email = "\xC3\x89lan@x.be";  // "Élan@x.be"
    parties[2].email = "other@firm.be";
    for (ThirdParty& p : parties) db->put(p);
    // Asks through the named index for one exact key, so the answer shows what that index matches
    // and not what a scan of the records would find.
    auto idsOf = [&](const std::string& index, const std::string& value) {
        return db->ids("ThirdParty", ObjectDbQuery::walk(IndexRange::equalTo(index, {DynValue(value)})));
    };
    struct Case {
        const char* index;
        std::string value;
        std::vector<int64_t> ids;
    };
    for (const Case& c : std::vector<Case>{
             {"email", "Boss@Firm.BE", {parties[0].id}},
             {"email", "boss@firm.be", {parties[0].id}},
             {"email", "BOSS@FIRM.BE", {parties[0].id}},
             {"email", "boss@firm.b", {}},
             {"email", "\xC3\x89lan@x.be", {parties[1].id}},
             {"email", "\xC3\xA9lan@x.be", {}},  // "élan": only the ASCII letters fold
             {"email", "\xC3\x89LAN@X.BE", {parties[1].id}},
             {"thirdPartyCode", "Ab1", {parties[0].id}},
             {"thirdPartyCode", "ab1", {}},
             {"thirdPartyCode", "AB1", {}},
         }) {
        EXPECT_EQ(idsOf(c.index, c.value), c.ids) << c.index << " " << c.value;
    }
    // An empty text means that the check of the indexes against the records found nothing to
    // report after the three puts.
    EXPECT_EQ(db->checkIndexes("ThirdParty"), "");
}

}  // namespace
}  // namespace neska::test

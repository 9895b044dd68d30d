/*
 * Checks the list of linked-document filters and the index of the current one through adding,
 * selecting and removing. Labels and index are compared together, so a step that gets one right
 * and the other wrong still fails.
 */
#include "screens/ui_gen/doc/doc_filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace neska {
namespace doc_filters_test {

// The labels in order and the current index.
struct FiltersState {
    std::vector<std::string> labels;
    // -1 means that no filter is current, which goes with an empty list.
    int index = -1;
    bool operator==(const FiltersState&) const = default;
};

FiltersState stateOf(const DocFilters& f) {
    FiltersState s;
    for (const DocFilter& one : f.filters()) s.labels.push_back(one.label);
    s.index = f.index();
    return s;
}

// Each added filter becomes the current one, so the index starts at 2.
DocFilters three() {
    DocFilters f;
    f.addLinkedDoc("A", 1);
    f.addLinkedDoc("B", 2);
    f.addLinkedDoc("C", 3);
    return f;
}

TEST(DocFilters, AddingTheSameDocumentAgainRelabelsItAndMakesItCurrent) {
    DocFilters f;
    EXPECT_EQ(f.current(), nullptr);
    f.addLinkedDoc("Linked to VF 1", 10);
    f.addLinkedDoc("Linked to VF 2", 20);
    EXPECT_EQ(stateOf(f), (FiltersState{{"Linked to VF 1", "Linked to VF 2"}, 1}));
    // Document 10 is already at position 0: its label is replaced there, the list stays at two
    // entries and the index moves from 1 to 0.
    f.addLinkedDoc("Linked to VF 1 again", 10);
    EXPECT_EQ(stateOf(f), (FiltersState{{"Linked to VF 1 again", "Linked to VF 2"}, 0}));
    ASSERT_NE(f.current(), nullptr);
    EXPECT_EQ(f.current()->docId, 10);
    EXPECT_TRUE(f.current()->isLinkedDoc);
    EXPECT_EQ(f.setIndex(1), "");
    EXPECT_EQ(f.current()->docId, 20);
}

TEST(DocFilters, RemovingKeepsACurrentFilterAndRefusesIndexesOutsideTheList) {
    struct Case {
        const char* name;
        int current;
        int removed;
        FiltersState after;
    };
    const std::vector<Case> cases = {
        {"the current and last one: the one before it", 2, 2, {{"A", "B"}, 1}},
        {"the current one inside: the one after it", 1, 1, {{"A", "C"}, 1}},
        {"one after the current: the current stays", 0, 2, {{"A", "B"}, 0}},
        {"one before the current: the current stays", 2, 0, {{"B", "C"}, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing A while C is current shifts C from 2 to 1, and the index follows it. Removing B
        // while it is current leaves the index at 1, where C now stands. Only removing the last
        // entry while it is current moves the choice back, from C to B.
        DocFilters f = three();
        ASSERT_EQ(f.setIndex(c.current), "");
        EXPECT_EQ(f.removeAt(c.removed), "");
        EXPECT_EQ(stateOf(f), c.after);
    }

    DocFilters only;
    only.addLinkedDoc("A", 1);
    EXPECT_EQ(only.removeAt(0), "");
    EXPECT_TRUE(only.empty());
    EXPECT_EQ(only.index(), -1);
    EXPECT_EQ(only.current(), nullptr);

    // Refused as a text, and nothing changes.
    for (int i : {-1, 3, 99}) {
        SCOPED_TRACE(i);
        DocFilters f = three();
        EXPECT_EQ(f.setIndex(i), "Index out of range");
        EXPECT_EQ(f.removeAt(i), "Index out of range");
        EXPECT_EQ(stateOf(f), (FiltersState{{"A", "B", "C"}, 2}));
    }
    EXPECT_EQ(DocFilters().setIndex(0), "Index out of range");
    EXPECT_EQ(DocFilters().removeAt(0), "Index out of range");
}

}  // namespace doc_filters_test
}  // namespace neska

/*
 * Checks how a list is brought to a given length, by cutting its tail or padding it with a fill
 * value, and that a growable copy leaves its source alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tools/list_tools.h"

namespace neska {
namespace {

TEST(ListTools, Resize) {
    const std::vector<int> five{1, 2, 3, 4, 5};
    EXPECT_EQ(ListTools<int>::resize(five, 3, 0), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ListTools<int>::resize({7}, 3, 9), (std::vector<int>{7, 9, 9}));
    EXPECT_EQ(ListTools<int>::resize(five, 0, 9), std::vector<int>{});
    // A negative length counts as zero and gives an empty list rather than a failure.
    EXPECT_EQ(ListTools<int>::resize(five, -2, 9), std::vector<int>{});
    EXPECT_EQ(ListTools<int>::resize({}, 2, 4), (std::vector<int>{4, 4}));
    EXPECT_EQ(ListTools<int>::resize(five, 5, 0), five);
}

TEST(ListTools, AnInstanceCarriesTheElementType) {
    const ListTools<std::string> strings;
    std::vector<std::string> grown = strings.resize({"S"}, 3, "");
    grown.push_back("XL");  // growable
    EXPECT_EQ(grown, (std::vector<std::string>{"S", "", "", "XL"}));
    const std::vector<std::string> source{"a", "b"};
    std::vector<std::string> copy = strings.resizable(source);
    copy.push_back("c");
    // The source still holds two elements after the push, so the copy must own its storage.
    EXPECT_EQ(source.size(), 2u);
    EXPECT_EQ(copy, (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace neska

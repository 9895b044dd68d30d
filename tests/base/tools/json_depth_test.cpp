#include "base/tools/json_depth.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace neska {
namespace {

using Json = nlohmann::ordered_json;

std::string lists(int levels) { return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']'); }

// The depth counted without building anything is the depth of the value the parser builds;
// brackets inside strings, escaped quotes included, do not count.
TEST(JsonDepth, CountsListsAndObjectsOutsideStrings) {
    struct Case {
        std::string text;
        int depth;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"12", 0},
        {R"("[[{")", 0},
        {"[]", 1},
        {"[[],[[]],{}]", 3},
        {R"({"a":[1,{"b":[2]}],"c":{}})", 4},
        {R"(["[[[", "]]]]]]", [["{"]]])", 3},
        {R"(["a\"[[[", ["\\"], "\\\"[[["])", 2},
        {R"(["\\\\", [[]]])", 3},
        {lists(512), 512},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jsonDepth(c.text), c.depth) << c.text;
        if (!c.text.empty()) EXPECT_EQ(jsonDepth(c.text), jsonDepth(Json::parse(c.text).dump())) << c.text;
        EXPECT_EQ(jsonDepthError(c.text, "the text"), "") << c.text;
    }
    // An unclosed string hides the rest; the parser refuses such a text anyway.
    EXPECT_EQ(jsonDepth(R"([["[[[[)"), 2);
}

// Past the limit the count stops, and the refusal names where the text came from, thrown by the
// parse before anything is built or given back as a discarded value.
TEST(JsonDepth, ATextNestedPastTheLimitIsRefusedByName) {
    EXPECT_EQ(jsonDepth(lists(513)), 513);
    EXPECT_EQ(jsonDepth(lists(100'000)), 513);
    EXPECT_EQ(jsonDepth(lists(100'000), 20), 21);
    EXPECT_EQ(jsonDepthError(lists(100'000), "The server's answer"), "The server's answer is nested more than 512 levels deep");
    EXPECT_EQ(jsonDepthError(lists(21), "x", 20), "x is nested more than 20 levels deep");

    EXPECT_EQ(parseJson<Json>(lists(512), "the text").dump(), lists(512));
    try {
        (void)parseJson<Json>(lists(100'000), "the file a.json");
        ADD_FAILURE() << "not refused";
    } catch (const JsonTooDeep& e) {
        EXPECT_STREQ(e.what(), "the file a.json is nested more than 512 levels deep");
    }
    EXPECT_THROW((void)parseJson<nlohmann::json>("[1,", "the text"), nlohmann::json::parse_error);

    std::string refused;
    EXPECT_TRUE(parseJson<Json>(lists(513), "the body", refused).is_discarded());
    EXPECT_EQ(refused, "the body is nested more than 512 levels deep");
    EXPECT_TRUE(parseJson<Json>("[1,", "the body", refused).is_discarded());
    EXPECT_EQ(refused, "") << "a syntax error is the reader's to word";
    EXPECT_EQ(parseJson<Json>(R"({"a":[1]})", "the body", refused), Json::parse(R"({"a":[1]})"));
    EXPECT_EQ(refused, "");
}

}  // namespace
}  // namespace neska

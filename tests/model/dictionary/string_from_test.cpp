/*
 * Checks how StringFrom turns texts, numbers, booleans, dates and list elements into display text
 * under a small format string of key=value items separated by blanks. Several tests are tables of
 * input, format and expected text, compared character by character, so the blanks in an expected
 * value are part of the result. Text stands left by default and numbers stand right, while the
 * width key both pads and cuts. One test opens a folder and saves a date setting; there the cache
 * has to be cleared after each save before the text is read again.
 */
#include "model/dictionary/string_from.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/services/cache_service.h"
#include "logic/services/settings/settings.h"
#include "store/services/sqlite_service.h"
#include "support/folder_state.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

struct Case {
    const char* value;
    const char* format;
    const char* expected;
};

// The width cuts as well as pads: l=3 turns "abcdef" into "abc", while l=5 gives "abc" two blanks.
// A width that is zero, negative or not an integer leaves the text as it is.
TEST(StringFromTest, StringWidthAlignmentAndKeyReading) {
    // In the emoji row the text takes 2 + 1 = 3 code units, so l=4 adds a single blank.
    const Case cases[] = {
        {"abc", "l=5", "abc  "},
        {"abc", "l=5 a=r", "  abc"},
        {"abc", "length=5 align=left", "abc  "},
        {"abc", "length=5 align=right", "  abc"},
        {"abc", "l=5 a=l", "abc  "},
        {"abc", "l=5 a=", "abc  "},            // present but empty: still left
        {"abcdef", "l=3", "abc"},
        {"abc", "l=3", "abc"},
        {"abc", "", "abc"},
        {"abc", "l=x", "abc"},
        {"abc", "l=0", "abc"},
        {"abc", "l=-4", "abc"},               // negative width leaves the text alone
        {"abc", "l", "abc"},                  // no "=": ignored
        {"abc", "l=5=6", "abc"},              // two "=": ignored
        {"abc", "l=5=6 l=4", "abc "},         // the ignored item does not hide a later one
        {"abc", "l=5 l=8", "abc  "},          // first item wins
        {"abc", "length=4 l=6", "abc "},      // either form, scanned from the left
        {"abc", "  l=4   a=r ", " abc"},      // repeated blanks give empty items
        {"abc", "L=5", "abc"},                // keys are case-sensitive
        {"abc", "l=+4", "abc "},
        {"abc", "l=+-4", "abc"},
        {"abc", "l=4.5", "abc"},
        {"abc", "l=99999999999999999999", "abc"},  // beyond int: not an integer
        {"", "l=3", "   "},
        // Widths count UTF-16 code units: "é" is one, the emoji two.
        {"\xC3\xA9t\xC3\xA9", "l=5 a=r", "  \xC3\xA9t\xC3\xA9"},
        {"\xC3\xA9t\xC3\xA9" "abc", "l=4", "\xC3\xA9t\xC3\xA9" "a"},
        {"\xF0\x9F\x98\x80x", "l=4", "\xF0\x9F\x98\x80x "},
    };
    for (const Case& c : cases) EXPECT_EQ(StringFrom::string(c.value, c.format), c.expected) << c.format;

    // The item "=2" has an empty key. If the empty long form were compared like any other key, it
    // would match here and the result would be "2".
    EXPECT_EQ(StringFrom::key("x=1 =2", "y", ""), "");  // an empty long form matches nothing
    EXPECT_EQ(StringFrom::intKey("d=3", "d", "decimals", 7), 3);
    // An item without a value is no integer, so the default given by the caller comes back, just
    // as if the item were absent.
    EXPECT_EQ(StringFrom::intKey("d=", "d", "decimals", 7), 7);
}

TEST(StringFromTest, NumericDecimalsAndDefaultRightAlignment) {
    // The value is held as a double for both kinds, and isInt tells which overload of numeric
    // receives it.
    struct NumCase {
        double value;
        bool isInt;
        const char* format;
        const char* expected;
    };
    const NumCase cases[] = {
        {3, true, "", "3"},
        {3, true, "d=2", "3.00"},
        {-3, true, "decimals=1", "-3.0"},
        {3.14159, false, "", "3.14"},
        {3.14159, false, "d=0", "3"},
        {2.5, false, "d=0", "3"},             // half away from zero
        {-2.5, false, "d=0", "-3"},
        {2.675, false, "", "2.67"},           // just below the half in binary
        {0.125, false, "", "0.13"},
        {1.5, false, "d=3", "1.500"},
        {2.5, false, "l=6", "  2.50"},        // right-aligned by the appended default
        {2.5, false, "l=6 a=l", "2.50  "},
        {2.5, false, "decimals=1 l=6", "2.5   "},  // the long key holds an "a": default lost
        {2.5, false, "d=x", "2.50"},
        {2.5, false, "d=-3", "3"},            // decimals kept within 0..20
        {1, false, "d=40", "1.00000000000000000000"},
        {1234.5, false, "l=3", "123"},        // numbers are cut like any text
    };
    for (const NumCase& c : cases) {
        // The cast selects the integer overload. With an empty format 3 gives "3" there, whereas
        // the double overload shows two decimals and would give "3.00".
        std::string got = c.isInt ? StringFrom::numeric(static_cast<int>(c.value), c.format)
                                  : StringFrom::numeric(c.value, c.format);
        EXPECT_EQ(got, c.expected) << c.value << " [" << c.format << "]";
    }
    // Large integers keep every digit.
    EXPECT_EQ(StringFrom::numeric(std::numeric_limits<int64_t>::max(), "d=1"), "9223372036854775807.0");
    // This is 2^53 + 1, the first whole number a double cannot hold. A detour through double would
    // end in 992 instead of 993.
    EXPECT_EQ(StringFrom::numeric(int64_t{9007199254740993}, ""), "9007199254740993");
}

TEST(StringFromTest, BooleanTexts) {
    // Without t and f neither value has a text of its own, so a width alone yields nothing but
    // blanks.
    EXPECT_EQ(StringFrom::boolean(true, ""), "");
    EXPECT_EQ(StringFrom::boolean(true, "l=3"), "   ");
    EXPECT_EQ(StringFrom::boolean(true, "t=Yes f=No"), "Yes");
    EXPECT_EQ(StringFrom::boolean(false, "t=Yes f=No l=4"), "No  ");
    // A missing value takes the false text; it is not shown as blank.
    EXPECT_EQ(StringFrom::boolean(std::nullopt, "t=Y f=N"), "N");
    // The English UI words serve as long keys.
    EXPECT_EQ(StringFrom::boolean(true, "true=oui false=non"), "oui");
    EXPECT_EQ(StringFrom::boolean(false, "true=oui false=non"), "non");
}

TEST(StringFromTest, Dates) {
    const DateTime d = DateTime::local(2024, 3, 5, 14, 30, 15);
    EXPECT_EQ(StringFrom::date(std::nullopt, "l=10"), std::string(10, ' '));
    EXPECT_EQ(StringFrom::date(std::nullopt, ""), "");
    EXPECT_EQ(StringFrom::date(d, "f=yyyy"), "2024");
    EXPECT_EQ(StringFrom::date(d, "format=MM/yyyy l=9 a=r"), "  03/2024");
    // Without a pattern: the date setting, which shows no time by default.
    EXPECT_EQ(StringFrom::date(d, ""), "05/03/2024");
    // The width works on the finished date text, so l=5 keeps the first five characters of
    // "05/03/2024".
    EXPECT_EQ(StringFrom::date(d, "l=5"), "05/03");
}

TEST(StringFromTest, DatesWithoutAPatternFollowTheFoldersDateSetting) {
    test::SandboxHome home;
    test::FolderState state;
    // The settings saved in the loop belong to the open folder, so the test stops here if opening
    // fails.
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    const DateTime d = DateTime::local(2024, 3, 5, 14, 30, 15);
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy-MM-dd", "2024-03-05"}, {"dd/MM/yyyy HH:mm", "05/03/2024 14:30"}, {"", "05/03/2024"}};
    for (const auto& [pattern, shown] : cases) {
        ASSERT_EQ(Settings::save("FORMAT_DATE", DynValue(pattern)), "");
        CacheService::clear();  // read from the folder
        // An empty setting falls back to day/month/year. A pattern in the format, as in the next
        // check, wins over whatever is saved.
        EXPECT_EQ(StringFrom::date(d, ""), shown) << pattern;
        EXPECT_EQ(StringFrom::date(d, "f=yyyy"), "2024") << pattern;
    }
}

// A bad index gives a marker text instead of an error. The marker names the index and the valid
// range, except for a null index, which has no range.
TEST(StringFromTest, ListsGiveMarkersForBadIndexes) {
    const std::vector<std::string> texts{"a", "b"};
    const std::vector<std::optional<std::string>> maybeTexts{"a", std::nullopt};
    const std::vector<double> nums{1.5, 2};
    const std::vector<int> ints{7, 8};
    const std::vector<bool> bools{true, false};
    const std::vector<std::optional<bool>> maybeBools{true, std::nullopt};

    const std::string out2 = " index 2 out of range [0..1] ";
    const std::string outMinus = " index -1 out of range [0..1] ";
    const std::string null = " index null ";
    for (std::optional<int64_t> index : {std::optional<int64_t>(2), std::optional<int64_t>(-1),
                                         std::optional<int64_t>()}) {
        // Both branches name strings that already exist, so the reference binds to one of them and
        // nothing temporary is made.
        const std::string& marker = !index ? null : (*index == 2 ? out2 : outMinus);
        EXPECT_EQ(StringFrom::listString(texts, index), marker);
        EXPECT_EQ(StringFrom::listString(maybeTexts, index), marker);
        EXPECT_EQ(StringFrom::listNum(nums, index, "l=20"), marker);  // markers are not formatted
        EXPECT_EQ(StringFrom::listNum(ints, index, ""), marker);
        EXPECT_EQ(StringFrom::listBool(bools, index, "t=Y"), marker);
        EXPECT_EQ(StringFrom::listBool(maybeBools, index, "t=Y"), marker);
    }
    // The upper bound is the size minus one, which is -1 for an empty list.
    EXPECT_EQ(StringFrom::listString(std::vector<std::string>{}, 0), " index 0 out of range [0..-1] ");

    EXPECT_EQ(StringFrom::listString(texts, 1), "b");
    // A null element at a valid index is plain empty text, unlike a null index, which gives a
    // marker. In a list of booleans such an element takes the false text, "N" below.
    EXPECT_EQ(StringFrom::listString(maybeTexts, 1), "");
    EXPECT_EQ(StringFrom::listNum(nums, 0, "l=6"), "  1.50");
    EXPECT_EQ(StringFrom::listNum(ints, 1, "d=1"), "8.0");
    EXPECT_EQ(StringFrom::listBool(bools, 0, "t=Y f=N"), "Y");
    EXPECT_EQ(StringFrom::listBool(maybeBools, 1, "t=Y f=N"), "N");
}

}  // namespace
}  // namespace neska

/*
 * Pins the built-in defaults of Count and FieldSize and how both answer an unknown key. A plain
 * question gives false or an empty result, while asking for a value throws std::out_of_range with
 * an exact text.
 */
#include "services/count.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "services/field_size.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

TEST(CountTest, DefaultsAndUnknownKeys) {
    const std::pair<const char*, int64_t> counts[] = {
        {"VAT", 3}, {"SIZE", 0}, {"CODE_ALPHA", 6}, {"CODE_NUM", 5}, {"CODE_LOG", 5}, {"USER_LANG", 2},
        {"ANA_LANG", 2}, {"LAYOUT", 3}, {"CRIT_DISC", 0}, {"TAX", 0},
    };
    for (const auto& [key, expected] : counts) EXPECT_EQ(Count::get(key), expected) << key;
    EXPECT_TRUE(Count::isInCount("ACC_ANA"));
    EXPECT_FALSE(Count::isInCount("NOPE"));
    EXPECT_EQ(Count::getCountValue("VAT").min, 3);
    try {
        Count::get("NOPE");
        // Reached only if no exception came, so a silent default for an unknown key fails the
        // test.
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Count key 'NOPE' not found");
    }
}

TEST(FieldSizeTest, DefaultsAndUnknownKeys) {
    test::SandboxHome home;  // clearing writes a log line
    EXPECT_EQ(FieldSize::getLength("ART_NAME"), 40);
    EXPECT_EQ(FieldSize::getDec("PRICE"), 2);
    EXPECT_EQ(FieldSize::getLength("KG"), 8);
    EXPECT_EQ(FieldSize::getDec("PAYDISC"), 1);
    EXPECT_EQ(FieldSize::get("KG")->maxLength, 12);
    EXPECT_FALSE(FieldSize::get("NOPE"));
    EXPECT_FALSE(FieldSize::isInSize("NOPE"));
    EXPECT_TRUE(FieldSize::isInSize("CUST_ANA#"));
    FieldSize::clearCache();
    // The key is still found after the clear, but its length holds no value.
    EXPECT_FALSE(FieldSize::get("ART_NAME")->length);
    try {
        // Unlike get(), which returns an empty result for the same key, this call has to throw.
        FieldSize::getDec("NOPE");
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Size key NOPE not found");
    }
}

}  // namespace
}  // namespace neska

/*
 * Exercises the rules that turn generic field values into progress, timer and PDF settings. Each
 * test runs a table of inputs through static functions of MediaRules, and the traced value names
 * the failing row. The progress text is computed from the percent that was just read, so both
 * steps are checked as one chain. The locale test repeats the read with a decimal comma in force.
 */
#include "screens/simple_form_generator/media_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/comma_locale.h"

namespace neska::media_rules_test {
namespace {

struct MediaRulesProgressCase {
    GenValue value;
    double percent;
    std::string text;
};

TEST(MediaRules, ProgressPercentAndText) {
    // The percent stays within 0 to 100, so 250 gives 100 and -3.5 gives 0. Text must be a number
    // as a whole apart from outer blanks: " 7.5 " is read and shown as 8%, while "12,5" gives 0,
    // not 12.
    const std::vector<MediaRulesProgressCase> cases = {
        {GenValue(std::string("42.6")), 42.6, "43%"},
        {GenValue(42.4), 42.4, "42%"},
        {GenValue(std::int64_t{99}), 99, "99%"},
        {GenValue(std::int64_t{100}), 100, "100%"},
        {GenValue(std::int64_t{250}), 100, "100%"},
        {GenValue(-3.5), 0, "0%"},
        {GenValue(std::string("-12")), 0, "0%"},
        {GenValue(std::string("12,5")), 0, "0%"},
        {GenValue(std::string("abc")), 0, "0%"},
        {GenValue(std::string(" 7.5 ")), 7.5, "8%"},
        {GenValue(true), 0, "0%"},
        {GenValue(), 0, "0%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(MediaRules::progressPercent(c.value), c.percent);
        EXPECT_EQ(MediaRules::progressText(MediaRules::progressPercent(c.value)), c.text);
    }
    // The limit applies to the unrounded percent: 98.9 is refused although it lies closer to 99.
    EXPECT_FALSE(MediaRules::progressRoundsRight(98.9));
    EXPECT_TRUE(MediaRules::progressRoundsRight(99));
}

TEST(MediaRules, ProgressTextIsReadWithAPointUnderACommaLocale) {
    const test::CommaDecimalLocale comma;
    ASSERT_EQ(comma.error(), "");
    EXPECT_DOUBLE_EQ(MediaRules::progressPercent(GenValue(std::string("42.6"))), 42.6);
    EXPECT_DOUBLE_EQ(MediaRules::progressPercent(GenValue(std::string("42,6"))), 0);
}

TEST(MediaRules, TimerPeriods) {
    struct Case {
        GenValue value;
        std::int64_t period;
        bool paused;
    };
    // Short periods are raised to 500 and fractions cut, so 1500.7 becomes 1500. Zero and an empty
    // value pause the timer but still answer 500.
    const std::vector<Case> cases = {
        {GenValue(std::int64_t{200}), 500, false},  {GenValue(std::int64_t{499}), 500, false},
        {GenValue(std::int64_t{500}), 500, false},  {GenValue(std::int64_t{1000}), 1000, false},
        {GenValue(std::int64_t{0}), 500, true},     {GenValue(1500.7), 1500, false},
        {GenValue(std::string("2000")), 2000, false}, {GenValue(), 500, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        EXPECT_EQ(MediaRules::timerPeriodMs(c.value), c.period);
        EXPECT_EQ(MediaRules::timerPaused(c.value), c.paused);
    }
}

TEST(MediaRules, PdfPaths) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"/C:/docs/a.pdf", "C:/docs/a.pdf"},
        {"/d:/x.pdf", "d:/x.pdf"},
        {"/home/u/a.pdf", "/home/u/a.pdf"},
        {"docs/a.pdf", "docs/a.pdf"},
        {"/home/u/a.txt", std::nullopt},
        {"/home/u/a.PDF", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [path, file] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(MediaRules::pdfFileOf(path), file);
    }
    EXPECT_NEAR(MediaRules::pdfViewHeight(500), 657.15, 1e-9);
}

}  // namespace
}  // namespace neska::media_rules_test

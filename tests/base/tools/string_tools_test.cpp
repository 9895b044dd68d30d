/*
 * Pins down the exact results of StringTools, mostly as pairs of input and output. Widths and
 * lengths count UTF-16 code units although the texts are UTF-8, so accented letters count as one
 * and an emoji as two. Many tests are there for the edges: empty or missing input, negative
 * widths, and text that cannot be decoded, which gives an empty result. The Base64 encoder is also
 * compared with Qt's own.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include "base/tools/string_tools.h"

namespace neska {
namespace {

using ST = StringTools;

// With a width, a text is cut or filled with blanks to exactly that many units; without one it is
// returned whole.
TEST(DynamicToString, CellsAreExactlyWidthCodeUnits) {
    EXPECT_EQ(ST::dynamicToString("abcdefghijkl", 10, true), "abcdefghij");
    EXPECT_EQ(ST::dynamicToString("ab", 5, true), "ab   ");
    EXPECT_EQ(ST::dynamicToString("ab", 5), "ab   ");  // texts are padded whatever leftAlign
    EXPECT_EQ(ST::dynamicToString("éà€x", 3, true), "éà€");  // characters, not bytes
    EXPECT_EQ(ST::dynamicToString("é", 3, true), "é  ");
    EXPECT_EQ(ST::dynamicToString("hello"), "hello");
    EXPECT_EQ(ST::dynamicToString(DynValue(), 4, true), "null");
    EXPECT_EQ(ST::dynamicToString(DynValue(), 6, true), "null  ");
    EXPECT_EQ(ST::dynamicToString(DynValue()), "null");
    // False is shown as blanks and true as X, so a column of flags reads as ticks.
    EXPECT_EQ(ST::dynamicToString(false, 3, true), "   ");
    EXPECT_EQ(ST::dynamicToString(true), "X");
    EXPECT_EQ(ST::dynamicToString(true, 2), "X ");
    // The date and time without seconds take 14 characters, so two blanks fill the 16; a width of
    // 8 leaves just the date.
    EXPECT_EQ(ST::dynamicToString(DateTime::local(2024, 12, 31, 15, 4, 5), 16, true), "31/12/24 15:04  ");
    EXPECT_EQ(ST::dynamicToString(DateTime::local(2024, 12, 31, 15, 4, 5), 8, true), "31/12/24");
}

// Unlike texts, a number that is not left-aligned ignores the width, so the caller has to place
// it.
TEST(DynamicToString, NumbersArePaddedOnlyWhenLeftAligned) {
    EXPECT_EQ(ST::dynamicToString(3, 5, true), "3    ");
    EXPECT_EQ(ST::dynamicToString(3, 5, false), "3");
    EXPECT_EQ(ST::dynamicToString(1.5, 6, true), "1.50  ");
    EXPECT_EQ(ST::dynamicToString(1.5, 6, false), "1.50");
    // The number is first written as 1234.50 and then cut like any text, so a narrow width drops
    // digits.
    EXPECT_EQ(ST::dynamicToString(1234.5, 3, true), "123");
    // The sign stays even when the amount rounds to zero.
    EXPECT_EQ(ST::dynamicToString(-0.004), "-0.00");
    EXPECT_EQ(ST::dynamicToString(1.5, std::nullopt, true), "1.50");
    // The shown amount is the amount rounded half away from zero on the binary value.
    EXPECT_EQ(ST::dynamicToString(0.125), "0.13");
    // The double nearest to 2.675 lies just below it and rounds down, while the one nearest to
    // 12.345 lies just above and rounds up. Only 0.125 is an exact half.
    EXPECT_EQ(ST::dynamicToString(2.675), "2.67");
    EXPECT_EQ(ST::dynamicToString(12.345), "12.35");
    EXPECT_EQ(ST::dynamicToString(int64_t{-9000000000}), "-9000000000");
}

TEST(StringTools, LeftCutsOrPads) {
    EXPECT_EQ(ST::_left("abc", 2), "ab");
    EXPECT_EQ(ST::_left("abc", 3), "abc");
    EXPECT_EQ(ST::_left("", 2), "  ");
    EXPECT_EQ(ST::_left("abc", 0), "");
    // A negative width counts as zero.
    EXPECT_EQ(ST::_left("abc", -1), "");
    EXPECT_EQ(ST::_left("a😀b", 3), "a😀");  // the emoji is two code units
    EXPECT_EQ(ST::length(ST::_left("a😀b", 2)), 2);  // a cut surrogate pair keeps the width
    // An end far past the text is cut back to its length, even at the largest value of the type.
    EXPECT_EQ(ST::substring("abc", 1, INT64_MAX), "bc");
}

// Padding counts code units, as the sheets' columns do, and never cuts.
TEST(StringTools, PadsToAWidthWithoutCutting) {
    EXPECT_EQ(ST::padRight("ab", 4), "ab  ");
    EXPECT_EQ(ST::padLeft("ab", 4), "  ab");
    EXPECT_EQ(ST::padRight("abcde", 3), "abcde");
    EXPECT_EQ(ST::padLeft("abcde", 3), "abcde");
    EXPECT_EQ(ST::padRight("", 0), "");
    EXPECT_EQ(ST::padLeft("x", -2), "x");
    EXPECT_EQ(ST::padRight("é😀", 4), "é😀 ");  // é one code unit, the emoji two
    EXPECT_EQ(ST::padLeft("é😀", 4), " é😀");
}

// Empty and missing parts are dropped before joining, so no separator is left doubled or hanging
// at an end.
TEST(StringTools, Concatenate) {
    EXPECT_EQ(ST::concatenate({"a", "", std::nullopt, "b"}), "a - b");
    EXPECT_EQ(ST::concatenate({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(ST::concatenate({"", std::nullopt}), "");
    EXPECT_EQ(ST::concatenate({}), "");
}

// Punctuation such as - . and ! becomes a blank, the ends are trimmed, and only the first letter
// of the whole text is a capital: the second name in JEAN-PIERRE comes out in small letters.
TEST(StringTools, ToProper) {
    EXPECT_EQ(ST::toProper("  JEAN-PIERRE  "), "Jean pierre");
    EXPECT_EQ(ST::toProper("CAFÉ"), "Caf");  // trailing accented letter -> blank -> trimmed
    EXPECT_EQ(ST::toProper("éCOLE NO 5"), "École no 5");
    EXPECT_EQ(ST::toProper("a  b"), "A  b");  // inner runs of blanks kept
    EXPECT_EQ(ST::toProper("x.y!z"), "X y z");
    EXPECT_EQ(ST::toProper("   "), "");
    EXPECT_EQ(ST::toProper(""), "");
}

// The characters looked for are fixed: apostrophe, comma, line feed and carriage return.
// Semicolons, blanks and double quotes don't count.
TEST(StringTools, ContainsAny) {
    EXPECT_TRUE(ST::containsAny("l'eau"));
    EXPECT_TRUE(ST::containsAny("a,b"));
    EXPECT_TRUE(ST::containsAny("a\nb"));
    EXPECT_TRUE(ST::containsAny("a\rb"));
    EXPECT_FALSE(ST::containsAny("a;b \"c\""));
}

TEST(StringTools, ContainsIgnoreCaseWithAccentGroups) {
    // Accents and case are levelled on both sides, so either text may be the one that has them.
    EXPECT_TRUE(ST::containsIgnoreCase("Crème brûlée à l'île", "creme brulee a l'ile"));
    EXPECT_TRUE(ST::containsIgnoreCase("NOËL", "noel"));
    EXPECT_TRUE(ST::containsIgnoreCase("noel", "NOËL"));
    EXPECT_TRUE(ST::containsIgnoreCase("Côte", "OTE"));
    EXPECT_TRUE(ST::containsIgnoreCase("abc", "bc"));  // match at the last start
    EXPECT_FALSE(ST::containsIgnoreCase("abc", "abcd"));
    EXPECT_FALSE(ST::containsIgnoreCase("été", "eta"));
    EXPECT_FALSE(ST::containsIgnoreCase("café", "cafa"));  // É and A are different groups
    EXPECT_FALSE(ST::containsIgnoreCase("Ángel", "angel"));  // Á belongs to no group
    EXPECT_TRUE(ST::containsIgnoreCase("", "x"));  // shorter than 2: always
    EXPECT_TRUE(ST::containsIgnoreCase("abc", ""));
    // é is two bytes but one character, so it still falls under the rule for short search texts.
    EXPECT_TRUE(ST::containsIgnoreCase("", "é"));
}

TEST(StringTools, IsOnlyDigits) {
    EXPECT_TRUE(ST::isOnlyDigits("0123456789"));
    // Empty text passes, so a true answer does not promise that there is a number to read.
    EXPECT_TRUE(ST::isOnlyDigits(""));
    EXPECT_FALSE(ST::isOnlyDigits("12a"));
    EXPECT_FALSE(ST::isOnlyDigits("-1"));
    EXPECT_FALSE(ST::isOnlyDigits("١٢"));  // Arabic-Indic digits are not 0-9
}

TEST(StringTools, IsValidEmail) {
    for (const char* ok : {"jean.dupont+factures@mon-domaine.be", "a@b.co", "x_y%z@sub.example.org"})
        EXPECT_TRUE(ST::isValidEmail(ok)) << ok;
    // Dots may not begin, end or double in either part, and the ending needs at least two letters,
    // with no digit. The name part takes ASCII letters only, and the domain no underscore.
    for (const char* bad : {"jean@domaine", "jean@.domaine.be", "jean.@domaine.be", "jean..d@domaine.be",
                            "jean@domaine..be", "jean@domaine.b", "jean dupont@domaine.be", "jean@domaine.be.",
                            "@domaine.be", "jean@", "a@b@c.be", ".jean@domaine.be", "jean@domaine.b3",
                            "jeań@domaine.be", "jean@dom_aine.be", ""})
        EXPECT_FALSE(ST::isValidEmail(bad)) << bad;
}

// The standard check moves the first four characters to the end, writes letters as numbers (A is
// 10) and wants remainder 1 after division by 97. BE68539007547034 becomes 539007547034111468,
// whose remainder is 1.
TEST(StringTools, IsValidIban) {
    // Valid IBANs; the British one has letters in its bank code, so its digit string is long.
    EXPECT_TRUE(ST::isValidIBAN("BE68539007547034"));
    EXPECT_TRUE(ST::isValidIBAN("NL91ABNA0417164300"));
    EXPECT_TRUE(ST::isValidIBAN("GB82 WEST 1234 5698 7654 32"));
    // Small letters are accepted, and blanks and the marks - . / and , are ignored; an underscore
    // is not.
    EXPECT_TRUE(ST::isValidIBAN("nl91-abna.0417/1643,00"));
    EXPECT_FALSE(ST::isValidIBAN("NL91ABNA0417164301"));  // one digit changed
    EXPECT_FALSE(ST::isValidIBAN("BE6853900754703"));     // 15 but wrong check
    EXPECT_FALSE(ST::isValidIBAN("BE685390075470"));      // 14 characters
    EXPECT_FALSE(ST::isValidIBAN("BE68_539007547034"));
    // An IBAN has at most 34 characters, so 35 are refused.
    EXPECT_FALSE(ST::isValidIBAN(std::string(35, '1')));
    EXPECT_FALSE(ST::isValidIBAN(""));
}

TEST(StringTools, Base64OfEveryByteAndEveryTail) {
    // Every byte value, and each length modulo 3, against Qt's encoder, and back through Qt's decoder.
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    // Lengths 1, 2 and 3 end in two, one and no padding signs, and 4 and 5 repeat this after a
    // full group. 255 is a multiple of 3, and 256 leaves one byte over.
    for (size_t n : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{255}, size_t{256}}) {
        const std::string part = bytes.substr(0, n);
        const std::string expected =
            QByteArray(part.data(), static_cast<qsizetype>(part.size())).toBase64().toStdString();
        EXPECT_EQ(ST::encodeBase64(part), expected) << n;
        // Qt decodes here because decodeBase64 answers text and gives nothing for bytes that are
        // not UTF-8, such as 0xFF.
        EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(ST::encodeBase64(part))).toStdString(), part) << n;
    }
}

TEST(StringTools, Base64) {
    EXPECT_EQ(ST::encodeBase64("Hello"), "SGVsbG8=");
    EXPECT_EQ(ST::encodeBase64("é"), "w6k=");
    EXPECT_EQ(ST::encodeBase64(""), "");
    EXPECT_EQ(ST::decodeBase64("SGVsbG8="), "Hello");
    EXPECT_EQ(ST::decodeBase64(ST::encodeBase64("Crème € 😀")), "Crème € 😀");
    EXPECT_EQ(ST::decodeBase64(""), "");
    // The 24 bits split into the values 0, 15, 60 and 16, which are A, P, 8 and Q.
    EXPECT_EQ(ST::encodeBytesBase64({0x00, 0xFF, 0x10}), "AP8Q");
    EXPECT_EQ(ST::encodeBytesBase64({}), "");
}

// A failure looks the same as decoding empty text, so callers cannot tell the two apart from the
// result.
TEST(StringTools, Base64DecodingFailuresGiveEmptyText) {
    EXPECT_EQ(ST::decodeBase64("not base64!"), "");
    EXPECT_EQ(ST::decodeBase64("SGVsbG8"), "");    // missing padding
    EXPECT_EQ(ST::decodeBase64("SGV sbG8="), "");  // blank inside
    EXPECT_EQ(ST::decodeBase64("SGV*bG8="), "");   // not of the alphabet
    EXPECT_EQ(ST::decodeBase64("YQ==YQ=="), "");   // padding inside
    EXPECT_EQ(ST::decodeBase64("/w=="), "");       // byte 0xFF is not UTF-8
    EXPECT_EQ(ST::decodeBase64(ST::encodeBytesBase64({0xC3})), "");  // cut UTF-8 sequence
}

TEST(StringTools, AsciiToHexUsesUtf16CodeUnits) {
    EXPECT_EQ(ST::asciiToHex("abc"), "616263");
    EXPECT_EQ(ST::asciiToHex("\n"), "0a");
    // A code unit below 0x100 takes two digits and a larger one four, so é gives e9 and € gives
    // 20ac. The result has no fixed step per character.
    EXPECT_EQ(ST::asciiToHex("é€"), "e920ac");
    EXPECT_EQ(ST::asciiToHex("😀"), "d83dde00");
    EXPECT_EQ(ST::asciiToHex(""), "");
}

TEST(StringTools, SmallTextOperations) {
    EXPECT_EQ(ST::unQuote("\"abc\""), "abc");
    EXPECT_EQ(ST::unQuote("\"\""), "");
    // A single quote mark cannot be both the opening and the closing one, so it stays.
    EXPECT_EQ(ST::unQuote("\""), "\"");
    EXPECT_EQ(ST::unQuote("\"abc"), "\"abc");
    EXPECT_EQ(ST::firstNotEmpty({"", "b", "c"}), "b");
    EXPECT_EQ(ST::firstNotEmpty({"", ""}), "");
    EXPECT_EQ(ST::removeSeparators("BE68 5390.0754-7034/a,b_c"), "BE68539007547034ab_c");
    EXPECT_EQ(ST::separatorToCrlf(std::string("admin, sales, pos")), "admin\r\nsales\r\npos");
    EXPECT_EQ(ST::crlfToSeparator(std::string("admin\r\nsales\r\npos")), "admin, sales, pos");
    // Only the pair of carriage return and line feed is turned into a separator; a line feed alone
    // is kept.
    EXPECT_EQ(ST::crlfToSeparator(std::string("a\nb")), "a\nb");
    EXPECT_EQ(ST::separatorToCrlf(std::nullopt), "");
    EXPECT_EQ(ST::crlfToSeparator(std::nullopt), "");
}

TEST(StringTools, ExtractBetween) {
    const std::string about = "3.40.1 libVersion: 3.40.1 , sourceId: 2022-12-28";
    EXPECT_EQ(ST::extractBetween(about, "libVersion:", ","), "3.40.1");
    // The end mark is searched for after the start mark, so the comma in front does not count.
    // When a mark is missing the answer is empty, and a value that is found is trimmed.
    EXPECT_EQ(ST::extractBetween("a, libVersion: x", "libVersion:", ","), "");  // no end after the start
    EXPECT_EQ(ST::extractBetween("nothing here", "libVersion:", ","), "");
}

// Values of up to 10 code units are masked whole, and longer ones keep their first and last three:
// 0123456789 becomes ****, while abcdefghijk, with 11, becomes abc****ijk. Blanks around the colon
// are dropped in the rewritten pair.
TEST(StringTools, HideValueMasksAccessTokens) {
    EXPECT_EQ(ST::hideValue(R"([{"dbName":"shop","dbToken" : "0123456789"}])"),
              R"([{"dbName":"shop","dbToken":"****"}])");
    EXPECT_EQ(ST::hideValue(R"({"dbToken":"abcdefghijk","x":1})"), R"({"dbToken":"abc****ijk","x":1})");
    EXPECT_EQ(ST::hideValue(R"({"dbToken":""})"), R"({"dbToken":"****"})");
    // Every occurrence, characters counted in code units.
    EXPECT_EQ(ST::hideValue(R"([{"dbToken":"éééé1234567"},{"dbToken":"short"}])"),
              R"([{"dbToken":"ééé****567"},{"dbToken":"****"}])");
    // Only a value in quotes is matched, so a bare number is returned as it was.
    EXPECT_EQ(ST::hideValue(R"({"dbToken":12345678901})"), R"({"dbToken":12345678901})");
    EXPECT_EQ(ST::hideValue(""), "");
}

}  // namespace
}  // namespace neska

/*
 * Checks how TS turns a literal such as "12^Hello world" into the text to show. The number before
 * the caret looks up the loaded list, and the English text after it is the fallback. Lists come
 * from files named after the language: the main window reads the asset and leaves a copy in the
 * root folder, and workers read that copy. The loaded list belongs to the calling thread, so each
 * thread must call setLanguage() itself. lIn() answers in another language without changing that
 * list.
 */
#include "base/services/translation_service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "support/temp_dir.h"

using namespace neska;
using neska::test::SandboxHome;
using neska::test::TempDir;

namespace {

class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override { root = FileTools::getRootDir(); }
    // The tests share one thread and one environment, so a list or an assets folder left behind
    // would change the texts of the next test.
    void TearDown() override {
        TS::setLanguage("E");
        unsetenv("NESKA_ASSETS_DIR");
    }

    // A worker reads the copy in the root folder.
    void loadWorkerList(const std::string& code, const std::string& content) {
        // A failed ASSERT leaves only this helper and not the calling test, which is why some
        // callers check loadedLanguage() afterwards.
        ASSERT_EQ(FileTools::stringToFile(content, (root / (code + ".txt")).string()), "");
        TS::setLanguage(code, true);
    }

    SandboxHome home;
    fs::path root;
};

}  // namespace

TEST_F(TranslationTest, EnglishTextsOfLiterals) {
    ASSERT_EQ(TS::translationCount(), 0u);
    // With no list loaded, everything up to the first caret is dropped, even when it is no valid
    // number, so "5^a^b" keeps its second caret. The text then ends at the \xC2\xA8 mark that
    // starts a note or at <separator>, whichever comes first.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"893^You must save or delete the row before save the document",
         "You must save or delete the row before save the document"},
        {"220^ORD\xC2\xA8order", "ORD"},
        {"0^zero", "zero"},
        {"-3^negative", "negative"},
        {"x1^not a number", "not a number"},
        {"^no key", "no key"},
        {"5^a^b", "a^b"},
        {"plain\xC2\xA8 comment", "plain"},
        {"cut<separator>rest", "cut"},
        {"both\xC2\xA8note<separator>rest", "both"},
        {"no caret at all", "no caret at all"},
        {"", ""},
    };
    for (const auto& [literal, text] : cases) EXPECT_EQ(TS::l(literal), text) << literal;
}

TEST_F(TranslationTest, TranslationFileLineFormat) {
    // A line is a number, a comma, the translation and <separator>; what follows the marker is
    // ignored. Blanks around the number are dropped but those in the translation are kept. The
    // written \n is a backslash and a letter in the file and becomes a line break on reading.
    // Lines without a positive number, a comma or a marker after that comma are skipped.
    loadWorkerList("F",
                   "12,Bonjour\\nmonde<separator>Hello world\n"
                   "220,CDE\xC2\xA8 note du traducteur<separator>ORD\n"
                   "  30,  espaces gard\xC3\xA9s <separator> rest  \r\n"
                   "40,premier<separator>\n"
                   "40,dernier<separator>\n"
                   "41,<separator>empty entry\n"
                   "42,a,b<separator>commas in the text\n"
                   ",no number<separator>\n"
                   "abc,not a number<separator>\n"
                   "0,zero<separator>\n"
                   "-1,negative<separator>\n"
                   "50 no comma<separator>\n"
                   "51,no marker\n"
                   "52<separator>,marker first\n"
                   "\n");
    ASSERT_EQ(TS::loadedLanguage(), "F");
    // The count is the highest number plus one and not the number of entries: 220 + 1.
    EXPECT_EQ(TS::translationCount(), 221u);

    EXPECT_EQ(TS::l("12^Hello world"), "Bonjour\nmonde");
    EXPECT_EQ(TS::l("220^ORD\xC2\xA8order"), "CDE");
    EXPECT_EQ(TS::l("30^spaces"), "  espaces gard\xC3\xA9s ");
    EXPECT_EQ(TS::l("40^last wins"), "dernier");
    EXPECT_EQ(TS::l("42^commas"), "a,b");
    // An empty translation, a skipped line, a gap in the numbers and a number past the end all
    // fall back to the English text after the caret.
    for (const char* english : {"41^empty entry", "50^no comma", "51^no marker", "52^marker first", "0^zero",
                                "999^beyond the list", "13^never defined"})
        EXPECT_EQ(TS::l(english), std::string(english).substr(std::string(english).find('^') + 1)) << english;
}

TEST_F(TranslationTest, AStrayLargeNumberDoesNotExhaustMemory) {
    loadWorkerList("N", "4000000000,groot<separator>big\n7,klein<separator>small\n");
    ASSERT_EQ(TS::loadedLanguage(), "N");
    // The count still follows the highest number although only two entries exist, so the list
    // cannot reserve a place for every number. 4000000000 also exceeds a signed 32-bit integer.
    EXPECT_EQ(TS::translationCount(), 4000000001u);
    EXPECT_EQ(TS::l("4000000000^big"), "groot");
    EXPECT_EQ(TS::l("7^small"), "klein");
}

TEST_F(TranslationTest, LanguageSwitches) {
    loadWorkerList("F", "1,un<separator>\n");
    EXPECT_EQ(TS::l("1^one"), "un");

    // A list is per thread: a new worker starts in English.
    std::string inThread;
    // The thread is joined in the same statement, so its result can be read right after.
    std::thread([&] { inThread = TS::l("1^one") + "/" + TS::loadedLanguage(); }).join();
    EXPECT_EQ(inThread, "one/E");

    // There is no list for D. The French one must go as well, or the user would see a language
    // that was not chosen.
    TS::setLanguage("D");
    EXPECT_EQ(TS::loadedLanguage(), "E");
    EXPECT_EQ(TS::translationCount(), 0u);
    EXPECT_EQ(TS::l("1^one"), "one");

    loadWorkerList("F", "1,un<separator>\n");
    TS::setLanguage("E");
    EXPECT_EQ(TS::translationCount(), 0u);
    EXPECT_EQ(TS::l("1^one"), "one");

    // A worker whose root holds no copy stays in English.
    fs::remove(root / "N.txt");
    TS::setLanguage("N", true);
    EXPECT_EQ(TS::loadedLanguage(), "E");
    EXPECT_EQ(TS::translationCount(), 0u);
}

TEST_F(TranslationTest, MainWindowReadsTheAssetAndKeepsACopyInTheRoot) {
    TempDir assets;
    // The assets folder is taken from the environment, so the test can use its own list in place
    // of the program's.
    setenv("NESKA_ASSETS_DIR", assets.str().c_str(), 1);
    EXPECT_EQ(FileTools::stringToFile("3,trois<separator>three\n", (assets.path() / "F.txt").string()), "");

    // Without the second argument this is the main window's way: read the asset, then write the
    // copy.
    TS::setLanguage("F");
    EXPECT_EQ(TS::loadedLanguage(), "F");
    EXPECT_EQ(TS::l("3^three"), "trois");
    EXPECT_EQ(FileTools::fileToString((root / "F.txt").string()).first, "3,trois<separator>three\n");

    // A copy that differs from the asset (left by an older version of the program) is replaced,
    // so that the workers read the texts the main window shows.
    EXPECT_EQ(FileTools::stringToFile("3,ancien<separator>three\n", (root / "F.txt").string()), "");
    // Going through English drops the loaded list, so the text checked next cannot be left over
    // from the first load.
    TS::setLanguage("E");
    TS::setLanguage("F");
    EXPECT_EQ(TS::l("3^three"), "trois");
    EXPECT_EQ(FileTools::fileToString((root / "F.txt").string()).first, "3,trois<separator>three\n");
    std::string inWorker;
    // The new thread has no list of its own yet and reads the root copy, so "trois" proves that
    // the old "ancien" was replaced there.
    std::thread([&] {
        TS::setLanguage("F", true);
        inWorker = TS::l("3^three");
    }).join();
    EXPECT_EQ(inWorker, "trois");
    // Nothing is left beside the copy.
    for (const auto& entry : fs::directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();

    // An updated asset replaces the copy again.
    EXPECT_EQ(FileTools::stringToFile("3,trois<separator>three\n4,quatre<separator>four\n", (assets.path() / "F.txt").string()), "");
    TS::setLanguage("E");
    TS::setLanguage("F");
    EXPECT_EQ(FileTools::fileToString((root / "F.txt").string()).first, "3,trois<separator>three\n4,quatre<separator>four\n");

    // No asset for the language: English.
    TS::setLanguage("N");
    // Neither the assets folder nor the root holds a Dutch list, and the French one must not stay
    // loaded.
    EXPECT_EQ(TS::loadedLanguage(), "E");
    EXPECT_EQ(TS::l("3^three"), "three");
}

// A printout speaks its customer's language whatever the user's: the list of another language is
// read beside the loaded one, from the asset, else from the copy in the root folder.
TEST_F(TranslationTest, ATextInAnotherLanguageThanTheLoadedOne) {
    // French exists only as an asset and Dutch only as a root copy, so each of the two sources is
    // tried alone.
    TempDir assets;
    setenv("NESKA_ASSETS_DIR", assets.str().c_str(), 1);
    ASSERT_EQ(FileTools::stringToFile("3,trois<separator>three\n", (assets.path() / "F.txt").string()), "");
    ASSERT_EQ(FileTools::stringToFile("3,drie\xC2\xA8telwoord<separator>three\n", (root / "N.txt").string()), "");
    ASSERT_EQ(TS::loadedLanguage(), "E");
    const struct {
        const char* language;
        const char* text;
    } cases[] = {{"F", "trois"}, {"N", "drie"}, {"E", "three"}, {"D", "three"}, {"", "three"}, {"FN", "three"}};
    // An unknown, empty or overlong language code gives English and is no error.
    for (const auto& c : cases) EXPECT_EQ(TS::lIn(c.language, "3^three"), c.text) << c.language;
    // Without an entry the literal is treated as in l(): the number and any note are cut off.
    EXPECT_EQ(TS::lIn("F", "4^not translated"), "not translated");
    EXPECT_EQ(TS::lIn("F", "plain\xC2\xA8note"), "plain");
    // The user's own list stays as it was.
    EXPECT_EQ(TS::l("3^three"), "three");
    EXPECT_EQ(TS::translationCount(), 0u);

    // With French loaded, French is the loaded list and Dutch still the other one.
    loadWorkerList("F", "3,trois (copie)<separator>three\n");
    // The root copy differs from the asset on purpose: "(copie)" shows that the loaded list
    // answers and the asset is not read again.
    EXPECT_EQ(TS::lIn("F", "3^three"), "trois (copie)");
    EXPECT_EQ(TS::lIn("N", "3^three"), "drie");
    EXPECT_EQ(TS::lIn("E", "3^three"), "three");

    // A language without a list anywhere is English.
    TS::setLanguage("E");
    fs::remove(root / "N.txt");
    // Dutch was answered from its copy above, so this also shows that the earlier reading does not
    // outlive the switch to English and the removal of the file.
    EXPECT_EQ(TS::lIn("N", "3^three"), "three");
}

TEST_F(TranslationTest, ProgramAssetsHoldBothLanguages) {
    // This test sets no assets folder of its own, and TearDown has removed that of any earlier
    // test.
    TS::setLanguage("F");
    ASSERT_EQ(TS::loadedLanguage(), "F");
    EXPECT_EQ(TS::l("416^Dashboard"), "Tableau de bord");
    EXPECT_EQ(TS::l("9^h\xC2\xA8hour"), "h");
    // The values are put in after the lookup, so the translation decides where {0} and {1} stand.
    EXPECT_EQ(TS::lArgs("2779^Server error:\n{0} ({1})", {"x", 500}), "Erreur du serveur :\nx (500)");

    TS::setLanguage("N");
    ASSERT_EQ(TS::loadedLanguage(), "N");
    EXPECT_EQ(TS::l("970^POS"), "Kassa");
    EXPECT_EQ(TS::lArgs("7^version {0} build {1}", {"1.2", "34"}), "versie 1.2 build 34");
}

TEST(TranslationFormat, Values) {
    EXPECT_EQ(TS::lArgs("2779^Server error:\n{0} ({1})", {"body", 500}), "Server error:\nbody (500)");
    // A fractional number is shown with two decimals and an empty value as "null"; a placeholder
    // may be used more than once.
    EXPECT_EQ(TS::format("{0} and {0}", {1.5}), "1.50 and 1.50");
    EXPECT_EQ(TS::format("{0} and {0}", {DynValue()}), "null and null");
    EXPECT_EQ(TS::format("on {0}", {DateTime::local(2026, 3, 3, 14, 5)}), "on 03/03/2026");
    // 2.675 has no exact binary form and is stored slightly below that value, so it rounds to 2.67
    // and not 2.68.
    EXPECT_EQ(TS::format("{0}|{1}|{2}", {2.675, true, int64_t{-7}}), "2.67|true|-7");
    // A value holding a later placeholder is replaced again.
    EXPECT_EQ(TS::format("{0}", {"{1}", "x"}), "x");
    // A placeholder without a value stays in the text as written.
    EXPECT_EQ(TS::format("{1} {0}", {"a"}), "{1} a");
}

TEST(TranslationLabels, L3) {
    // The literal is split because a hex escape takes in every hex digit that follows: the "c" of
    // "ch" and the "a" of "ance" would otherwise become part of \xA9.
    EXPECT_EQ(TS::l3("F", "dueDate"), "Date d'\xC3\xA9" "ch\xC3\xA9" "ance");
    EXPECT_EQ(TS::l3("N", "toPay"), "Te betalen");
    EXPECT_EQ(TS::l3("E", "vatIncl"), "VAT incl.");
    EXPECT_EQ(TS::l3("D", "total"), "Total");
    // A name without a label gives an empty text, whereas l() would show the literal itself.
    EXPECT_EQ(TS::l3("N", "unknown"), "");
}

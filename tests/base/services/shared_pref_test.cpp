/*
 * Runs SharedPref against real files in a sandbox home and checks where a value comes from: the
 * cache, then the preferences file and, for lastDb alone, the platform store. Keys are given bare
 * to SharedPref but carry the "neska." prefix in the cache and in both files. A test writes its
 * files first and then calls init(), which must succeed before set() can store anything. Results
 * are checked both through get() and in the file itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "base/services/cache_service.h"
#include "base/services/file_tools.h"
#include "base/services/shared_pref.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

class SharedPrefTest : public ::testing::Test {
protected:
    // The cache is reached through static calls and outlives a test, so a setting left by an
    // earlier one would hide the file written here.
    void SetUp() override { CacheService::clear(); }

    fs::path prefsFile() const { return home.work() / SharedPref::kFileName; }
    fs::path platformFile() const { return home.config() / "neska" / "preferences.json"; }
    // Creates missing parent folders first, since the platform file lies in a subfolder. The
    // stream is a temporary, so the text is on disk when the statement ends and can be read at
    // once.
    static void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // An ordered object also compares the order of its members, so the expected objects must list
    // the keys as they stand in the file.
    Json prefsJson() const { return Json::parse(FileTools::fileToString(prefsFile().string()).first); }

    test::SandboxHome home;
};

TEST_F(SharedPrefTest, FreshInstallationIsAutoUpdateAndWritesIt) {
    ASSERT_EQ(SharedPref::init(), "");
    EXPECT_EQ(SharedPref::filePath(), home.work().string() + "/neska_prefs.json");
    EXPECT_FALSE(SharedPref::get("lastDb"));
    // Neither init() nor reading an absent value creates the file; asking for the update setting
    // is what writes its default.
    EXPECT_FALSE(fs::exists(prefsFile()));
    EXPECT_TRUE(SharedPref::isAutoUpdate());
    EXPECT_EQ(prefsJson(), Json({{"neska.autoUpdate", "true"}}));

    SharedPref::setAutoUpdate(false);
    EXPECT_FALSE(SharedPref::isAutoUpdate());
    // A new init() must not bring the default back: the stored false wins over it.
    ASSERT_EQ(SharedPref::init(), "");
    EXPECT_FALSE(SharedPref::isAutoUpdate());
}

TEST_F(SharedPrefTest, EmptyLastDbFallsBackToThePlatformStore) {
    // The file holds lastDb as an empty text and there is no platform store yet, so the value
    // counts as absent.
    write(prefsFile(), R"({"neska.lastDb": "", "neska.lastUser": "bob"})");
    ASSERT_EQ(SharedPref::init(), "");
    EXPECT_FALSE(SharedPref::get("lastDb"));
    EXPECT_FALSE(CacheService::getSetting("neska.lastDb")) << "an absent value must not be cached";
    EXPECT_EQ(SharedPref::get("lastUser"), "bob");
    EXPECT_EQ(CacheService::getSetting("neska.lastUser"), DynValue("bob"));

    // The platform store now offers both keys, but lastUser must still come from the preferences
    // file.
    write(platformFile(), R"({"neska.lastDb": "ACME", "neska.lastUser": "not read"})");
    ASSERT_EQ(SharedPref::init(), "");
    EXPECT_EQ(SharedPref::get("lastDb"), "ACME");
    EXPECT_EQ(CacheService::getSetting("neska.lastDb"), DynValue("ACME"));
    EXPECT_EQ(SharedPref::get("lastUser"), "bob");

    // Only lastDb falls back; the file's own value wins over the platform's.
    write(prefsFile(), R"({"neska.lastDb": "OWN"})");
    // "bob" and "ACME" were cached by the reads above, so this also shows that init() keeps no
    // older cached value in force.
    ASSERT_EQ(SharedPref::init(), "");
    EXPECT_FALSE(SharedPref::get("lastUser"));
    EXPECT_EQ(SharedPref::get("lastDb"), "OWN");
}

TEST_F(SharedPrefTest, CachedEmptyTextReadsAsAbsentWithoutLookingAtTheFile) {
    write(prefsFile(), R"({"neska.lastUser": "bob"})");
    ASSERT_EQ(SharedPref::init(), "");
    ASSERT_EQ(SharedPref::set("lastUser", ""), "");
    EXPECT_FALSE(SharedPref::get("lastUser"));
    // The empty text is really stored in the file, although get() reports it as absent.
    EXPECT_EQ(prefsJson(), Json({{"neska.lastUser", ""}}));

    // The cache speaks first: an empty text there hides the file's value...
    ASSERT_EQ(SharedPref::init(), "");
    ASSERT_EQ(SharedPref::set("lastUser", "carol"), "");
    // The file still holds "carol" while the cache is changed behind SharedPref's back, so the two
    // sources can be told apart.
    CacheService::putSetting("neska.lastUser", "");
    EXPECT_FALSE(SharedPref::get("lastUser"));
    // ...while a cached value that is not a text does not count.
    CacheService::putSetting("neska.lastUser", 5);
    EXPECT_EQ(SharedPref::get("lastUser"), "carol");
}

TEST_F(SharedPrefTest, SetRewritesTheWholeObjectAndNeverThePlatformStore) {
    write(prefsFile(), R"({"neska.isDeveloperMode": "true", "other": 5})");
    write(platformFile(), R"({"neska.lastDb": "ACME"})");
    ASSERT_EQ(SharedPref::init(), "");
    ASSERT_EQ(SharedPref::set("lastDb", "Société"), "");
    ASSERT_EQ(SharedPref::set("lastUser", "bob"), "");
    // Members that SharedPref was not asked about, even one without the prefix and with a number
    // as value, keep their place, and new keys follow them.
    EXPECT_EQ(prefsJson(), Json({{"neska.isDeveloperMode", "true"},
                                 {"other", 5},
                                 {"neska.lastDb", "Société"},
                                 {"neska.lastUser", "bob"}}));
    EXPECT_EQ(FileTools::fileToString(platformFile().string()).first, R"({"neska.lastDb": "ACME"})");
    // Written through a temporary file that is renamed: nothing else is left in the folder.
    // (The daily log of the cache clear may lie beside it.)
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(home.work()))
        if (e.path().extension() != ".log") names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"neska_prefs.json"});

    CacheService::clear();
    ASSERT_EQ(SharedPref::init(), "");
    EXPECT_EQ(SharedPref::get("lastDb"), "Société");
    EXPECT_EQ(SharedPref::get("isDeveloperMode"), "true");
}

TEST_F(SharedPrefTest, FileThatIsNotAnObjectFailsInitAndIsLeftAlone) {
    // An array, a bare text, a cut-off object and an empty file. After the failed init() a set()
    // must fail too, otherwise it would overwrite content that the user might still repair.
    for (const std::string text : {"[1, 2]", "\"text\"", "{\"neska.lastDb\": ", ""}) {
        write(prefsFile(), text);
        std::string err = SharedPref::init();
        EXPECT_NE(err.find("is not a JSON object"), std::string::npos) << text << " -> " << err;
        EXPECT_NE(err.find(prefsFile().string()), std::string::npos) << err;
        EXPECT_NE(SharedPref::set("lastUser", "bob"), "");
        EXPECT_EQ(FileTools::fileToString(prefsFile().string()).first, text);
    }
}

TEST_F(SharedPrefTest, UnwritableFileMakesSetFail) {
    fs::create_directories(prefsFile());  // a folder where the file should be
    // The folder in the way does not fail init(); only the attempt to write does.
    ASSERT_EQ(SharedPref::init(), "");
    EXPECT_NE(SharedPref::set("lastUser", "bob"), "");
}

TEST_F(SharedPrefTest, DamagedPlatformStoreIsOnlyIgnored) {
    write(platformFile(), "not json");
    // Unlike a damaged preferences file, a damaged fallback must not stop the start, so lastDb is
    // simply absent.
    EXPECT_EQ(SharedPref::init(), "");
    EXPECT_FALSE(SharedPref::get("lastDb"));
}

}  // namespace
}  // namespace neska

/*
 * Checks where the device id and name come from: a machine id file when one of the configured
 * paths holds a usable id, otherwise an id created once and kept in the preferences. The fixture
 * clears the cache, loads the preferences and remembers the list of id paths before each test, and
 * puts that list back afterwards because the tests replace it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/services/cache_service.h"
#include "base/services/shared_pref.h"
#include "store/dao_client/device_ldao.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

namespace fs = std::filesystem;

class DeviceLDAOTest : public ::testing::Test {
protected:
    void SetUp() override {
        CacheService::clear();
        ASSERT_EQ(SharedPref::init(), "");
        saved = DeviceLDAO::machineIdPaths();
    }
    void TearDown() override { DeviceLDAO::setMachineIdPaths(saved); }
    std::string idFile(const std::string& name, const std::string& content) const {
        fs::path p = home.dir().path() / name;
        std::ofstream(p) << content;
        return p.string();
    }

    test::SandboxHome home;
    std::vector<std::string> saved;
};

TEST_F(DeviceLDAOTest, MachineIdAndHostNameIdentifyTheDevice) {
    std::string missing = (home.dir().path() / "missing").string();
    // The first two paths must be passed over, one for having no file and one for holding just a
    // line end; the third gives the id.
    DeviceLDAO::setMachineIdPaths({missing, idFile("empty", "\n"), idFile("machine-id", "0123456789abcdef0123456789abcdef\n")});
    // Zero-filled, with the last byte kept out of the call, so the name ends in a null even if it
    // is cut.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    auto [id, name] = DeviceLDAO::getDeviceIdAndName();
    // Derived from the machine id, never the machine id itself; the same on every start-up.
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id.find("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(DeviceLDAO::getDeviceIdAndName().first, id);
    DeviceLDAO::setMachineIdPaths({idFile("other", "fedcba9876543210fedcba9876543210\n")});
    EXPECT_NE(DeviceLDAO::getDeviceIdAndName().first, id);
    EXPECT_EQ(name, host);
    EXPECT_FALSE(SharedPref::get("deviceId")) << "no fallback id is made when the machine has one";
}

TEST_F(DeviceLDAOTest, WithoutMachineIdTheCreatedIdIsKeptAcrossStartUps) {
    // A file holding this word counts as having no id.
    DeviceLDAO::setMachineIdPaths({idFile("uninit", "uninitialized\n"), (home.dir().path() / "missing").string()});
    auto [id, name] = DeviceLDAO::getDeviceIdAndName();
    EXPECT_EQ(name, "");
    ASSERT_EQ(id.size(), 36u);
    // Index 14 opens the third group (8 + 1 + 4 + 1), where a UUID carries its version.
    EXPECT_EQ(id[14], '1') << "a time-based UUID";
    EXPECT_EQ(SharedPref::get("deviceId"), id);

    // Next start-up: the preferences are read again from the file.
    CacheService::clear();
    ASSERT_EQ(SharedPref::init(), "");
    EXPECT_EQ(DeviceLDAO::getDeviceIdAndName().first, id);
    EXPECT_EQ(DeviceLDAO::createdDeviceId(), id);
}

}  // namespace
}  // namespace neska

/*
 * Gives the DBF tests a folder tied to a package on disk, and undoes the process-wide settings
 * after each test.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/services/session_service.h"
#include "stand_ins/dbf_server/dbf_server.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "support/dbf_fixture.h"
#include "support/folder_test.h"

namespace neska::test {

// The DBF-bridged folder "acme" open beside a package whose database "acme" the test fills.
class DbfBridgeTest : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        setFolderKind("peppol");
        SessionService::setDbfPackage("Zuzuridur");
        // What an earlier test cached about paths must not be applied to this test's package.
        DbfTools::resetState();
    }
    void TearDown() override {
        // Dropping the installed server and the time limit keeps one test's setup from reaching
        // the next.
        DbfServer::install(nullptr);
        DbfTools::setRunTimeoutMsForTest(0);
        DbfTools::resetState();
        SessionService::setDbfPackage("");
        FolderTest::TearDown();
    }

    static std::string readFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static bool exists(const std::filesystem::path& file) {
        std::error_code ec;
        // With an error code, a failing check gives false instead of throwing.
        return std::filesystem::exists(file, ec);
    }

    DbfTestPackage pkg;
};

}  // namespace neska::test

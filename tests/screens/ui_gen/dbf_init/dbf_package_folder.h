#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "store/dao_client/bridge/dbf_tools.h"
#include "support/temp_dir.h"

namespace neska::test {

// The installation folder of a DBF package, made in a temporary folder: logistics.ini naming
// <folder>/data as its data root, logistics.exe, and the database "acme" with every required
// table file in data/acme/DATA.
class DbfPackageFolder {
public:
    DbfPackageFolder() {
        put("logistics.ini", "DataPath=" + (path() / "data").string() + "\n");
        put("logistics.exe", "");
        addDatabase(path() / "data", "acme");
    }

    const std::filesystem::path& path() const { return dir_.path(); }
    std::string str() const { return dir_.str(); }

    void put(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((path() / name).parent_path());
        std::ofstream(path() / name, std::ios::binary) << text;
    }

    // root/dbName/DATA with an empty file for each required table.
    static void addDatabase(const std::filesystem::path& root, const std::string& dbName) {
        const std::filesystem::path data = root / dbName / "DATA";
        std::filesystem::create_directories(data);
        for (const std::string& table : DbfTools::getRequiredTable()) std::ofstream(data / (table + ".dbf"));
    }

private:
    TempDir dir_;
};

}  // namespace neska::test

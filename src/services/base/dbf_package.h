#pragma once

#include <string>

namespace neska {

// The legacy DBF package beside the program: its detection and its data path, which the folder
// layout needs before any store exists. DbfTools answers the same through these.
class DbfPackage {
public:
    // "Zuzuridur" when the parent of the current folder holds logistics.ini and logistics.exe,
    // "Tarn" when it holds tarn.ini and tarn.exe, else "".
    static std::string detect();
    // The package name found at start-up (SessionService::dbfPackage) is not empty.
    static bool isPackage();
    // Key "DataPath" of section "default" of the package's ini file; "" when absent.
    static std::string dataPath();
    // The ini file's base name of a package name ("logistics" for "Zuzuridur"); "" when unknown.
    static std::string iniBaseName(const std::string& packageName);
};

}  // namespace neska

#pragma once

#include <map>
#include <string>

namespace neska {

// The legacy DBF package beside the program: its detection, its data path and the headless
// Peppol sending.
class DbfTools {
public:
    // "Zuzuridur" when the parent of the current folder holds logistics.ini and logistics.exe,
    // "Tarn" when it holds tarn.ini and tarn.exe, else "".
    static std::string getDbfPackageName();
    // The package name found at start-up (SessionService::dbfPackage) is not empty.
    static bool isDbfPackage();
    // Key "DataPath" of section "default" of the package's ini file; "" when absent.
    static std::string getDbfPackageDataPath();
    // The ini file's base name of a package name ("logistics" for "Zuzuridur"); "" when unknown.
    static std::string iniBaseName(const std::string& packageName);

    // The headless sending of pending Peppol documents (named arguments of the command line).
    static bool sendDocsToPeppolWithoutUI(const std::map<std::string, std::string>& args);
};

}  // namespace neska

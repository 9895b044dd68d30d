#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/tools/result.h"

namespace neska {

// The file of that name in the folder, the name compared without regard to case (an exact match
// first); none when there is none or the folder cannot be read.
std::optional<std::filesystem::path> dbfFileNoCase(const std::filesystem::path& folder, const std::string& name,
                                                   bool directory = false);

// The legacy DBF package beside the program: its detection and its data path, which the folder
// layout needs before any store exists. DbfTools answers the same through these.
// The package's file names match without regard to case, as on the package's own system.
class DbfPackage {
public:
    // The package folder: the parent of the program's current folder ("" when unknown).
    static std::string folder();
    // "Zuzuridur" when the package folder holds logistics.ini and logistics.exe, "Tarn" when it
    // holds tarn.ini and tarn.exe, else "".
    static std::string detect();
    // The package name found at start-up (SessionService::dbfPackage) is not empty.
    static bool isPackage();
    // The ini file of the package in that folder (logistics.ini before tarn.ini, each only with
    // its program beside it); "" for neither.
    static std::string iniFilePath(const std::string& folder);
    // One key of an ini file, from the entries before its first section header; keys match
    // exactly. Blank lines and those starting with ";" or "#" are skipped, a line starting with
    // white space continues the one before. "" for a missing file, none for a missing key; a file
    // that cannot be read or a line that is no entry is an error naming the line.
    static Result<std::optional<std::string>> readIniValue(const std::string& iniPath, const std::string& key);
    // "DataPath" of the package's ini file; "" when absent or unreadable (the login's check of
    // the package then names the fault).
    static std::string dataPath();
    // The ini file's base name of a package name ("logistics" for "Zuzuridur"); "" when unknown.
    static std::string iniBaseName(const std::string& packageName);
};

}  // namespace neska

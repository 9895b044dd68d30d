#pragma once

#include <string>

namespace neska {

// The open folder's ini file ("neska.ini" in the company folder): {"dbfPath": text}.
struct InitFile {
    std::string dbfPath;

    // Reads the file when it exists; a missing file changes nothing.
    void load();
    // Writes {"dbfPath": ...}: "" when written, else why not (naming the file).
    [[nodiscard]] std::string save() const;
    std::string getFilePath() const;
};

}  // namespace neska

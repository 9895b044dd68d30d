#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/tools/dyn_value.h"

namespace neska {

// Translation of numbered texts ("893^English text") into the session language.
// The loaded list is per thread: a worker loads its own from the copy in the root folder.
class TS {
public:
    // The date pattern of TS::format when the setting "FORMAT_DATE" holds nothing.
    static constexpr const char* kFormatDateDefault = "dd/MM/yyyy";

    static std::string l(std::string_view literal);
    static std::string lArgs(std::string_view literal, const std::vector<DynValue>& values);
    static std::string format(std::string_view text, const std::vector<DynValue>& values);
    // The literal in the language of that code whatever the loaded one ("E", "F" or "N"; any
    // other code is English): what a printout for a customer of another language says. The list
    // of a language other than the loaded one is read once per thread from the asset (else the
    // copy in the root folder) and dropped when a language is set.
    static std::string lIn(const std::string& language, std::string_view literal);
    static std::string l3(const std::string& language, const std::string& key);
    // Loads the list of "F" or "N" (any other code empties it and gives "E"). The main window
    // reads the program's asset and keeps a copy in the root folder; a worker reads that copy.
    static void setLanguage(const std::string& code, bool fromIsolate = false);

    static const std::string& loadedLanguage();
    // Number of entries of the loaded list (0 for English).
    static size_t translationCount();
};

}  // namespace neska

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/dyn_value.h"

namespace neska {

// Translation of numbered texts ("893^English text") into the session language.
// The loaded list is per thread: a worker loads its own from the copy in the root folder.
class TS {
public:
    static std::string l(std::string_view literal);
    static std::string lArgs(std::string_view literal, const std::vector<DynValue>& values);
    static std::string format(std::string_view text, const std::vector<DynValue>& values);
    static std::string l3(const std::string& language, const std::string& key);
    static void setLanguage(const std::string& code, bool fromIsolate = false);

    static const std::string& loadedLanguage();
    // Number of entries of the loaded list (0 for English).
    static size_t translationCount();
};

}  // namespace neska

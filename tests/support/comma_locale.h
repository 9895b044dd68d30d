#pragma once

#include <locale>
#include <optional>
#include <string>

namespace neska::test {

// Puts the whole process under a locale whose decimal mark is a comma (fr_BE.UTF-8, as a
// Belgian user has it): the C locale (setlocale) and the C++ global locale, for the life of the
// object; the previous ones come back after. A machine without that locale gets it generated
// once per process with localedef into a temporary folder, which LOCPATH then names.
// error() tells why the locale could not be had; it is "" once the comma is the decimal mark.
class CommaDecimalLocale {
public:
    static constexpr const char* kName = "fr_BE.UTF-8";

    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    const std::string& error() const { return error_; }

private:
    std::string error_;
    std::string oldCLocale_;
    std::locale oldGlobal_;
    std::optional<std::string> oldLocPath_;
    bool locPathChanged_ = false;
};

}  // namespace neska::test

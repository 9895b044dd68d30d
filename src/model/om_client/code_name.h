#pragma once

#include <string>

namespace neska {

// A code and its display name: the entries of pick lists of lookup and analytic codes.
struct CodeName {
    std::string code;
    std::string name;

    bool operator==(const CodeName&) const = default;
};

}  // namespace neska

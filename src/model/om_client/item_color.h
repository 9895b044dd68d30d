#pragma once

#include <string>

namespace neska {

// One colour of an item as its colour list names it (the list's RGB part is not kept).
struct ItemColor {
    std::string colorId;
    std::string name;

    bool operator==(const ItemColor&) const = default;
};

}  // namespace neska

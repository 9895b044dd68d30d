#pragma once

#include <string_view>

namespace neska {

// The template the layout designer starts from when it is given none and the layout has none.
class DefaultLayoutTemplate {
public:
    static std::string_view text();
};

}  // namespace neska

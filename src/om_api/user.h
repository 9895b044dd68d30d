#pragma once

#include <string>

#include "om_api/base_om.h"

namespace neska {

// A user of a company folder.
struct User : BaseOM {
    std::string userId;
    std::string name;
    std::string language;
    bool usePosUi = false;
};

}  // namespace neska

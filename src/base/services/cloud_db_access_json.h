#pragma once

// The JSON form of CloudDbAccess for code that already works with nlohmann json.
#include <nlohmann/json.hpp>

#include "base/services/cloud_db_access.h"

namespace neska {

// Throws std::invalid_argument naming the key on a missing required key or a wrong JSON type.
CloudDbAccess cloudDbAccessFromJson(const nlohmann::ordered_json& json);
nlohmann::ordered_json cloudDbAccessToJson(const CloudDbAccess& access);

}  // namespace neska

#pragma once

#include <string>

namespace neska::third_party_detail {

// A text setting of the folder, "" when unset or unreadable (logged). Shared by the files of
// ThirdPartyLDAO.
std::string folderTextSetting(const char* key);

}  // namespace neska::third_party_detail

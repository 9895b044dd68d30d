#pragma once

#include <cstddef>
#include <string>

#include "logic/business_logic/base_bl.h"
#include "logic/services/isolate_tools.h"
#include "model/om_client/process_bl.h"

namespace neska {

// Turns the picture files of a folder (the folder's item-picture folder unless "sourcePath"
// names another) into item pictures: a file whose name starts with an item id ("A100.JPG",
// "A100.2.JPG", "A100/FRONT.JPG") is copied into the attachment folder and recorded as a picture
// of that item, replacing the picture of the same name when its bytes changed.
class PictureItemToAttachment {
public:
    static constexpr const char* kTaskCode = "tool.PictureItemToAttachment";

    static BaseBL definition();
    static void _isolate(IsolateArgs& args);

    // One file below the source folder; "" when nothing failed.
    static std::string _processFile(ProcessBL& process, const std::string& path, const std::string& sourceFolder);
};

}  // namespace neska

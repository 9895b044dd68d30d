#pragma once

#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// The developer sample of the cloud file list: one fileSync control, the tree of the open
// folder's files on the cloud file share and in the documents folder.
class UiGenFileSyncExample : public GenListForm {
public:
    static constexpr const char* kName = "FileSyncExample";

    UiGenFileSyncExample();
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
};

}  // namespace neska

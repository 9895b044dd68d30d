/*
 * Shows a form holding a single ready-made file synchronisation control, with the list preview and
 * the form's save and delete switched off.
 */
#include "screens/ui_gen/tools/ui_gen_file_sync_example.h"

#include "screens/ui_gen/field/field.h"

namespace neska {

UiGenFileSyncExample::UiGenFileSyncExample() : GenListForm(kName) {
    listPreview = false;
    formDelete = false;
    formSave = false;
}

Task<std::string> UiGenFileSyncExample::genFormGetTitle(GenRequest) { co_return std::string("File Sync Example"); }

Task<GenControls> UiGenFileSyncExample::genFormGetControls(GenRequest) {
    lastError.clear();
    co_return GenControls{Field::fileSyncControl()};
}

}  // namespace neska

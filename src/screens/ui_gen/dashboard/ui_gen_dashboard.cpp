#include "screens/ui_gen/dashboard/ui_gen_dashboard.h"

#include <string>

#include "base/services/translation_service.h"
#include "screens/ui_gen/gen_list_forms.h"

namespace neska {

UiGenDashboard::UiGenDashboard() : GenListForm(GenListForms::dashboard) {
    listSearch = false;
    listPreview = false;
    listAdd = false;
    listForm = false;
    formDelete = false;
    formSave = false;
    listMaxWidth = 1000;
    formMaxWidth = 500;
}

Task<std::string> UiGenDashboard::genFormGetTitle(GenRequest) { co_return TS::l("416^Dashboard"); }

Task<GenControls> UiGenDashboard::genFormGetControls(GenRequest) { co_return GenControls{}; }

}  // namespace neska

#include "screens/ui_gen/ui_gen_access_denied.h"

#include "base/services/translation_service.h"
#include "screens/ui_gen/gen_list_forms.h"

namespace neska {

UiGenAccessDenied::UiGenAccessDenied() : GenListForm(GenListForms::accessDenied) {
    // Nothing can be saved here: a save button could only fail.
    formSave = false;
}

Task<std::string> UiGenAccessDenied::genFormGetTitle(GenRequest) { co_return TS::l("399^Access denied"); }

Task<GenControls> UiGenAccessDenied::genFormGetControls(GenRequest) {
    lastError = TS::l("399^Access denied");
    co_return getErrorControls(lastError);
}

}  // namespace neska

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

struct Doc;

// The form that records one cash operation of the drawer, or edits a stored one given its id:
// "CashOpen" an opening, "CashClose" a closing, "CashInOut" any other movement. Its controls and
// the reading of them are those of the document editor's operation form; this screen adds the
// journal, the new operation and the checks of a stored one against the form.
class UiGenCashOperation : public GenListForm {
public:
    explicit UiGenCashOperation(std::string formName);

    // By form name: "143^Open cash drawer", "144^Close cash drawer", "145^Cash in/out", else
    // "146^Unknown cash operation".
    Task<std::string> genFormGetTitle(GenRequest r) override;
    // objectId 0 or less: a new operation in the session's point-of-sale journal (a closing with
    // the amounts expected since the opening); else the stored one. The error form with
    // lastError when there is none to show.
    Task<GenControls> genFormGetControls(GenRequest r) override;
    // The saved document's local id, or 0 with lastError.
    Task<std::int64_t> genFormSave(GenRequest r) override;

    // The operation between building the form and saving it; null before the first build.
    std::shared_ptr<Doc> doc;

    // The operation a new document of this form starts with.
    std::string newOperation() const;
    // Why the stored operation does not belong in this form; "" when it does.
    std::string formRefusal(const Doc& stored) const;

    static constexpr const char* kControlsPrefix = "UiGenCashOperation genFormGetControls: ";
    static constexpr const char* kSavePrefix = "ERROR: _cashDrawFormSave: ";
};

}  // namespace neska

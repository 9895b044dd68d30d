#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/tools/result.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// The screen "Layout Designer": the folder's own layouts (codes of "INVOICE_LAYOUT") as a list, and
// one layout in a designer control. Its save hands the edited text back when opened with
// {"json": text} on a layout not stored yet (a negative id), else stores it as the template of the
// layout of the object id, or of a new "custom_layout_" layout.
class LayoutDesignerForm : public GenListForm {
public:
    static constexpr const char* kDesignerField = "layout_designer_ui";
    static constexpr const char* kEmpty = "No template data available to save";
    static constexpr const char* kInvalid = "Invalid template data";
    static constexpr const char* kNotFound = "2907^Layout not found";
    static constexpr const char* kInvalidIndex = "Invalid layout index";
    static constexpr const char* kMadePrefix = "custom_layout_";

    LayoutDesignerForm();

    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    // 1 stored, -1 handed back (the page is closed with the template), 0 refused (lastError).
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;

    // The code of the layout of that local id; "" for 0, a negative id, an unknown id, or a code of
    // another lookup table.
    static Result<std::string> layoutName(std::int64_t objectId);
    // The text the designer starts from, or why the layout could not be read.
    static Result<std::string> startText(std::int64_t objectId, const std::optional<GenArgs>& args);
    // The save: "" when stored or handed back (handedBack tells which), else the refusal.
    static std::string save(PageRef context, const GenControls& controls, std::int64_t objectId,
                            const std::optional<GenArgs>& args, bool* handedBack = nullptr);
    // The default invoice template.
    static std::string starterTemplate();
    // "custom_layout_" and the milliseconds of now, the next free millisecond when that code is taken.
    static Result<std::string> madeName(std::int64_t nowMs);
};

// The form "LayoutJsonEditor": the template as text, closed with the text by its Save (valid JSON
// or not); closed otherwise, it answers nothing. It stores nothing.
class LayoutJsonEditorForm : public GenListForm {
public:
    static constexpr const char* kJsonField = "json";
    static constexpr const char* kSaveField = "btnSaveJson";

    LayoutJsonEditorForm();

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    // Closes the page with the trimmed text; -1, for the page is already closed.
    Task<std::int64_t> genFormSave(GenRequest r) override;
};

// The form "TextContentEditorForm": one element's text, with a pick list of label fields whose
// choice is put on the clipboard as a "{{...}}" placeholder. Save closes it with the trimmed text.
class TextContentEditorForm : public GenListForm {
public:
    static constexpr const char* kTextField = "textContent";
    static constexpr const char* kPickField = "lookupField";
    static constexpr const char* kHintField = "textPaste";
    static constexpr const char* kSaveField = "saveButton";
    static constexpr const char* kCancelField = "cancelButton";

    TextContentEditorForm();

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    // The pick list's validation: the placeholder on the clipboard and the hint, or neither for no pick.
    static Task<std::string> picked(GenControls controls);
};

}  // namespace neska

#pragma once

#include <cstdint>
#include <string>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// The form "Layout Designer": one designer control over a template, and a save that either hands
// the edited text back (opened with {"json": text} on a layout not stored yet) or stores it as the
// template of the stored layout of the object id, else of a new "custom_layout_" layout.
class LayoutDesignerForm : public GenListForm {
public:
    static constexpr const char* kDesignerField = "layout";
    static constexpr const char* kSaveField = "btnSaveLayout";
    static constexpr const char* kEmpty = "No template data available to save";
    static constexpr const char* kInvalid = "Invalid template data";

    LayoutDesignerForm();

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // The text the designer starts from.
    static std::string startText(std::int64_t objectId, const std::optional<GenArgs>& args);
    // The save: "" when the page was closed with its answer, else the error to show.
    static Task<std::string> save(PageRef context, GenControls controls, std::int64_t objectId,
                                  std::optional<GenArgs> args);
    // A small layout to start from when there is nothing else.
    static std::string starterTemplate();
};

// The form "LayoutJsonEditor": the template as text, closed with the text by its Save (valid JSON
// or not); closed otherwise, it answers nothing.
class LayoutJsonEditorForm : public GenListForm {
public:
    static constexpr const char* kJsonField = "json";
    static constexpr const char* kSaveField = "btnSaveJson";

    LayoutJsonEditorForm();

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
};

}  // namespace neska

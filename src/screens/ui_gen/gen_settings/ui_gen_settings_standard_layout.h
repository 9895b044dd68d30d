#pragma once

#include <cstdint>
#include <string>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"

namespace neska {

// The layout of the printed documents: the default template, the company logo and what a row's
// description shows. Template ids follow SettingsLayoutStore.
class UiGenSettingsStandardLayout : public UiGenSettingsPage {
public:
    static constexpr const char* kFormName = "SettingsStandardLayout";
    static constexpr const char* kTemplateKey = "STANDARD_LAYOUT_TEMPLATE";
    static constexpr const char* kLogoKey = "STANDARD_LAYOUT_LOGO_FILE_PATH";
    static constexpr const char* kNoDocument =
        "You need to have at least one document created to preview the template.";
    static constexpr const char* kLogoOutside =
        "The logo must be a picture file of the attachment folder itself, named without a folder.";

    UiGenSettingsStandardLayout();

    // The name chosen on the page; the stored one each time the page is built.
    std::string selectedTemplateName;

    static std::int64_t _resolveTemplateId(const std::string& name);
    static std::string _resolveTemplateName(std::int64_t id);
    // Whether the picked logo is a plain file name of the attachment folder, the one form the
    // PDF's logo reader takes.
    static bool isAttachmentName(const std::string& subPath);

    // The buttons' flows: "" or the text the page shows.
    Task<std::string> pickTemplate(GenControls controls);
    Task<std::string> preview(GenControls controls);
    Task<std::string> selectLogo(PageRef context);
    Task<std::string> saveButton(GenControls controls, PageRef context);

protected:
    GenControls buildControls(const GenRequest& r) override;
    std::int64_t save(const GenControls& controls) override;
};

}  // namespace neska

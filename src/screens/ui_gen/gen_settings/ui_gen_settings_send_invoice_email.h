#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// How an invoice is e-mailed from its preview: reply-to and copies, the Mailgun sender prefix,
// whether the mail opens in the editor first, and the subject and body in each language, with a
// field pick list that puts an expression on the clipboard.
class UiGenSettingsSendInvoiceEmail : public GenListForm {
public:
    static constexpr const char* kFormName = "SettingsSendInvoiceEmail";
    static constexpr const char* kUpdateControls = "{CMD:UPDATE_CONTROLS}";

    UiGenSettingsSendInvoiceEmail();

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;

    // The controls once the Mailgun domain (or its failure) is known.
    GenControls buildControls(const std::string& mailgunDomain, const std::string& mailgunError);
    // The text fields trimmed and the switch, in one transaction: "" or the store's text.
    [[nodiscard]] std::string saveAll(const GenControls& controls);

    // The setting's text (stored or default); "" for an unknown key or a value that is not text.
    static std::string _getSettingsString(const std::string& key);
    // The languages in the order the user's language gives: "F", "N" or "E" first.
    static std::vector<std::string> languageOrder(const std::string& language);
    void _addLanguageFields(GenControls& controls);

    Task<std::string> onFieldPicked(GenControls controls);
    Task<std::string> saveButton(GenControls controls, PageRef context);

    // The text keys stored, in the order of the save.
    static const std::vector<std::string>& textKeys();
};

}  // namespace neska

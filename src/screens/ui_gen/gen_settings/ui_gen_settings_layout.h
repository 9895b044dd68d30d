#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

class InvoiceTemplate;

// The print layouts: the stored layouts of "INVOICE_LAYOUT" and the built-in templates beside
// them, their copies and deletes, and the form of one layout (a read-only preview for a
// template). Ids follow SettingsLayoutStore.
class UiGenSettingsLayout : public GenListForm {
public:
    static constexpr const char* kFormName = "SettingsLayout";
    static constexpr const char* kUpdateControls = "{CMD:UPDATE_CONTROLS}";

    // Writes a text to the system clipboard; installed by the window. None: nothing is written.
    using ClipboardWriter = std::function<void(const std::string& text)>;
    static void setClipboardWriter(ClipboardWriter writer);
    static void writeClipboard(const std::string& text);

    UiGenSettingsLayout();

    std::vector<std::string> listTables() const override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;

    // The copies: "" or why nothing was stored.
    [[nodiscard]] std::string _duplicateLayout(const LookupCode& layout);
    [[nodiscard]] std::string _duplicateTemplate(const InvoiceTemplate& layoutTemplate);

    // The first free copy name from the base: n and the name; the code that n gives must be free
    // as well (deleted layouts included). "3004^Name too long" or a store error otherwise.
    struct FreeName {
        int n = 2;
        std::string name;
    };
    Result<FreeName> freeName(const std::string& base, const std::function<std::string(const FreeName&)>& codeOf);

    // The leading icon's name for a kind: a receipt for a ticket printer, a PDF otherwise.
    static std::string _leadingIconName(const std::string& kind);

    // The template the designer, the JSON editor or a template pick left for the open form's save.
    std::string pendingTemplateJson;

    // The designer and JSON-editor steps over the open form's working record.
    Task<std::string> _openDesigner(PageRef context);
    Task<std::string> _openJsonEditor(PageRef context);
    // The record the open form edits; null while no layout form is open.
    std::shared_ptr<LookupCode> workingRecord() const { return working_; }

    // What a printer field accepts: "" or why the text is refused.
    static std::string checkPrinterField(const std::string& fieldName, const std::string& text);

private:
    GenCardPtr layoutCard(const LookupCode& layout, bool single);
    GenCardPtr templateCard(const InvoiceTemplate& layoutTemplate, std::int64_t id, bool single);
    GenControls layoutControls(std::int64_t objectId);
    void makeWorkingRecord(std::int64_t objectId);

    std::shared_ptr<LookupCode> working_;
    // The object id the open form was built for.
    std::int64_t workingFormId_ = 0;
    std::string kind_;
};

}  // namespace neska

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "logic/layout/invoice_templates/invoice_template.h"
#include "model/om_api/lookup_code.h"
#include "store/dao_client/lookup_code_ldao.h"

namespace neska {

// The print layouts as every layout page reaches them: the codes of "INVOICE_LAYOUT" through one
// store bound to that table, and the built-in templates beside them.
//
// Ids: a stored layout is its local id; a built-in template is kTemplateIdBase plus its index in
// InvoiceTemplates::templates(). Stores hand out local ids from 1 up, one at a time, so they stay
// far below that base: a layout stored past 1,000,000 is still a layout, never a template.
class SettingsLayoutStore {
public:
    static constexpr const char* kTable = "INVOICE_LAYOUT";
    static constexpr std::int64_t kTemplateIdBase = 1'000'000'000'000'000'000;
    static constexpr int kNameLength = 30;
    static constexpr const char* kPdf = "PDF";
    static constexpr const char* kStandardPrefix = "STD_";

    // The table id is looked up once, without logging a missing table: the first list or save
    // creates it then.
    SettingsLayoutStore();

    LookupCodeLDAO& dao() { return *dao_; }
    std::int64_t tableId() const { return dao_->lookupTableId(); }

    // --- Ids ---
    static std::int64_t templateId(std::size_t index) { return kTemplateIdBase + static_cast<std::int64_t>(index); }
    static bool isTemplateId(std::int64_t id) { return id >= kTemplateIdBase; }
    // The index of a template id inside a list of that many templates; none for any other id.
    static std::optional<std::size_t> templateIndex(std::int64_t id, std::size_t count);
    static bool isStoredId(std::int64_t id) { return id >= 1 && id < kTemplateIdBase; }

    // The built-in templates of the open folder, made anew.
    static std::vector<std::unique_ptr<InvoiceTemplate>> templates();
    // The template of that id, or null.
    static std::unique_ptr<InvoiceTemplate> templateOf(std::int64_t id);

    // --- Reading a layout record ---
    static bool isStandard(const LookupCode& layout);
    static std::string title(const LookupCode& layout);
    static std::string description(const LookupCode& layout);
    static std::string kind(const LookupCode& layout);
    // "ESC/POS" and "StarPRNT": the keys of the receipt printers' command table.
    static bool isTicketKind(const std::string& kind);
    static std::string alpha(const LookupCode& layout, std::size_t n);

    // --- The table ---
    // Not deleted, text values containing the filter, by code.
    Result<std::vector<LookupCode>> list(const std::string& filter = "", std::int64_t offset = 0,
                                         std::int64_t count = 0);
    // The stored layout of that local id in this table; none for a template id or another table's code.
    Result<std::optional<LookupCode>> get(std::int64_t id) const;
    // Whether a layout other than exceptId holds the code, deleted ones included: journals name
    // layouts by code, and a deleted code may come back from the server.
    Result<bool> isCodeTaken(const std::string& code, std::int64_t exceptId) const;
    // The journals whose layouts name the code, by journal id.
    static Result<std::vector<std::string>> journalsNaming(const std::string& code);
    // Stores the layout: its code must be free (see isCodeTaken), and a stored layout keeps its
    // code while journals name it. "" or why not; nothing is written then.
    [[nodiscard]] std::string save(LookupCode& layout);

    // The refusals of save, for the code field to show while typing.
    static std::string codeTakenText(const std::string& code);
    static std::string codeInUseText(const std::string& code, const std::vector<std::string>& journals);
    std::string checkCode(const std::string& code, std::int64_t id);

private:
    std::unique_ptr<LookupCodeLDAO> dao_;
};

}  // namespace neska

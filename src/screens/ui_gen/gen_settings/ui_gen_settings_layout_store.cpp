#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"

#include <algorithm>
#include <utility>

#include "base/tools/string_tools.h"
#include "logic/layout/invoice_templates/invoice_templates.h"
#include "model/om_api/journal.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {

SettingsLayoutStore::SettingsLayoutStore() : dao_(std::make_unique<LookupCodeLDAO>(kTable, false)) {}

std::optional<std::size_t> SettingsLayoutStore::templateIndex(std::int64_t id, std::size_t count) {
    if (!isTemplateId(id)) return std::nullopt;
    const auto index = static_cast<std::uint64_t>(id - kTemplateIdBase);
    if (index >= count) return std::nullopt;
    return static_cast<std::size_t>(index);
}

std::vector<std::unique_ptr<InvoiceTemplate>> SettingsLayoutStore::templates() { return InvoiceTemplates::templates(); }

std::unique_ptr<InvoiceTemplate> SettingsLayoutStore::templateOf(std::int64_t id) {
    std::vector<std::unique_ptr<InvoiceTemplate>> list = templates();
    const std::optional<std::size_t> index = templateIndex(id, list.size());
    if (!index) return nullptr;
    return std::move(list[*index]);
}

bool SettingsLayoutStore::isStandard(const LookupCode& layout) {
    return StringTools::startsWith(layout.code, kStandardPrefix);
}

std::string SettingsLayoutStore::alpha(const LookupCode& layout, std::size_t n) {
    return n < layout.valueAlphas.size() ? layout.valueAlphas[n] : std::string();
}

std::string SettingsLayoutStore::title(const LookupCode& layout) {
    const std::string name = alpha(layout, 1);
    return name.empty() ? layout.code : name;
}

std::string SettingsLayoutStore::description(const LookupCode& layout) { return alpha(layout, 2); }

std::string SettingsLayoutStore::kind(const LookupCode& layout) {
    const std::string k = alpha(layout, 4);
    return k.empty() ? std::string(kPdf) : k;
}

bool SettingsLayoutStore::isTicketKind(const std::string& kind) { return kind == "ESC/POS" || kind == "StarPRNT"; }

Result<std::vector<LookupCode>> SettingsLayoutStore::list(const std::string& filter, std::int64_t offset,
                                                          std::int64_t count) {
    return dao_->getList({.count = count, .filter = filter, .isDeleted = false, .offset = offset});
}

Result<std::optional<LookupCode>> SettingsLayoutStore::get(std::int64_t id) const {
    if (!isStoredId(id)) return std::optional<LookupCode>();
    Result<std::optional<LookupCode>> found = LookupCodeLDAO::getSync(id);
    if (!found.ok()) return found;
    const std::optional<LookupCode>& code = found.value();
    // A code of another table under this id is no layout.
    if (!code || code->deleted || tableId() == 0 || code->lookupTableId != tableId())
        return std::optional<LookupCode>();
    return found;
}

Result<bool> SettingsLayoutStore::isCodeTaken(const std::string& code, std::int64_t exceptId) const {
    if (tableId() == 0) return false;
    Result<std::vector<LookupCode>> same =
        LookupCodeLDAO::getListFilter({{"lookupTableId", tableId()}, {"code", code}});
    if (!same.ok()) return failure(same.error());
    return std::any_of(same->begin(), same->end(), [&](const LookupCode& c) { return c.id != exceptId; });
}

Result<std::vector<std::string>> SettingsLayoutStore::journalsNaming(const std::string& code) {
    Result<std::vector<Journal>> journals = JournalLDAO::getList(0, "", false);
    if (!journals.ok()) return failure(journals.error());
    std::vector<std::string> out;
    for (const Journal& j : journals.value())
        if (std::find(j.layouts.begin(), j.layouts.end(), code) != j.layouts.end()) out.push_back(j.journalId);
    std::sort(out.begin(), out.end());
    return out;
}

std::string SettingsLayoutStore::codeTakenText(const std::string& code) {
    return "The code '" + code + "' is already used by another layout (a deleted one counts too).";
}

std::string SettingsLayoutStore::codeInUseText(const std::string& code, const std::vector<std::string>& journals) {
    return "The code '" + code + "' cannot change while these journals print with it: " +
           StringTools::join(journals, ", ");
}

std::string SettingsLayoutStore::checkCode(const std::string& code, std::int64_t id) {
    // The table must be known to compare codes; the first save makes it.
    if (tableId() == 0) {
        if (Result<std::vector<LookupCode>> made = list("", 0, 1); !made.ok()) return made.error();
    }
    Result<bool> taken = isCodeTaken(code, id);
    if (!taken.ok()) return taken.error();
    if (taken.value()) return codeTakenText(code);
    if (!isStoredId(id)) return "";
    Result<std::optional<LookupCode>> stored = LookupCodeLDAO::getSync(id);
    if (!stored.ok()) return stored.error();
    if (!stored.value() || stored.value()->code == code || stored.value()->code.empty()) return "";
    Result<std::vector<std::string>> journals = journalsNaming(stored.value()->code);
    if (!journals.ok()) return journals.error();
    if (!journals->empty()) return codeInUseText(stored.value()->code, journals.value());
    return "";
}

std::string SettingsLayoutStore::save(LookupCode& layout) {
    if (std::string refused = checkCode(layout.code, layout.id); !refused.empty()) return refused;
    if (layout.lookupTableId == 0) layout.lookupTableId = tableId();
    return dao_->save(layout);
}

}  // namespace neska

#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_preview.h"

#include <atomic>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/file_tools.h"
#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "logic/layout/invoice_templates/invoice_templates.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

Result<Doc> LayoutPreviewPdf::sampleDoc() {
    // The folder's latest document prints as the user knows it.
    Result<std::vector<Doc>> latest =
        DocListLDAO::getListFilter(1, {{"deleted", false}}, 0, std::vector<SqlSortProperty>{SqlSortProperty::desc("id")});
    if (!latest.ok()) return failure(latest.error());
    if (!latest->empty()) {
        Result<std::optional<Doc>> whole = DocLDAO::getSync(latest->front().id);
        if (!whole.ok()) return failure(whole.error());
        if (whole.value()) return std::move(*whole.value());
    }
    // None yet: an empty document of the folder's first journal, dated today.
    Doc sample;
    sample.number = 1;
    sample.date = DateTime::now();
    Result<std::vector<Journal>> journals = JournalLDAO::getList(1, "", false);
    if (!journals.ok()) return failure(journals.error());
    if (!journals->empty()) sample.journalId = journals->front().journalId;
    return sample;
}

std::string LayoutPreviewPdf::write(const std::string& layoutText, const std::string& path) {
    try {
        Result<Doc> doc = sampleDoc();
        if (!doc.ok()) return doc.error();
        Result<std::string> filled = InvoiceTemplates::fillTemplate(doc.value(), layoutText);
        if (!filled.ok()) return filled.error();
        return InvoiceTemplates::createPdfFromTemplate(filled.value(), path);
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string LayoutPreviewPdf::newPath() {
    static std::atomic<long long> counter{0};
    const std::filesystem::path dir = FileTools::getTempDir();
    return (dir / ("layout_preview_" + std::to_string(DateTime::nowUtc().epochMicros()) + "_" +
                   std::to_string(++counter) + ".pdf"))
        .string();
}

}  // namespace neska

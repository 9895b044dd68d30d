#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_preview.h"

#include <atomic>
#include <exception>
#include <filesystem>
#include <string>

#include "base/services/file_tools.h"
#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "logic/layout/invoice_templates/invoice_templates.h"
#include "model/om_api/doc.h"

namespace neska {

std::string LayoutPreviewPdf::write(const std::string& layoutText, const std::string& path) {
    try {
        // A document of no journal: the template shows its own texts and the company's data.
        Doc sample;
        sample.number = 1;
        sample.date = DateTime::now();
        Result<std::string> filled = InvoiceTemplates::fillTemplate(sample, layoutText);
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

#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "base/services/file_tools.h"
#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "model/om_api/journal.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_pdf_hooks.h"
#include "store/dao_client/invoice_layout_names.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"

namespace neska {

namespace {

// Journal codes and ids come from outside: a separator, a drive colon or a control character
// would let the name leave its folder.
std::string docFilePlainName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':') c = '_';
    }
    return out;
}

std::string docFileDigits(int64_t value, int width) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string text = ec == std::errc() ? std::string(buf, end) : std::string();
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

Result<std::string> docFileIn(const Doc& doc, bool pdf) {
    try {
        const std::string dbName = SessionService::dbName();
        const std::filesystem::path dir = pdf ? FileTools::getDbPdfDir(dbName) : FileTools::getDbUblDir(dbName);
        return (dir / (DocLDAO::getFileName(doc) + (pdf ? ".pdf" : ".xml"))).string();
    } catch (const std::exception& e) {
        return failure(std::string("DocLDAO.") + (pdf ? "getFileNamePdf" : "getFileNameUbl") + ": " + e.what());
    }
}

bool docFileBlank(const std::string& text) { return StringTools::trim(text).empty(); }

bool docPdfHooksReady() {
    return DocPdfHooks::templateText && DocPdfHooks::firstTemplateName && DocPdfHooks::templateByLegacyName &&
           DocPdfHooks::fillLayout && DocPdfHooks::renderPdf;
}

// The template of the folder's own layout that the default-template setting names, by the rule
// the default-template page shows it with; "" when it names none or its layout holds none.
Result<std::string> docFileStoredLayoutText(const std::string& nameOrCode) {
    Result<std::optional<LookupCode>> layout = InvoiceLayoutNames::storedLayoutNamed(nameOrCode);
    if (!layout.ok()) return failure(layout.error());
    if (!layout.value()) return std::string();
    const std::string text = layout.value()->valueComment.value_or("");
    if (docFileBlank(text)) {
        LogService::warning(TS::lArgs("1409^The layout '{0}' has no JSON template defined", {nameOrCode}));
        return std::string();
    }
    return text;
}

}  // namespace

std::string DocLDAO::getFileName(const Doc& doc) {
    const std::string number = doc.number == 0 ? "(" + docFileDigits(doc.id, 0) + ")" : docFileDigits(doc.number, 0);
    return docFilePlainName(doc.journalId + "-" + number);
}

Result<std::string> DocLDAO::getFileNamePdf(const Doc& doc) { return docFileIn(doc, true); }

Result<std::string> DocLDAO::getFileNameUbl(const Doc& doc) { return docFileIn(doc, false); }

std::string DocLDAO::createPdf(const Doc& doc) {
    try {
        LogService::info("DocLDAO.createPdf(printTicket: false): " + doc.toString(true));
        if (!docPdfHooksReady()) return DocPdfHooks::kNotInstalled;

        std::string name;
        std::string text;
        std::shared_ptr<const Journal> journal = doc.journal();
        if (SessionService::isDbLocalOnly() || SessionService::isDbDbf()) {
            try {
                DynValue setting = FolderHooks::setting("STANDARD_LAYOUT_TEMPLATE", true);
                if (setting.isString()) name = setting.asString();
            } catch (const std::exception& e) {
                LogService::exception(std::string("DocLDAO.createPdf: error getting template from settings:\n") +
                                      e.what());
                name.clear();
            }
            if (name.empty()) {
                name = DocPdfHooks::firstTemplateName();
                text = DocPdfHooks::templateText("");
            } else {
                text = DocPdfHooks::templateText(name);
                if (text.empty()) {
                    // A layout saved in the folder (a copy, an image edit) prints under its name or code.
                    Result<std::string> own = docFileStoredLayoutText(name);
                    if (!own.ok()) return own.error();
                    text = own.value();
                }
                if (text.empty()) text = DocPdfHooks::templateText("");
            }
        } else {
            if (journal && !journal->layouts.empty()) name = journal->layouts.front();
            if (!name.empty()) {
                // A read that fails is not "no layout": the document is not printed with a guess.
                // Looked up, never made: a missing table is no layout, and no server is asked.
                Result<int64_t> tableId = LookupTableLDAO::getTableIdSync("INVOICE_LAYOUT", false);
                if (!tableId.ok()) return tableId.error();
                Result<std::optional<LookupCode>> code = std::optional<LookupCode>();
                if (tableId.value() != 0) code = LookupCodeLDAO::getByTableIdCodeSyncStatic(tableId.value(), name);
                if (!code.ok()) return code.error();
                // A receipt printer on the network prints the receipt instead of a PDF.
                if (_isNetworkReceiptPrinter(code.value())) return _printNetworkReceipt(doc, *code.value());
                if (code.value()) text = code.value()->valueComment.value_or("");
                if (docFileBlank(text)) {
                    text = DocPdfHooks::templateText(name);
                    if (text.empty()) text = DocPdfHooks::templateByLegacyName(name);
                    if (text.empty())
                        LogService::warning(TS::lArgs("1409^The layout '{0}' has no JSON template defined", {name}));
                }
            } else {
                LogService::warning(TS::lArgs("1408^No layout defined in the journal {0}", {doc.journalId}));
            }
            if (docFileBlank(text)) {
                if (journal && journal->type == "CD" && journal->isVatIncluded) {
                    name = "receipt";
                    text = DocPdfHooks::templateText(name);
                } else {
                    name = DocPdfHooks::firstTemplateName();
                    text = DocPdfHooks::templateText("");
                }
            }
        }
        return createPdfWithTemplateFile(doc, text, name);
    } catch (const std::exception& e) {
        LogService::exception(std::string("DocLDAO.createPdf: ") + e.what());
        return e.what();
    }
}

std::string DocLDAO::createPdfWithTemplateFile(const Doc& doc, const std::string& layoutText,
                                               const std::string& layoutName) {
    try {
        if (!DocPdfHooks::fillLayout || !DocPdfHooks::renderPdf) return DocPdfHooks::kNotInstalled;
        Result<std::string> filled = DocPdfHooks::fillLayout(doc, layoutText);
        if (!filled.ok()) return TS::lArgs("1410^Error in the PDF template '{0}':\n{1}", {layoutName, filled.error()});
        Result<std::string> path = getFileNamePdf(doc);
        if (!path.ok()) return path.error();
        return DocPdfHooks::renderPdf(filled.value(), path.value());
    } catch (const std::exception& e) {
        LogService::exception(std::string("DocLDAO.createPdfWithTemplateFile: ") + e.what());
        return e.what();
    }
}

std::string DocLDAO::_getPart1(const std::string& text, const DateTime& date, bool weighted) {
    int64_t sum = 0;
    int64_t position = 0;
    for (char16_t unit : StringTools::toUtf16(text)) {
        ++position;
        sum += weighted ? static_cast<int64_t>(unit) * position : static_cast<int64_t>(unit);
    }
    const int64_t value = (static_cast<int64_t>(date.year()) + date.month() + sum) % 99;
    return docFileDigits(value, 2);
}

std::string DocLDAO::getStructuredCommunication(const Doc& doc) {
    std::shared_ptr<const Journal> journal = doc.journal();
    const std::string booking = journal ? journal->bookingJournal : std::string();
    const bool weighted = !booking.empty();
    const std::string base = StringTools::trim(weighted ? booking : doc.journalId);
    const DateTime date = doc.date ? *doc.date : DateTime::now();

    std::string digits = _getPart1(base, date, weighted) + docFileDigits(doc.number, 8);
    int64_t asNumber = 0;
    const char* first = digits.data();
    const char* last = first + digits.size();
    auto [end, ec] = std::from_chars(first, last, asNumber);
    if (ec != std::errc() || end != last || asNumber < 0) asNumber = 0;
    int64_t check = asNumber % 97;
    if (check == 0) check = 97;
    digits += docFileDigits(check, 2);
    return "+++" + digits.substr(0, 3) + "/" + digits.substr(3, 4) + "/" + digits.substr(7) + "+++";
}

}  // namespace neska

/*
 * Builds the buttons of a document preview and the actions behind the PDF, UBL and re-import
 * buttons. The two button methods split on SessionService::isDbDbf(), so for one session state
 * just one of them adds controls. A file button appears when the document's file exists, and a
 * press looks the file up again before handing it to an opener. The opener and the import are
 * replaceable functions held per thread, so they must be set on the thread where the buttons are
 * pressed.
 */
#include "ui_gen/doc/ui_gen_doc_preview.h"

// The screens are merged into few units: Qt's lower-case keywords must not reach the others.
#ifndef QT_NO_KEYWORDS
#define QT_NO_KEYWORDS
#endif
#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "om_api/doc.h"
#include "om_api/doc_extension.h"
#include "services/base/log_service.h"
#include "services/base/session_service.h"
#include "services/base/translation_service.h"
#include "services/can.h"
#include "ui_gen/field/field.h"

namespace neska {

namespace {

// The leading FF is the alpha byte, so both icon colours are fully opaque.
constexpr ArgbColor kPreviewRed = 0xFFF44336;
constexpr ArgbColor kPreviewBlue = 0xFF2196F3;

// The answer of a handler that has nothing to wait for.
Task<std::string> previewReady(std::string text) { co_return text; }

// Each thread has its own slot, created empty at its first use. It is returned by reference so
// that setFileOpener can assign through it.
UiGenDocPreview::FileOpener& previewOpener() {
    thread_local UiGenDocPreview::FileOpener opener;
    return opener;
}

UiGenDocPreview::DbfImport& previewDbfImport() {
    thread_local UiGenDocPreview::DbfImport import;
    return import;
}

// Only a regular file of that path is opened, and only as a document handed to the desktop's
// handler of its type: never run as a program.
bool previewOpen(const std::string& path) {
    // With an error_code a failing file system check gives false instead of an exception, so a
    // missing file, a folder and an unreadable location all end as "not opened".
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    // An empty std::function tests false, so without a registered opener control falls through to
    // the desktop's handler.
    if (const UiGenDocPreview::FileOpener& opener = previewOpener()) return opener(path);
    // fromLocalFile keeps characters such as # and % as part of the file name; parsing the path as
    // a URL would give them another meaning.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

// Answers the path unchanged or "", so callers need just an empty() test and no file system error
// reaches them.
std::string previewExisting(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec) ? path : std::string();
}

}  // namespace

void UiGenDocPreview::setFileOpener(FileOpener opener) { previewOpener() = std::move(opener); }

void UiGenDocPreview::setDbfImport(DbfImport import) { previewDbfImport() = std::move(import); }

std::string UiGenDocPreview::existingPdf(const Doc& doc) { return previewExisting(DocExtension::pdfFileName(doc)); }

std::string UiGenDocPreview::existingXml(const Doc& doc) { return previewExisting(DocExtension::xmlFileName(doc)); }

void UiGenDocPreview::addButtonSelectEditDelete(GenControls& controls, const Doc& doc, bool isSelect, bool isIcon) {
    // Leaves before beginRow, so no row is started without its finishRow.
    if (SessionService::isDbDbf()) return;
    Field::beginRow(controls);
    if (isSelect) controls.push_back(GenControl::buttonSelect({.isIcon = isIcon}));
    if (Can::docModify(doc)) controls.push_back(GenControl::buttonEdit({.isIcon = isIcon}));
    if (Can::docDelete(doc)) controls.push_back(GenControl::buttonDelete({.isIcon = isIcon}));
    // The paths are read again at the press: the file may have gone meanwhile.
    if (!existingPdf(doc).empty()) {
        GenControlPtr pdf = GenControl::iconFunction(
            GenIcon{"picture_as_pdf", kPreviewRed},
            [d = doc](GenControls, PageRef) {
                const std::string path = existingPdf(d);
                // A failed open is written to the log; the answer to the form is "" in both cases.
                if (!previewOpen(path)) LogService::warning("UiGenDocPreview: the PDF of " + DocExtension::ref(d) + " did not open");
                return previewReady("");
            },
            "btnPdf");
        pdf->isSmall = false;
        pdf->textStyle = TextStyle{.fontSize = 32};
        controls.push_back(std::move(pdf));
    }
    if (!existingXml(doc).empty()) {
        GenControlPtr xml = GenControl::iconFunction(
            GenIcon{"code", kPreviewBlue},
            [d = doc](GenControls, PageRef context) {
                context.toast(kOpeningXml);
                const std::string path = existingXml(d);
                if (!previewOpen(path)) LogService::warning("UiGenDocPreview: the UBL of " + DocExtension::ref(d) + " did not open");
                return previewReady("");
            },
            "btnXml");
        xml->isSmall = true;
        xml->textStyle = TextStyle{.fontSize = 32};
        controls.push_back(std::move(xml));
    }
    Field::finishRow(controls, {.label = "btnSelectEditDelete"});
}

void UiGenDocPreview::addDbfImportButton(GenControls& controls, const Doc& doc) {
    if (!SessionService::isDbDbf()) return;
    controls.push_back(GenControl::buttonFunction(
        kDbfImportLabel,
        [journalId = doc.journalId, number = doc.number](GenControls, PageRef) {
            // Looked up at the press, so an import registered after the button was built is still
            // found.
            const DbfImport& import = previewDbfImport();
            if (!import) return previewReady(TS::l(kDbfImportNotAvailable));
            std::string error;
            // A thrown exception becomes an error text, so both ways the import can fail end in
            // the same answer.
            try {
                error = import(journalId, number);
            } catch (const std::exception& e) {
                error = e.what();
            }
            // An empty error means success and answers the refresh command; any other text is
            // returned as it is.
            return previewReady(error.empty() ? std::string("{CMD:REFRESH}") : error);
        },
        {.fieldName = "btnDbfImport", .icon = GenIcon{"download", kPreviewBlue}}));
}

}  // namespace neska

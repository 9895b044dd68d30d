#include "screens/ui_gen/doc/ui_gen_doc_preview.h"

// The screens are merged into few units: Qt's lower-case keywords must not reach the others.
#ifndef QT_NO_KEYWORDS
#define QT_NO_KEYWORDS
#endif
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "store/dao_client/attachment_ldao.h"
#include "model/om_api/attachment.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_extension.h"
#include "base/services/file_tools.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "logic/services/can.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/field/field.h"

namespace neska {

namespace {

constexpr ArgbColor kPreviewRed = 0xFFF44336;
constexpr ArgbColor kPreviewBlue = 0xFF2196F3;

// The answer of a handler that has nothing to wait for.
Task<std::string> previewReady(std::string text) { co_return text; }

bool previewOpen(const std::string& path);

// The document's stored file opened; where nothing opens it, the page says where it lies.
Task<std::string> previewOpenStored(std::string path, std::string what, PageRef context) {
    if (previewOpen(path)) co_return std::string();
    LogService::warning("UiGenDocPreview: the " + what + " did not open");
    co_return co_await UiGenDocPreview::showWrittenFile(std::move(context), std::move(path));
}

UiGenDocPreview::FileOpener& previewOpener() {
    thread_local UiGenDocPreview::FileOpener opener;
    return opener;
}

UiGenDocPreview::DbfImport& previewDbfImport() {
    thread_local UiGenDocPreview::DbfImport import;
    return import;
}

UiGenDocPreview::OpenConfirm& previewOpenConfirm() {
    thread_local UiGenDocPreview::OpenConfirm confirm;
    return confirm;
}

// Only a regular file of that path is opened, and only as a document handed to the desktop's
// handler of its type: never run as a program.
bool previewOpen(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    if (const UiGenDocPreview::FileOpener& opener = previewOpener()) return opener(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

std::string previewExisting(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec) ? path : std::string();
}

// The endings of files that the desktop's handler could run rather than show.
constexpr std::array<const char*, 28> kPreviewExecutableEndings = {
    "exe", "com", "bat", "cmd", "msi", "scr", "pif", "cpl", "ps1", "vbs", "vbe", "js",  "jse", "wsf",
    "hta", "lnk", "reg", "jar", "sh",  "bash", "csh", "ksh", "zsh", "run", "bin", "desktop", "appimage", "py"};

// An attachment's tap: only the file it names inside the attachment folder, and a file that could
// run as a program only once the user said so.
Task<std::string> previewOpenAttachment(std::string attachDir, std::string path, PageRef context) {
    const std::string file = UiGenDocPreview::attachmentFile(attachDir, path);
    if (file.empty()) {
        LogService::warning("UiGenDocPreview: an attachment is no longer in the attachment folder");
        co_return std::string();
    }
    std::error_code ec;
    const auto perms = std::filesystem::status(file, ec).permissions();
    const bool runnable =
        UiGenDocPreview::isExecutableName(path) ||
        (!ec && (perms & (std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                          std::filesystem::perms::others_exec)) != std::filesystem::perms::none);
    if (runnable) {
        bool yes = false;
        if (const UiGenDocPreview::OpenConfirm& confirm = previewOpenConfirm()) {
            yes = co_await confirm(context, path);
        } else {
            PopupRequest ask;
            ask.message = TS::lArgs(UiGenDocPreview::kOpenExecutable, {path});
            ask.buttons = {TS::l(UiGenDocPreview::kOpenAnyway), TS::l(UiGenDocPreview::kCancel)};
            yes = co_await context.popup(std::move(ask)) == TS::l(UiGenDocPreview::kOpenAnyway);
        }
        if (!yes || !context.mounted()) co_return std::string();
    }
    if (!previewOpen(file)) LogService::warning("UiGenDocPreview: an attachment did not open");
    co_return std::string();
}

}  // namespace

bool UiGenDocPreview::isExecutableName(const std::string& fileName) {
    const std::string name = StringTools::toLower(std::filesystem::path(fileName).filename().string());
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string ending = name.substr(dot + 1);
    return std::any_of(kPreviewExecutableEndings.begin(), kPreviewExecutableEndings.end(),
                       [&](const char* e) { return ending == e; });
}

std::string UiGenDocPreview::attachmentFile(const std::string& attachDir, const std::string& path) {
    // The name comes from outside: one plain element, nothing that climbs or names a drive.
    if (attachDir.empty() || !FileTools::isPlainName(path) || path.find(':') != std::string::npos) return {};
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::canonical(attachDir, ec);
    if (ec) return {};
    const std::filesystem::path file = dir / std::filesystem::path(path);
    if (!std::filesystem::is_regular_file(file, ec)) return {};
    // A link inside the folder must not lead out of it.
    const std::filesystem::path real = std::filesystem::canonical(file, ec);
    if (ec || real.parent_path() != dir) return {};
    return file.string();
}

void UiGenDocPreview::addAttachments(GenControls& controls, const Doc& doc) {
    Result<std::vector<Attachment>> list =
        AttachmentLDAO::getListByTableKeySync("DOCHEAD", DocExtension::keyAttachment(doc));
    if (!list.ok()) {
        LogService::error("UiGenDocPreview: the attachments of " + DocExtension::ref(doc) +
                          " could not be read: " + list.error());
        return;
    }
    std::string attachDir;
    try {
        attachDir = FileTools::getDbDataAttachDirSync(SessionService::dbName()).string();
    } catch (const std::exception& e) {
        LogService::error(std::string("UiGenDocPreview: no attachment folder: ") + e.what());
        return;
    }
    bool first = true;
    for (const Attachment& a : list.value()) {
        const std::string path = a.path.value_or("");
        if (attachmentFile(attachDir, path).empty()) continue;
        if (first) Field::addSeparator(controls, TS::l("3752^Attachments"));
        first = false;
        GenControlPtr link = GenControl::text(
            a.name.empty() ? path : a.name,
            {.fieldName = "attachment_" + std::to_string(a.id),
             .textAlign = GenTextAlign::left,
             .textStyle = TextStyle{.color = kPreviewBlue},
             .widthPercentage = 100});
        link->validate = [attachDir, path](GenControls, PageRef context) {
            return previewOpenAttachment(attachDir, path, std::move(context));
        };
        controls.push_back(std::move(link));
    }
}

void UiGenDocPreview::setFileOpener(FileOpener opener) { previewOpener() = std::move(opener); }

bool UiGenDocPreview::openFile(const std::string& path) { return previewOpen(path); }

Task<std::string> UiGenDocPreview::showWrittenFile(PageRef context, std::string path) {
    std::string message = TS::lArgs(kWrittenFile, {DynValue(path)});
    co_return co_await showWrittenFile(std::move(context), std::move(path), std::move(message));
}

Task<std::string> UiGenDocPreview::showWrittenFile(PageRef context, std::string path, std::string message) {
    if (!context.mounted()) co_return message;
    const std::string copy = TS::l(kCopyPath);
    PopupRequest shown;
    shown.message = std::move(message);
    shown.buttons = {copy, TS::l("377^OK")};
    const std::string pressed = co_await context.popup(std::move(shown));
    if (pressed != copy) co_return std::string();
    // The window's clipboard; a program without a window has none.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(path));
        if (context.mounted()) context.toast(TS::l(kPathCopied));
    }
    co_return std::string();
}

void UiGenDocPreview::setDbfImport(DbfImport import) { previewDbfImport() = std::move(import); }

void UiGenDocPreview::setOpenConfirm(OpenConfirm confirm) { previewOpenConfirm() = std::move(confirm); }

std::string UiGenDocPreview::existingPdf(const Doc& doc) { return previewExisting(DocExtension::pdfFileName(doc)); }

std::string UiGenDocPreview::existingXml(const Doc& doc) { return previewExisting(DocExtension::xmlFileName(doc)); }

void UiGenDocPreview::addButtonSelectEditDelete(GenControls& controls, const Doc& doc, bool isSelect, bool isIcon) {
    if (SessionService::isDbDbf()) return;
    Field::beginRow(controls);
    if (isSelect) controls.push_back(GenControl::buttonSelect({.isIcon = isIcon}));
    if (Can::docModify(doc)) controls.push_back(GenControl::buttonEdit({.isIcon = isIcon}));
    if (Can::docDelete(doc)) controls.push_back(GenControl::buttonDelete({.isIcon = isIcon}));
    // The paths are read again at the press: the file may have gone meanwhile.
    if (!existingPdf(doc).empty()) {
        GenControlPtr pdf = GenControl::iconFunction(
            GenIcon{"picture_as_pdf", kPreviewRed},
            [d = doc](GenControls, PageRef context) {
                const std::string path = existingPdf(d);
                if (path.empty()) return previewReady("");
                return previewOpenStored(path, "PDF of " + DocExtension::ref(d), std::move(context));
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
                if (path.empty()) return previewReady("");
                return previewOpenStored(path, "UBL of " + DocExtension::ref(d), std::move(context));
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
            const DbfImport& import = previewDbfImport();
            if (!import) return previewReady(TS::l(kDbfImportNotAvailable));
            std::string error;
            try {
                error = import(journalId, number);
            } catch (const std::exception& e) {
                error = e.what();
            }
            return previewReady(error.empty() ? std::string("{CMD:REFRESH}") : error);
        },
        {.fieldName = "btnDbfImport", .icon = GenIcon{"download", kPreviewBlue}}));
}

}  // namespace neska

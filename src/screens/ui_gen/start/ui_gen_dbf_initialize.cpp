/*
 * Asks for the folder of the DBF package and imports the package's data. genFormGetControls builds
 * a path field with two buttons: one lets the user pick a folder through selectFolder, the other
 * runs confirm. confirm checks the path, saves it in the ini file, imports on a background worker
 * and then replaces the open pages with the document import form. Both handlers report through the
 * text they return, and confirm also keeps a refused or unsaved path in lastError.
 */
#include "screens/ui_gen/start/ui_gen_dbf_initialize.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>

#include "base/services/init_file.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "screens/simple_form_generator/app_navigator.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"

namespace neska {

namespace {

constexpr ArgbColor kBlue = 0xFF1967D2;

// Where the package installs itself: drive C of Windows, which Wine keeps in its prefix.
std::string platformDefaultFolder() {
#ifdef _WIN32
    return "c:\\didazedu\\logistics";
#else
    // An empty variable counts as unset. With WINEPREFIX unset and HOME=/home/user, the prefix
    // becomes /home/user/.wine; with neither set there is no default folder.
    std::filesystem::path prefix;
    if (const char* wine = std::getenv("WINEPREFIX"); wine && *wine) {
        prefix = wine;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        prefix = std::filesystem::path(home) / ".wine";
    } else {
        return "";
    }
    return (prefix / "drive_c" / "didazedu" / "logistics").string();
#endif
}

// The journals and code tables, then the settings; the first failure's message.
std::string runImports(const UiGenDbfInitialize::Importer& import) {
    // The settings queries are not even requested when the first import fails. An empty result
    // means that both imports succeeded, which is what confirm tests for.
    Result<DbfRecords> tables = import(DbfTools::getInitQueries());
    if (!tables.ok()) return tables.error();
    Result<std::vector<DbfQuery>> settings = DbfTools::getSettingsQueries();
    if (!settings.ok()) return settings.error();
    Result<DbfRecords> codes = import(std::move(settings).value());
    if (!codes.ok()) return codes.error();
    return "";
}

RouteSettings importDocRoute() {
    return newRecordFormRoute(GenListForms::dbfImportDoc, TS::l("979^Import new documents from Zuzuridur"));
}

}  // namespace

UiGenDbfInitialize::FolderPicker UiGenDbfInitialize::folderPicker;
UiGenDbfInitialize::Importer UiGenDbfInitialize::importer;
// Worked out once at program start, so later changes to the environment have no effect on it.
std::string UiGenDbfInitialize::defaultFolder = platformDefaultFolder();

UiGenDbfInitialize::UiGenDbfInitialize() : GenListForm("DbfInitialize") {
    // The standard save and delete are off because the form's own OK button does the work, in
    // confirm.
    listPreview = false;
    formDelete = false;
    formSave = false;
}

Task<std::string> UiGenDbfInitialize::genFormGetTitle(GenRequest) {
    co_return TS::l("2430^Initialize Neska for Zuzuridur DBF");
}

Task<GenControls> UiGenDbfInitialize::genFormGetControls(GenRequest) {
    lastError.clear();
    InitFile& ini = SessionService::initFile();
    // Offered only: the ini file is written by OK.
    if (ini.dbfPath.empty() && DbfTools::isDbfIniPath(defaultFolder).empty()) ini.dbfPath = defaultFolder;

    GenControls controls;
    controls.push_back(GenControl::textField(kPathField, TS::l("2897^Path to Zuzuridur"),
                                             {.initialValue = ini.dbfPath, .isNotEmpty = true}));
    Field::beginRow(controls);
    controls.push_back(GenControl::buttonFunction(
        TS::l("1^Select"),
        [](GenControls c, PageRef context) { return selectFolder(std::move(c), std::move(context)); },
        {.icon = GenIcon{"folder", kBlue}, .isSmall = true}));
    // The button holds a strong pointer to the form, so the form is still there when confirm
    // writes lastError. lock() gives null when no shared_ptr owns the form.
    auto ok = GenControl::buttonFunction(
        TS::l("377^OK"),
        [self = std::static_pointer_cast<UiGenDbfInitialize>(weak_from_this().lock())](GenControls c, PageRef context) {
            return confirm(self, std::move(c), std::move(context));
        },
        {.icon = GenIcon{"check", kBlue}, .isSmall = true});
    ok->buttonStyle = ButtonStyles::mainStyle();
    controls.push_back(std::move(ok));
    Field::finishRow(controls);
    co_return controls;
}

Task<std::string> UiGenDbfInitialize::selectFolder(GenControls controls, PageRef context) {
    // A copy: the picker may be replaced while the user chooses.
    const FolderPicker picker = folderPicker;
    if (!picker) co_return std::string("No folder picker is installed.");
    const std::optional<std::string> chosen = co_await picker(context);
    // The page may have been closed while the picker was open, and then the field is left alone. A
    // cancelled choice leaves the old path in place.
    if (!context.mounted()) co_return std::string();
    if (chosen) {
        if (const GenControlPtr field = UiTools::getControl(controls, kPathField))
            field->value = StringTools::trim(*chosen);
    }
    co_return std::string("{CMD:UPDATE_CONTROLS}");
}

// Takes self by value, so the coroutine itself keeps the form alive during the import, even if the
// button is destroyed meanwhile.
Task<std::string> UiGenDbfInitialize::confirm(std::shared_ptr<UiGenDbfInitialize> self, GenControls controls,
                                              PageRef context) {
    // A missing field or a value that is not text becomes an empty path, which goes through the
    // same check as a typed one.
    const GenValue value = UiTools::getControlValue(controls, kPathField);
    const std::string path = value.is<std::string>() ? StringTools::trim(value.get<std::string>()) : std::string();
    const std::string refused = DbfTools::isDbfServerPath(path, DbfTools::getDbName());
    // A screen made outside a shared pointer has no self to keep its last error in.
    if (self) self->lastError = refused;
    if (!refused.empty()) co_return refused;

    // Kept even when an import fails below: the folder itself passed. Nothing is imported for a
    // path that the folder would not remember.
    InitFile& ini = SessionService::initFile();
    // Put back when saving fails, so the path in memory does not differ from the one on disk.
    const std::string before = ini.dbfPath;
    ini.dbfPath = path;
    if (const std::string unsaved = ini.save(); !unsaved.empty()) {
        ini.dbfPath = before;
        const std::string message = "The path to Zuzuridur was not kept, so nothing was imported: " + unsaved;
        if (self) self->lastError = message;
        co_return message;
    }

    // Copied before the worker starts, so replacing the static importer does not affect an import
    // under way. Without one installed, DbfTools does the import.
    Importer import = importer;
    if (!import) import = [](std::vector<DbfQuery> queries) { return DbfTools::importDbf(queries); };
    std::string failed;
    // A thrown error becomes a message like the ones runImports returns, so both leave by the same
    // path below.
    try {
        failed = co_await context.background<std::string>([import] { return runImports(import); });
    } catch (const std::exception& e) {
        failed = e.what();
    }
    if (!context.mounted()) co_return std::string("Context not mounted");
    if (!failed.empty()) co_return failed;

    context.toast(TS::l("2430^Initialize Neska for Zuzuridur DBF"));
    // The imports are done by now, so a form that cannot be shown is only logged and not returned
    // as a failure.
    if (!AppNavigator::replaceAll(importDocRoute()))
        LogService::warning("DbfInitialize: the document import form could not be shown");
    co_return std::string();
}

}  // namespace neska

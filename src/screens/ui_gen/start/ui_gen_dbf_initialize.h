#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"
#include "store/dao_client/bridge/dbf_tools.h"

namespace neska {

// Binds an open DBF-bridged folder to the installation of the DBF package whose files it mirrors:
// the user names the package's folder, the folder is checked and remembered in the folder's ini
// file, the journals, code tables and settings are imported, and the document import form then
// becomes the only page. Opened by its table name only (plug-in menus may name it).
class UiGenDbfInitialize : public GenListForm {
public:
    // Asks the user for a folder over the page: its path, none when cancelled. The window installs
    // the platform's picker, tests their own. Window thread only.
    using FolderPicker = std::function<Task<std::optional<std::string>>(PageRef context)>;
    static FolderPicker folderPicker;
    // One import of DBF queries; none: DbfTools::importDbf. Called on a worker thread.
    using Importer = std::function<Result<DbfRecords>(std::vector<DbfQuery> queries)>;
    static Importer importer;
    // The package's own installation folder, offered when the ini file names none and it holds a
    // package.
    static std::string defaultFolder;

    static constexpr const char* kPathField = "dbfServerPath";

    UiGenDbfInitialize();

    Task<std::string> genFormGetTitle(GenRequest r) override;
    // The path field (the ini file's path, else the default folder when it holds a package), then
    // "Select" and "OK" in a row.
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // The chosen folder, trimmed, becomes the path; a cancelled choice changes nothing.
    static Task<std::string> selectFolder(GenControls controls, PageRef context);
    // Checks the path (the answer, also lastError, when it fails: nothing written), writes it to
    // the ini file, imports the journals and code tables and then the settings (the first failing
    // import's message answers), shows a toast and makes the document import form the only page.
    static Task<std::string> confirm(std::shared_ptr<UiGenDbfInitialize> self, GenControls controls,
                                     PageRef context);
};

}  // namespace neska

#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "simple_form_generator/gen_control.h"

namespace neska {

struct Doc;

// The buttons at the top of a document's preview: select, edit, delete and the PDF and UBL files
// of the document outside a DBF-bridged folder; in such a folder the re-import of the document
// from its DBF files.
class UiGenDocPreview {
public:
    // Opens a file with the program the platform associates with it; false when it could not.
    using FileOpener = std::function<bool(const std::string& path)>;
    // Imports the document of that journal and number again from the DBF files: "" or the error.
    using DbfImport = std::function<std::string(const std::string& journalId, std::int64_t number)>;

    // None: the platform's opener (the desktop's handler of the file's type).
    static void setFileOpener(FileOpener opener);
    // Registered by the DBF bridge; until then the button answers kDbfImportNotAvailable.
    static void setDbfImport(DbfImport import);

    static void addButtonSelectEditDelete(GenControls& controls, const Doc& doc, bool isSelect, bool isIcon);
    static void addDbfImportButton(GenControls& controls, const Doc& doc);

    // The file of the document when it is there: a plain name inside its folder; "" otherwise.
    static std::string existingPdf(const Doc& doc);
    static std::string existingXml(const Doc& doc);

    static constexpr const char* kDbfImportLabel = "Re-import from Zuzuridur";
    static constexpr const char* kDbfImportNotAvailable = "The re-import from the DBF files is not available yet.";
    static constexpr const char* kOpeningXml = "Opening XML ...";
};

}  // namespace neska

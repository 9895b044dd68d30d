#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

struct Doc;
class NeskaSheet;

// Why the document selection list shows a document; none in the document screen.
enum class DocSelectAction { deliver, invoice, peppol, peppolCheck, peppolRejected };

// The panel beside a document list: the document's header data, its Peppol status, its rows,
// totals and payments, its attachments, and the buttons that act on it. It keeps no state: every
// call reads the document again. Its buttons answer command texts for the page.
class UiGenDocPreview {
public:
    // Opens a file with the program the platform associates with it; false when it could not.
    using FileOpener = std::function<bool(const std::string& path)>;
    // Imports the document of that journal and number again from the DBF files: "" or the error.
    using DbfImport = std::function<std::string(const std::string& journalId, std::int64_t number)>;
    // Sends the document over Peppol: "" or the reason. Runs on a background worker.
    using PeppolSend = std::function<std::string(Doc& doc)>;
    // Asks the user whether to open a file of a type that could run as a program; true: open.
    using OpenConfirm = std::function<Task<bool>(PageRef context, std::string fileName)>;

    // None: the platform's opener (the desktop's handler of the file's type).
    static void setFileOpener(FileOpener opener);
    // Registered by the DBF bridge; until then the button answers kDbfImportNotAvailable.
    static void setDbfImport(DbfImport import);
    // None: the Peppol sending of the folder's access point.
    static void setPeppolSend(PeppolSend send);
    // None: a pop-up with the buttons kOpenAnyway and kCancel.
    static void setOpenConfirm(OpenConfirm confirm);

    // The whole panel of the document of local id objectId. Empty for an id below 0; one text
    // with the error for an unknown one.
    static GenControls genPreviewGetControls(bool isSelect, std::int64_t objectId,
                                             std::optional<DocSelectAction> selectAction = std::nullopt);

    // The totals grid followed by the payments block (shared with the point-of-sale ticket).
    static void addTotals(GenControls& controls, const Doc& doc);
    // The payments block: for a closing ("CL") always, for a commercial document when it has
    // payments and an amount paid; nothing for another cash operation.
    static void addPayments(GenControls& controls, const Doc& doc);

    static void addButtonSelectEditDelete(GenControls& controls, const Doc& doc, bool isSelect, bool isIcon);
    static void addDbfImportButton(GenControls& controls, const Doc& doc);

    // The file of the document when it is there: a plain name inside its folder; "" otherwise.
    static std::string existingPdf(const Doc& doc);
    static std::string existingXml(const Doc& doc);

    // The lines the rows grid shows before it scrolls, for a first view that high: at least 3.
    static int computeMaxLines(double screenHeight, double rowHeight);
    // The attachment's file inside the attachment folder when path is a plain file name and the
    // file is there; "" otherwise.
    static std::string attachmentFile(const std::string& attachDir, const std::string& path);
    // Whether a file of that name could run as a program when opened.
    static bool isExecutableName(const std::string& fileName);

    // Output actions
    // Each answers "" on success, else the message the calling page shows as the error.
    // The document's PDF made anew and opened; where nothing opens it, the page says where it
    // was written (showWrittenFile).
    static Task<std::string> createPdf(Doc doc, PageRef context = {});
    // A file written that no program opened: a pop-up names its path and offers to copy it.
    // Without a page to show it on, the text is the answer, for the caller to show.
    static Task<std::string> showWrittenFile(PageRef context, std::string path);
    // The same, with a message of the caller's that names what failed and the path.
    static Task<std::string> showWrittenFile(PageRef context, std::string path, std::string message);
    static constexpr const char* kWrittenFile = "3281^No program opened the file. It was written to:\n{0}";
    static constexpr const char* kCopyPath = "3282^Copy the path";
    static constexpr const char* kPathCopied = "3283^The path is copied";
    // The PDF made anew and sent to the document's customer by the e-mail settings' route (or
    // shown in the e-mail form first when the settings ask so); success is a 2 s toast.
    static Task<std::string> sendInvoiceByEmail(Doc doc, PageRef context);
    // A sheet of barcode labels for the document's items, with the stored layout and page.
    static Task<std::string> createLabels(Doc doc);
    static Task<std::string> createLabelsLayoutSettings(Doc doc, std::string labelTemplate,
                                                        struct PdfParameters parameters);
    // Opens a regular file with the registered FileOpener, else the platform's; false when not.
    static bool openFile(const std::string& path);
    static constexpr const char* kNoPdfMade = "The PDF of the document was not made: nothing was sent.";
    // End of output actions

    static constexpr const char* kDbfImportLabel = "Re-import from Zuzuridur";
    static constexpr const char* kDbfImportNotAvailable = "The re-import from the DBF files is not available yet.";
    static constexpr const char* kOpeningXml = "Opening XML ...";
    static constexpr const char* kOpenExecutable = "This file could run as a program: open {0} anyway?";
    static constexpr const char* kOpenAnyway = "Open";
    static constexpr const char* kCancel = "Cancel";

private:
    struct Context;
    static void addHeader(GenControls& controls, const Doc& doc);
    static void addPeppolButtons(GenControls& controls, const Doc& doc);
    static void addPeppolButtonsSend(GenControls& controls, const Doc& doc);
    static void addPeppolButtonsReceive(GenControls& controls, const Doc& doc);
    static void addRows(GenControls& controls, const Doc& doc);
    static void addButtonOutput(GenControls& controls, const Doc& doc, bool wide,
                                std::optional<DocSelectAction> selectAction);
    static void addButtonFlow(GenControls& controls, const Doc& doc, bool wide, std::optional<DocSelectAction> selectAction,
                              const std::string& transformText, bool hasLinked);
    static void addAttachments(GenControls& controls, const Doc& doc);
};

}  // namespace neska

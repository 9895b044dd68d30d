#pragma once

#include <string>

namespace neska {

struct Doc;

// Names a document goes by outside its record: its reference, the key of its attachments and
// the files of its PDF and UBL forms in the current company folder.
class DocExtension {
public:
    // "VF-123"; "VF-(42)" (the local id) while the document has no number.
    static std::string ref(const Doc& doc);
    // The journal padded to 8 and the number right-aligned in 8 ("VF      " "     123"); ref while unnumbered.
    static std::string keyAttachment(const Doc& doc);

    // The file names are empty when no company folder can be reached, or when the document's
    // values would not make one plain file name (a separator or ".." in a journal id or uuid
    // from outside must not lead the path out of the folder).
    static std::string pdfFileName(const Doc& doc);
    static bool pdfExists(const Doc& doc);
    // A supplier-side document ("S..." journal type) keeps the UBL file it was received as.
    static std::string xmlFileName(const Doc& doc);
    static bool xmlExists(const Doc& doc);
};

}  // namespace neska

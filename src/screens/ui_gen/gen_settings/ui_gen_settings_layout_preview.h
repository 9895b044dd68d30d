#pragma once

#include <string>

#include "base/tools/result.h"
#include "model/om_api/doc.h"

namespace neska {

// The PDF a layout template prints, filled with a sample document: what the read-only face of the
// layout designer shows. Blocking: run it as a background job.
class LayoutPreviewPdf {
public:
    // "" once the PDF is written to path, else why not.
    [[nodiscard]] static std::string write(const std::string& layoutText, const std::string& path);
    // A file of its own in the temporary folder for each call.
    static std::string newPath();
    // The folder's latest document, else an empty one of its first journal (none without journals).
    static Result<Doc> sampleDoc();
};

}  // namespace neska

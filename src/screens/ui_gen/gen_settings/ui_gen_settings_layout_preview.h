#pragma once

#include <string>

namespace neska {

// The PDF a layout template prints, filled with a sample document: what the read-only face of the
// layout designer shows. Blocking: run it as a background job.
class LayoutPreviewPdf {
public:
    // "" once the PDF is written to path, else why not.
    [[nodiscard]] static std::string write(const std::string& layoutText, const std::string& path);
    // A file of its own in the temporary folder for each call.
    static std::string newPath();
};

}  // namespace neska

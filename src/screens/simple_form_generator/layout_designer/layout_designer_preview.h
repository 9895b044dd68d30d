#pragma once

#include <string>

#include "model/om_api/doc.h"

namespace neska {

// The unsaved document the designer's preview fills the layout with: customer invoice 0 of
// "FAC" for "Preview Customer", dated now.
Doc designerPreviewDoc();

// What the designer's preview came to. A failure to write the PDF is an error; anything that
// broke before (the filling, an exception) is unexpected.
struct DesignerPreviewOutcome {
    std::string error;
    bool unexpected = false;
};

// The style variables put in, the placeholders filled from designerPreviewDoc(), then the PDF
// written to path.
DesignerPreviewOutcome writeDesignerPreviewPdf(const std::string& templateText, const std::string& path);

}  // namespace neska

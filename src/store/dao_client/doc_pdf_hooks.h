#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/doc.h"

namespace neska {

// The built-in invoice layouts and the document output. Both live above this folder, so they
// are reached through these functions, set once at start-up before any worker starts; until
// then the operations that need them answer kNotInstalled.
struct DocPdfHooks {
    static constexpr const char* kNotInstalled = "The document output is not available.";

    // The text of the built-in layout of that name, "" when there is none; no name: the first one.
    static inline std::function<std::string(const std::string& name)> templateText;
    // The name of the first built-in layout.
    static inline std::function<std::string()> firstTemplateName;
    // The text of the built-in layout that lists the name among its legacy names, else "".
    static inline std::function<std::string(const std::string& legacyName)> templateByLegacyName;
    // The built-in layout names, in display order.
    static inline std::function<std::vector<std::string>()> templateNames;
    // The layout text filled with the document; the error of a layout that cannot be filled.
    static inline std::function<Result<std::string>(const Doc& doc, const std::string& layoutText)> fillLayout;
    // Renders a filled layout into the file; "" or the message.
    static inline std::function<std::string(const std::string& filledText, const std::string& path)> renderPdf;
};

}  // namespace neska

/*
 * Runs a layout text through style variables, placeholders and PDF creation for an invented
 * invoice. Each stage hands its text to the next, and a failure in one ends the run with that
 * stage's message instead of a thrown std::exception.
 */
#include "screens/simple_form_generator/layout_designer/layout_designer_preview.h"

#include <exception>
#include <memory>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "logic/invoice/pdf/create_pdf_invoice.h"
#include "logic/layout/invoice_text.h"
#include "model/dictionary/expression_solver.h"

namespace neska {

Doc designerPreviewDoc() {
    Doc doc;
    doc.docId = "PREVIEW";
    doc.journalId = "FAC";
    doc.journalType = "CI";
    doc.number = 0;
    doc.thirdPartyName = "Preview Customer";
    doc.thirdPartyCode = "CUST";
    doc.amountToPay = 0;
    doc.date = DateTime::now();
    return doc;
}

DesignerPreviewOutcome writeDesignerPreviewPdf(const std::string& templateText, const std::string& path) {
    DesignerPreviewOutcome out;
    try {
        const Doc doc = designerPreviewDoc();
        std::string text = InvoiceText::replaceDefinedVars(templateText);
        // An empty result of the replacement falls back to the raw template, so the filler still
        // gets the caller's text.
        if (text.empty()) text = templateText;
        InvoiceText filler{ExpressionSolver(true)};
        // The document has no rows to lead the solver to it, so it is handed over directly.
        const std::string set = filler.solver.updateObj("D", std::make_shared<Doc>(doc));
        if (!set.empty()) {
            out = {set, true};
            return out;
        }
        Result<std::string> filled = filler.replaceDocString(doc, text);
        if (!filled.ok()) {
            out = {filled.error(), true};
            return out;
        }
        // unexpected stays false on this way out, which is how a caller tells a failed write from
        // a failed filling.
        out.error = createPdfFromTemplate(filled.value(), path);
    } catch (const std::exception& e) {
        out = {e.what(), true};
    }
    return out;
}

}  // namespace neska

#pragma once

#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/dictionary/expression_solver.h"
#include "model/om_api/barcode.h"

namespace neska {

// Fills a label layout once per barcode record: expressions over the barcode (alias B) and its
// item (alias I), each value kept in braces with its marker so that PdfLabels reads it as one
// piece. A ReportLabel and its solver serve one run.
class ReportLabel {
public:
    ReportLabel() = default;
    explicit ReportLabel(ExpressionSolver solver) : solver(std::move(solver)) {}

    // One filled label per record whose item exists, in the records' order; the error of a read
    // that could not run.
    Result<std::vector<std::string>> getLabels(const std::vector<Barcode>& barcodes, const std::string& layout);

    // Every "{{...}}" of the text resolved; an unclosed "{{" drops the rest.
    std::string replaceExpression(const std::string& text);
    // "expression^marker" evaluated: "{{value^marker}}", or "{{value}}" without a marker.
    // "#index_SIZE" stands for the size of the barcode under B.
    std::string resolveExpression(const std::string& expression);

    ExpressionSolver solver{false};
};

}  // namespace neska

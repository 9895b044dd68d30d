#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/dictionary/expression_solver.h"
#include "model/om_api/doc.h"

namespace neska {

// Fills a layout text (its "define" lines, then a JSON list of elements) with one document: the
// macros are pasted in, "@{{...}}" arithmetic is computed, every "{{...}}" expression is replaced
// by the solver's value and the data rows of the top-level data grids are repeated per document
// row; a grid row marked "vatLine": true is repeated per VAT line of the document, "#vat" in its
// expressions standing for the line's index. Also fills plain texts (e-mail subjects and bodies).
// Blocking; one object per filling.
class InvoiceText {
public:
    // A fresh solver made with initializeFromRow for each filling: fillings share nothing.
    explicit InvoiceText(ExpressionSolver solver) : solver(std::move(solver)) {}

    ExpressionSolver solver;

    // The filled layout as compact JSON, or the reason why the layout cannot be filled.
    Result<std::string> replace(const Doc& doc, const std::string& layoutText);
    // The text with its expressions filled for the document (a line break added to a text that
    // does not start with "[" or "{").
    Result<std::string> replaceDocString(const Doc& doc, const std::string& text);

    // The JSON part of the layout text with the defined macros pasted in; LayoutTooLarge when
    // they paste more than kMaxLayoutExpansion.
    static std::string replaceDefinedVars(const std::string& layoutText);
    // "" when every reader of the layout text can take it, else the refusal: the text, or what its
    // macros paste, nests deeper than kMaxLayoutDepth, or the macros paste too much. Whether it is
    // JSON at all is left to the reader that fills it.
    static std::string tooLargeToRead(const std::string& layoutText);
    // The arithmetic pass then the expression pass on a text; fails on arithmetic that does not
    // compute.
    Result<std::string> replaceExpression(const std::string& text, bool printIfEmpty = true);
    // The expressions inside one arithmetic text, pasted without escaping.
    std::string replaceVariablesInExpression(const std::string& text);
    // A value made safe inside a JSON string literal.
    static std::string escapeJsonString(const std::string& text);

    // The top-level elements without the expanding data grids, in their order.
    static Result<std::vector<nlohmann::ordered_json>> forData(const nlohmann::ordered_json& elements);
    // The expanding data grids with their index in the list, by ascending index.
    struct DataGrid {
        size_t position = 0;
        const nlohmann::ordered_json* datagrid = nullptr;
    };
    static Result<std::vector<DataGrid>> dataGrids(const nlohmann::ordered_json& elements);
    // One element filled as a whole (encoded, passed through replaceExpression, decoded).
    Result<nlohmann::ordered_json> replaceData(const nlohmann::ordered_json& element, bool printIfEmpty = true);
    // The same on the element's text (its compact JSON).
    Result<nlohmann::ordered_json> replaceDataText(const std::string& element, bool printIfEmpty = true);

private:
    // Moves the solver to the document's first row, when it has one; the rows, or the error.
    Result<std::vector<DocRow>> primeSolver(const Doc& doc);
    // The grid with its rows filled, as compact JSON (the text its dump would give).
    Result<std::string> expandGrid(const nlohmann::ordered_json& grid, const std::vector<DocRow>& rows);
    struct RowPattern;
    // One grid row filled for the solver's current row, appended to out as compact JSON.
    std::string fillRow(const RowPattern& pattern, bool printIfEmpty, std::string& out);
};

}  // namespace neska

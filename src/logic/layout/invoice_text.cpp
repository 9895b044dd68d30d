#include "logic/layout/invoice_text.h"

#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "logic/invoice/pdf/layout_depth.h"
#include "logic/layout/layout_template.h"
#include "logic/layout/layout_variables.h"
#include "model/dictionary/computed_fields.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_sqlite/sqlite_record_map.h"

namespace neska {

using json = nlohmann::ordered_json;

namespace {

// The blanks and word characters of the definition pattern define\s+(\w+)\s*=\s*(.*?)$.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// Reads the definitions as that pattern does (multi-line, anywhere in a line, searching on after
// each match): the blanks after "=" may run over line breaks, the value then runs to its line's end.
LayoutDefines readDefinitions(const std::string& text) {
    LayoutDefines defines;
    const size_t n = text.size();
    size_t at = 0;
    while ((at = text.find("define", at)) != std::string::npos) {
        size_t j = at + 6;
        const size_t blanks = j;
        while (j < n && isBlank(text[j])) ++j;
        const size_t nameStart = j;
        while (j < n && isWordChar(text[j])) ++j;
        const size_t nameEnd = j;
        while (j < n && isBlank(text[j])) ++j;
        if (nameStart == blanks || nameEnd == nameStart || j >= n || text[j] != '=') {
            ++at;
            continue;
        }
        ++j;
        while (j < n && isBlank(text[j])) ++j;
        const size_t valueStart = j;
        while (j < n && !isLineEnd(text[j])) ++j;
        defineLayoutVariable(defines, text.substr(nameStart, nameEnd - nameStart),
                             text.substr(valueStart, j - valueStart));
        at = j;
    }
    return defines;
}

// The value of an arithmetic text that must parse to its end; numbers are read with a point
// whatever the locale, and a value in a local format (a decimal comma) does not parse.
Result<double> computeArithmetic(const std::string& expression) {
    try {
        mu::Parser parser;
        parser.SetExpr(expression);
        const double value = parser.Eval();
        // A comma separates several results for the parser: "1,5" is no number here.
        if (parser.GetNumResults() != 1) return failure("more than one value (a comma is not a decimal mark here)");
        if (!std::isfinite(value)) return failure("the result is not a finite number");
        return value;
    } catch (const mu::Parser::exception_type& e) {
        return failure(e.GetMsg());
    }
}

bool isHeaderRow(const json& row) {
    const auto h = row.find("header");
    return h != row.end() && h->is_boolean() && h->get<bool>();
}

// A row repeated per document row: no header key (or null), and a "data" other than "plain".
bool isDataRow(const json& row) {
    const auto h = row.find("header");
    if (h != row.end() && !h->is_null()) return false;
    const auto d = row.find("data");
    return d != row.end() && !d->is_null() && !(d->is_string() && d->get<std::string>() == "plain");
}

// Whether the top-level element is a data grid that expands; the reason when it cannot be read.
Result<bool> isExpandingGrid(const json& element, size_t index) {
    if (!element.is_object())
        return failure("The element " + std::to_string(index + 1) + " of the layout is not a JSON object");
    const auto type = element.find("type");
    if (type == element.end() || !type->is_string() || type->get<std::string>() != "datagrid") return false;
    const auto rows = element.find("rows");
    if (rows == element.end() || !rows->is_array())
        return failure("The data grid at element " + std::to_string(index + 1) + " of the layout has no \"rows\" list");
    bool expands = false;
    for (const json& row : *rows) {
        if (!row.is_object())
            return failure("A row of the data grid at element " + std::to_string(index + 1) +
                           " is not a JSON object: " + row.dump());
        if (isDataRow(row)) expands = true;
    }
    return expands;
}

// The document's VAT lines: up to the last one that has a code, a rate or an amount (the lists
// are sized to the folder's count, so that unused entries follow the used ones).
size_t usedVatLines(const Doc& doc) {
    size_t used = 0;
    for (size_t i = 0; i < doc.totalVatCodes.size(); ++i)
        if (!doc.totalVatCodes[i].empty()) used = i + 1;
    for (const std::vector<double>* list : {&doc.totalVatPcs, &doc.totalBaseAmounts, &doc.totalVatAmounts})
        for (size_t i = 0; i < list->size(); ++i)
            if ((*list)[i] != 0.0) used = std::max(used, i + 1);
    return used;
}

// A grid row marked "vatLine": true stands for each VAT line of the document: it is repeated once
// per line, "#vat" in its expressions taking the line's index, and the grid's row heights (and
// its height, where it has one) follow. A document without VAT lines drops the row.
void repeatVatLines(json& elements, size_t lines) {
    for (json& element : elements) {
        if (!element.is_object() || element.value("type", json()) != "datagrid") continue;
        auto rows = element.find("rows");
        if (rows == element.end() || !rows->is_array()) continue;
        for (size_t position = rows->size(); position-- > 0;) {
            const json& row = (*rows)[position];
            if (!row.is_object() || row.value("vatLine", json()) != true) continue;
            json model = row;
            model.erase("vatLine");
            const std::string text = model.dump();
            json copies = json::array();
            for (size_t i = 0; i < lines; ++i) {
                std::string copy = StringTools::replaceAll(text, "#vat}}", "#" + std::to_string(i) + "}}");
                copy = StringTools::replaceAll(copy, "#vat#", "#" + std::to_string(i) + "#");
                copies.push_back(json::parse(copy));
            }
            rows->erase(rows->begin() + static_cast<std::ptrdiff_t>(position));
            for (size_t i = copies.size(); i-- > 0;)
                rows->insert(rows->begin() + static_cast<std::ptrdiff_t>(position), std::move(copies[i]));
            auto heights = element.find("rowHeights");
            if (heights == element.end() || !heights->is_array() || position >= heights->size()) continue;
            const json h = (*heights)[position];
            heights->erase(heights->begin() + static_cast<std::ptrdiff_t>(position));
            for (size_t i = 0; i < lines; ++i) heights->insert(heights->begin() + static_cast<std::ptrdiff_t>(position), h);
            auto height = element.find("height");
            if (height != element.end() && height->is_number() && h.is_number())
                *height = height->get<double>() + (static_cast<double>(lines) - 1.0) * h.get<double>();
        }
    }
}

}  // namespace

Result<std::vector<DocRow>> InvoiceText::primeSolver(const Doc& doc) {
    Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDoc(doc);
    if (!rows.ok()) return failure(rows.error());
    if (!rows.value().empty()) {
        const std::string error = solver.updateObjsFromRow(rows.value().front(), {});
        if (!error.empty()) return failure(error);
    }
    return rows;
}

Result<std::string> InvoiceText::replace(const Doc& doc, const std::string& layoutText) {
    // One filling reads the folder's list counts once, not once for every record it loads, and
    // each layout setting and unit once, not once for every row that prints them.
    RecordReadBatch batch;
    ComputedFieldBatch fields;
    Result<std::vector<DocRow>> rows = primeSolver(doc);
    if (!rows.ok()) return failure(rows.error());
    try {
        const std::string defined = replaceDefinedVars(layoutText);
        // Refused before anything is built: every step below walks the elements recursively.
        if (layoutTextTooDeep(defined)) return failure(layoutTooDeepText());
        json elements;
        try {
            elements = json::parse(defined);
        } catch (const json::parse_error& e) {
            return failure(std::string("The layout is not valid JSON: ") + e.what());
        }
        if (!elements.is_array()) return failure("The layout is not a JSON list of elements");
        repeatVatLines(elements, usedVatLines(doc));

        Result<std::vector<json>> plain = forData(elements);
        if (!plain.ok()) return failure(plain.error());
        Result<std::vector<DataGrid>> grids = dataGrids(elements);
        if (!grids.ok()) return failure(grids.error());

        Result<json> filled = replaceData(json(std::move(plain).value()));
        if (!filled.ok()) return failure(filled.error());
        if (!filled.value().is_array()) return failure("The filled layout is not a JSON list of elements");

        // Expanded in their order, so that a later grid's header sees the solver where the one
        // before left it; then put back where they stood. The list is joined as text, as its dump
        // would write it: a grid of many rows is not parsed back and written again.
        std::vector<std::pair<size_t, std::string>> expanded;
        for (const DataGrid& g : grids.value()) {
            Result<std::string> grid = expandGrid(*g.datagrid, rows.value());
            if (!grid.ok()) return failure(grid.error());
            expanded.emplace_back(g.position, std::move(grid).value());
        }
        std::vector<std::string> list;
        list.reserve(filled.value().size() + expanded.size());
        for (const json& element : filled.value()) list.push_back(element.dump());
        for (auto& [position, grid] : expanded)
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(position, list.size())), std::move(grid));
        size_t size = 2;
        for (const std::string& element : list) size += element.size() + 1;
        std::string out;
        out.reserve(size);
        out += '[';
        for (size_t i = 0; i < list.size(); ++i) {
            if (i > 0) out += ',';
            out += list[i];
        }
        out += ']';
        return out;
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

Result<std::string> InvoiceText::replaceDocString(const Doc& doc, const std::string& text) {
    Result<std::vector<DocRow>> rows = primeSolver(doc);
    if (!rows.ok()) return failure(rows.error());
    return replaceExpression(text, true);
}

std::string InvoiceText::replaceDefinedVars(const std::string& layoutText) {
    const LayoutDefines defines = readDefinitions(layoutText);
    const size_t p = layoutText.find('[');
    std::string text = p != std::string::npos && p > 0 ? resolveLayoutVariables(layoutText.substr(p), defines)
                                                       : layoutText;
    text = StringTools::trim(text);
    if (!text.starts_with('[')) {
        const size_t q = text.find('[');
        if (q != std::string::npos) text.erase(0, q);
    }
    return text;
}

std::string InvoiceText::tooLargeToRead(const std::string& layoutText) {
    if (layoutTextTooDeep(layoutText)) return layoutTooDeepText();
    try {
        if (layoutTextTooDeep(replaceDefinedVars(layoutText))) return layoutTooDeepText();
    } catch (const LayoutTooLarge& e) {
        return e.what();
    }
    return "";
}

Result<std::string> InvoiceText::replaceExpression(const std::string& text, bool printIfEmpty) {
    std::string s = text;

    for (size_t a = s.find("@{{"); a != std::string::npos; a = s.find("@{{")) {
        size_t close = std::string::npos;
        int depth = 0;
        for (size_t i = a + 3; i + 1 < s.size();) {
            if (s.compare(i, 2, "{{") == 0) {
                ++depth;
                i += 2;
            } else if (s.compare(i, 2, "}}") == 0) {
                if (depth == 0) {
                    close = i;
                    break;
                }
                --depth;
                i += 2;
            } else {
                ++i;
            }
        }
        if (close == std::string::npos) {
            LogService::debugPrint("Did not find closing }} for @{{");
            break;
        }
        const std::string expression =
            StringTools::trim(replaceVariablesInExpression(s.substr(a + 3, close - a - 3)));
        Result<double> value = computeArithmetic(expression);
        if (!value.ok()) return failure("The arithmetic \"" + expression + "\" cannot be computed: " + value.error());
        s.replace(a, close + 2 - a, NumericTools::formatFixed(value.value(), 2));
    }

    for (size_t from = 0;;) {
        const size_t open = s.find("{{", from);
        if (open == std::string::npos) break;
        const size_t close = s.find("}}", open);
        if (close == std::string::npos) break;
        // Escaped, and never read again: a value that holds "{{...}}" is printed as it is.
        const std::string value = escapeJsonString(solver.eval(s.substr(open + 2, close - open - 2)));
        s.replace(open, close + 2 - open, value);
        from = open + value.size();
    }

    const std::string trimmed = StringTools::trim(s);
    if (trimmed.empty() && !printIfEmpty) return std::string();
    if (trimmed.starts_with('[') || trimmed.starts_with('{')) return s;
    return s + "\n";
}

std::string InvoiceText::replaceVariablesInExpression(const std::string& text) {
    std::string s = text;
    for (size_t from = 0;;) {
        const size_t open = s.find("{{", from);
        if (open == std::string::npos) break;
        const size_t close = s.find("}}", open);
        if (close == std::string::npos) break;
        const std::string expression = s.substr(open + 2, close - open - 2);
        const std::string value = solver.eval(expression);
        s.replace(open, close + 2 - open, value);
        from = open + value.size();
        LogService::debugPrint("Replacing {{" + expression + "}} with " + value + " in expression");
        LogService::debugPrint("expression: " + s);
    }
    return s;
}

std::string InvoiceText::escapeJsonString(const std::string& text) {
    if (text.empty()) return text;
    static constexpr char kHex[] = "0123456789abcdef";
    auto unicodeEscape = [](std::string& out, unsigned code) {
        out += "\\u00";
        out += kHex[(code >> 4) & 0xF];
        out += kHex[code & 0xF];
    };
    std::string out;
    out.reserve(text.size() + 8);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            switch (c) {
                case '\\': out += "\\\\"; break;
                case '"': out += "\\\""; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                default:
                    // Any other control character would end the JSON text as ill-formed.
                    if (c < 0x20 || c == 0x7F) unicodeEscape(out, c);
                    else out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // A well-formed UTF-8 sequence goes through; every byte that starts none becomes U+FFFD,
        // so that a stored text with broken bytes still prints.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        }
        bool valid = length > 0 && i + length <= n;
        for (size_t k = 1; valid && k < length; ++k) {
            const unsigned char b = bytes[i + k];
            valid = k == 1 ? b >= low && b <= high : b >= 0x80 && b <= 0xBF;
        }
        if (!valid) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        // The C1 controls (U+0080 to U+009F) are escaped like the others.
        if (c == 0xC2 && bytes[i + 1] < 0xA0) unicodeEscape(out, bytes[i + 1]);
        else out.append(text, i, length);
        i += length;
    }
    return out;
}

Result<std::vector<json>> InvoiceText::forData(const json& elements) {
    std::vector<json> out;
    for (size_t i = 0; i < elements.size(); ++i) {
        Result<bool> expands = isExpandingGrid(elements[i], i);
        if (!expands.ok()) return failure(expands.error());
        if (!expands.value()) out.push_back(elements[i]);
    }
    return out;
}

Result<std::vector<InvoiceText::DataGrid>> InvoiceText::dataGrids(const json& elements) {
    std::vector<DataGrid> out;
    for (size_t i = 0; i < elements.size(); ++i) {
        Result<bool> expands = isExpandingGrid(elements[i], i);
        if (!expands.ok()) return failure(expands.error());
        if (expands.value()) out.push_back({i, &elements[i]});
    }
    return out;
}

Result<json> InvoiceText::replaceData(const json& element, bool printIfEmpty) {
    return replaceDataText(element.dump(), printIfEmpty);
}

Result<json> InvoiceText::replaceDataText(const std::string& element, bool printIfEmpty) {
    Result<std::string> filled = replaceExpression(element, printIfEmpty);
    if (!filled.ok()) return failure(filled.error());
    try {
        return json::parse(filled.value());
    } catch (const json::parse_error& e) {
        return failure(std::string("The filled layout is not valid JSON: ") + e.what() + "\n" + filled.value());
    }
}

// A grid row as compact JSON and where its expressions stand in it. Direct when the text has no
// arithmetic and each expression lies inside one string value: a value that needs no escaping
// then leaves the text as its dump would write it, and the filled row goes out without being
// parsed and written again.
struct InvoiceText::RowPattern {
    std::string text;
    std::vector<std::pair<size_t, size_t>> expressions;  // from "{{" to after "}}", as replaceExpression finds them
    bool direct = false;

    explicit RowPattern(std::string rowText) : text(std::move(rowText)) {
        for (size_t from = 0;;) {
            const size_t open = text.find("{{", from);
            if (open == std::string::npos) break;
            const size_t close = text.find("}}", open);
            if (close == std::string::npos) break;
            expressions.emplace_back(open, close + 2);
            from = close + 2;
        }
        direct = text.find("@{{") == std::string::npos;
        // The string values of the text: from the opening quote to the closing one.
        std::vector<std::pair<size_t, size_t>> values;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '"') continue;
            size_t j = i + 1;
            while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
            const bool key = j + 1 < text.size() && text[j + 1] == ':';
            if (!key && j < text.size()) values.emplace_back(i, j);
            i = j;
        }
        for (const auto& [open, end] : expressions) {
            const bool inside = std::any_of(values.begin(), values.end(),
                                            [&](const auto& v) { return open > v.first && end <= v.second; });
            if (!inside) direct = false;
        }
    }
};

std::string InvoiceText::fillRow(const RowPattern& pattern, bool printIfEmpty, std::string& out) {
    if (!pattern.direct) {
        Result<json> filled = replaceDataText(pattern.text, printIfEmpty);
        if (!filled.ok()) return filled.error();
        out += filled.value().dump();
        return "";
    }
    const std::string& text = pattern.text;
    std::string filled;
    filled.reserve(text.size() + 64);
    bool asWritten = true;
    size_t at = 0;
    for (const auto& [open, end] : pattern.expressions) {
        filled.append(text, at, open - at);
        const std::string value = solver.eval(text.substr(open + 2, end - open - 4));
        const std::string escaped = escapeJsonString(value);
        if (escaped != value) asWritten = false;
        filled += escaped;
        at = end;
    }
    filled.append(text, at, std::string::npos);
    if (asWritten) {
        out += filled;
        return "";
    }
    // An escaped value is written back as the dump writes it.
    try {
        out += json::parse(filled).dump();
    } catch (const json::parse_error& e) {
        return std::string("The filled layout is not valid JSON: ") + e.what() + "\n" + filled;
    }
    return "";
}

Result<std::string> InvoiceText::expandGrid(const json& grid, const std::vector<DocRow>& rows) {
    std::vector<const json*> kept;
    std::vector<std::pair<std::string, std::vector<const json*>>> groups;
    for (const json& row : grid.at("rows")) {
        const auto group = row.find("rowGroup");
        if (isHeaderRow(row) || group == row.end() || group->is_null()) {
            kept.push_back(&row);
            continue;
        }
        if (!group->is_string())
            return failure("The \"rowGroup\" of a data grid row must be a text, not " + group->dump());
        const std::string name = group->get<std::string>();
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == name; });
        if (it == groups.end()) {
            groups.emplace_back(name, std::vector<const json*>());
            it = std::prev(groups.end());
        }
        it->second.push_back(&row);
    }

    // Each row as text once, filled again for every document row.
    std::map<const json*, RowPattern> patterns;
    for (const json* row : kept) patterns.emplace(row, RowPattern(row->dump()));
    for (const auto& group : groups)
        for (const json* row : group.second) patterns.emplace(row, RowPattern(row->dump()));
    std::string out = "[";
    bool first = true;
    auto add = [&](const json& row, bool printIfEmpty) -> std::string {
        if (!first) out += ',';
        first = false;
        return fillRow(patterns.at(&row), printIfEmpty, out);
    };
    for (const json* row : kept) {
        if (isHeaderRow(*row)) {
            if (std::string e = add(*row, true); !e.empty()) return failure(e);
            continue;
        }
        for (const DocRow& docRow : rows) {
            if (std::string e = solver.updateObjsFromRow(docRow, {}); !e.empty()) return failure(e);
            if (std::string e = add(*row, false); !e.empty()) return failure(e);
        }
    }
    if (!groups.empty()) {
        for (const DocRow& docRow : rows) {
            if (std::string e = solver.updateObjsFromRow(docRow, {}); !e.empty()) return failure(e);
            for (const auto& group : groups)
                for (const json* row : group.second)
                    if (std::string e = add(*row, false); !e.empty()) return failure(e);
        }
    }
    out += ']';
    // The grid as its dump writes an object, its rows in their place.
    std::string text = "{";
    bool firstKey = true;
    for (auto it = grid.begin(); it != grid.end(); ++it) {
        if (!firstKey) text += ',';
        firstKey = false;
        text += json(it.key()).dump();
        text += ':';
        text += it.key() == "rows" ? out : it.value().dump();
    }
    text += '}';
    return text;
}

}  // namespace neska

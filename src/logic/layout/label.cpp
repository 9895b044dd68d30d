#include "logic/layout/label.h"

#include <memory>

#include "model/dictionary/tables/dic_barcode.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/om_api/item.h"
#include "store/dao_client/item_ldao.h"

namespace neska {

Result<std::vector<std::string>> ReportLabel::getLabels(const std::vector<Barcode>& barcodes,
                                                        const std::string& layout) {
    if (std::string e = solver.addTable("B", std::make_shared<DicBarcode>()); !e.empty()) return failure(e);
    if (std::string e = solver.addTable("I", std::make_shared<DicItem>()); !e.empty()) return failure(e);
    std::vector<std::string> labels;
    labels.reserve(barcodes.size());
    for (const Barcode& barcode : barcodes) {
        if (std::string e = solver.updateObj("B", std::make_shared<Barcode>(barcode)); !e.empty()) return failure(e);
        Result<std::optional<Item>> item = ItemLDAO::getByItemId(barcode.itemId);
        if (!item.ok()) return failure(item.error());
        // A barcode of an item that is gone gives no label.
        if (!item.value()) continue;
        if (std::string e = solver.updateObj("I", std::make_shared<Item>(*item.value())); !e.empty())
            return failure(e);
        labels.push_back(replaceExpression(layout));
    }
    return labels;
}

std::string ReportLabel::replaceExpression(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        if (text.compare(at, 2, "{{") != 0) {
            out += text[at++];
            continue;
        }
        const size_t end = text.find("}}", at + 2);
        if (end == std::string::npos) break;  // an expression left open drops the rest
        out += resolveExpression(text.substr(at + 2, end - at - 2));
        at = end + 2;
    }
    return out;
}

std::string ReportLabel::resolveExpression(const std::string& expression) {
    std::string expr = expression;
    std::string marker;
    if (const size_t caret = expression.find('^'); caret != std::string::npos) {
        expr = expression.substr(0, caret);
        const size_t next = expression.find('^', caret + 1);
        marker = expression.substr(caret + 1, next == std::string::npos ? std::string::npos : next - caret - 1);
    }
    static const std::string kSizeIndex = "#index_SIZE";
    if (expr.find(kSizeIndex) != std::string::npos) {
        const int64_t index = solver.getBarcode().indexOfSize;
        if (index < 1) {
            // Without a size the item's single price: "finalPrices#index_SIZE" becomes "finalPrice".
            if (const size_t at = expr.find("s" + kSizeIndex); at != std::string::npos)
                expr.erase(at, kSizeIndex.size() + 1);
        } else {
            expr.replace(expr.find(kSizeIndex), kSizeIndex.size(), "#" + std::to_string(index - 1));
        }
    }
    const std::string value = solver.eval(expr);
    return marker.empty() ? "{{" + value + "}}" : "{{" + value + "^" + marker + "}}";
}

}  // namespace neska

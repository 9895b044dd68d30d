#include "logic/layout/invoice_templates/classic_description_qty_price_amount.h"

#include <string>

#include "logic/layout/invoice_templates/layout_parts.h"

namespace neska {

TemplateClassicDescriptionQtyPriceAmount::TemplateClassicDescriptionQtyPriceAmount()
    : InvoiceTemplate("ticket", {"invoice modern 1"}, "3042^Classic with description, qty, price, amount") {}

namespace {

using namespace layout_parts;

std::string buildClassicDescriptionQtyPriceAmount() {
    Json title = text("{{L.journalName}}", textStyle(22, true, kBlack, "right", "center"), 255, 60);
    title["variable"] = "headerTitle";
    // The header block, then the address (a name of 60 characters takes three of its lines).
    constexpr int kBlock = kClassicHeaderBlockHeight;
    Json address = customerAddress(155, kBlock, textStyle(10, false, kBlack, "left", "top", 2));
    address["variable"] = "itemText";
    const Json elements = {
        {{"type", "row"},
         {"documentHeader", true},
         {"width", 510},
         {"height", 60},
         {"children",
          {{{"type", "column"}, {"width", 255}, {"height", 60}, {"children", {logo(200, 40, 200, 40)}}},
           {{"type", "column"}, {"width", 255}, {"height", 60}, {"children", {title}}}}}},
        {{"type", "row"},
         {"documentHeader", true},
         {"width", 510},
         {"height", kBlock},
         {"children",
          {{{"type", "column"}, {"width", 335}, {"height", kBlock}, {"children", {headerBlock(classicHeaderBlock())}}},
           emptySpace(20, kBlock),
           {{"type", "column"},
            {"width", 155},
            {"height", kBlock},
            {"verticalAlign", "top"},
            {"children", {address}}}}}},
        emptySpace(510, 18),
        // The headings fit in each of the three languages: "Hoovelheid" and "Eenheid prijs" are
        // the longest, and a heading that fills its cell would touch the next one.
        rowsGrid({240, 72, 88, 30, 80}, classicRowsGrid(kLightGrey),
                 {descriptionColumn(), quantityColumn(), unitPriceColumn(), discountColumn(), amountColumn()}),
        emptySpace(510, 22),
        classicVatAndTotals(),
        footerSpace(),
        footer(classicFooter({14, 12, 12, 12}, true)),
    };
    return layoutText(styleDefines({}), elements);
}

}  // namespace

// Helvetica 10 in black unless a style says otherwise.
std::string_view TemplateClassicDescriptionQtyPriceAmount::templateText() const {
    static const std::string text = buildClassicDescriptionQtyPriceAmount();
    return text;
}

}  // namespace neska

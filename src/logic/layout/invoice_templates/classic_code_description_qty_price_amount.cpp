#include "logic/layout/invoice_templates/classic_code_description_qty_price_amount.h"

#include <string>

#include "logic/layout/invoice_templates/layout_parts.h"

namespace neska {

TemplateClassicCodeDescriptionQtyPriceAmount::TemplateClassicCodeDescriptionQtyPriceAmount()
    : InvoiceTemplate("classic_code_description_qty_price_amount", {"invoice modern 2"},
                      "3045^Classic with code, description, qty, price, amount") {}

namespace {

using namespace layout_parts;

std::string buildClassicCodeDescriptionQtyPriceAmount() {
    Json title = text("{{L.journalName}}", textStyle(22, true, kBlack, "right", "center"), 255, 25);
    title["variable"] = "headerTitle";
    RowsGridStyle rows = classicRowsGrid(kWhite);
    rows.headPadding = {{"bottom", 4}};
    // Under the title, the address with a name of 60 characters on three lines, as a name in
    // capitals takes them (5 x 12 + 4 x 2).
    constexpr int kAddress = 68;
    constexpr int kTop = 25 + kAddress;
    constexpr int kBlock = kClassicHeaderBlockHeight;
    const Json elements = {
        {{"type", "row"},
         {"documentHeader", true},
         {"width", 510},
         {"height", kTop},
         {"children",
          {{{"type", "column"}, {"width", 255}, {"height", kTop}, {"children", {logo(200, 40, 200, 40)}}},
           {{"type", "column"},
            {"width", 255},
            {"height", kTop},
            {"children",
             {title, customerAddress(255, kAddress, textStyle(10, true, kBlack, "left", "bottom", 2))}}}}}},
        {{"type", "row"},
         {"documentHeader", true},
         {"width", 510},
         {"height", kBlock},
         {"children",
          {{{"type", "column"}, {"width", 335}, {"height", kBlock}, {"children", {headerBlock(classicHeaderBlock())}}},
           emptySpace(175, kBlock)}}},
        emptySpace(510, 18),
        // Headings that fit in each of the three languages, as in the default layout.
        rowsGrid({90, 150, 72, 88, 30, 80}, rows,
                 {{.head = "{{L.reference}}", .data = "{{R.itemId}}"},
                  descriptionColumn(),
                  quantityColumn(),
                  unitPriceColumn(),
                  discountColumn(),
                  amountColumn()}),
        emptySpace(510, 22),
        classicVatAndTotals(),
        footerSpace(),
        footer(classicFooter({14, 20, 12, 12}, true)),
    };
    return layoutText(styleDefines({}), elements);
}

}  // namespace

// The default layout's styles; the grid of rows starts with the item code.
std::string_view TemplateClassicCodeDescriptionQtyPriceAmount::templateText() const {
    static const std::string text = buildClassicCodeDescriptionQtyPriceAmount();
    return text;
}

}  // namespace neska

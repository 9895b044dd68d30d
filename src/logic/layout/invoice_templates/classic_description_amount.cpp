/*
 * Builds the text of a plain classic layout, 510 units wide, and hands it out as a view. The
 * builder starts from the shared classicHeaderBlock and classicRowsGrid, overrides what differs
 * here, and lists the elements from logo to footer. The text holds placeholders and no document
 * data, so one copy can be kept and filled again for the next document.
 */
#include "logic/layout/invoice_templates/classic_description_amount.h"

#include <string>

#include "logic/layout/invoice_templates/layout_parts.h"

namespace neska {

TemplateClassicDescriptionAmount::TemplateClassicDescriptionAmount()
    : InvoiceTemplate("classic_description_amount", {"invoice modern 3"}, "3043^Classic with description and amount") {}

namespace {

using namespace layout_parts;

std::string buildClassicDescriptionAmount() {
    Json address = customerAddress(210, 90, textStyle(10, false, kBlack, "left", "top", 2));
    address["variable"] = "itemText";
    Json title = text("{{L.journalName}}", textStyle(16, false, kBlack, "left", "center"), 510, 20);
    title["variable"] = "headerTitle";
    // A name of 60 characters takes one line of the value column: rows of 13.
    HeaderBlockStyle labels = classicHeaderBlock();
    labels.columnWidths = {100, 410};
    // headerBlock matches heights to rows by position. customerFirst moves the customer from the
    // fourth row to the second, so the tall fourth row of classicHeaderBlock would no longer fall
    // on the name.
    labels.rowHeights = {13, 13, 13, 13, 13, 13};
    labels.labelStyle = textStyle(10, false, kBlack, "left", "center");
    // The short set of defines asked for below has no vLabelLeft, so the labels name label and
    // borderWhite instead.
    labels.labelVariables = {"label", "borderWhite"};
    labels.valuePrefix = "";
    labels.customerFirst = true;
    RowsGridStyle rows = classicRowsGrid(kWhite);
    rows.headBold = false;
    const Json elements = {
        {{"type", "row"},
         {"documentHeader", true},
         {"width", 510},
         {"height", 90},
         {"children",
          {{{"type", "column"}, {"width", 300}, {"height", 90}, {"children", {logo(200, 40, 200, 40)}}},
           {{"type", "column"}, {"width", 210}, {"height", 90}, {"children", {address}}}}}},
        emptySpace(510, 12),
        title,
        emptySpace(510, 10),
        headerBlock(labels),
        emptySpace(510, 18),
        rowsGrid({410, 100}, rows,
                 {descriptionColumn(),
                  {.head = "{{L.amount}} {{L.vatExcl}} {{D.€}}", .align = "right", .data = "{{R.amount}}"}}),
        emptySpace(510, 22),
        classicVatAndTotals(),
        footerSpace(),
        footer(classicFooter({16, 16, 16, 12}, false)),
    };
    return layoutText(
        styleDefines({.titleSize = 16, .titleBold = false, .titleAlign = "left", .labelsBold = false, .full = false}),
        elements);
}

}  // namespace

// Regular weight throughout; the title and the labels stand under the logo.
std::string_view TemplateClassicDescriptionAmount::templateText() const {
    // Static, so the returned view stays valid after the layout object is gone.
    static const std::string text = buildClassicDescriptionAmount();
    return text;
}

}  // namespace neska

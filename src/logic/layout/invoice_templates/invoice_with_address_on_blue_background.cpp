/*
 * Builds the blue-band layout without pictures, out of the shared blue parts. The grid of rows has
 * six columns, and their widths, matched by position, fill the page width: 120 + 160 + 60 + 70 +
 * 40 + 60 = 510. Title, band and totals come from the same functions as in the picture layout, so
 * a change there shows in both.
 */
#include "logic/layout/invoice_templates/invoice_with_address_on_blue_background.h"

#include <string>

#include "logic/layout/invoice_templates/layout_parts.h"

namespace neska {

TemplateInvoiceWithAddressOnBlueBackground::TemplateInvoiceWithAddressOnBlueBackground()
    : InvoiceTemplate("invoice_with_address_on_blue_background", {"invoice_with_address_on_blue_background"},
                      "3044^Invoice with address on blue background") {}

namespace {

using namespace layout_parts;

std::string buildInvoiceWithAddressOnBlueBackground() {
    const Json elements = {
        blueTitle(),
        blueHeader(),
        emptySpace(510, 1),
        emptySpace(510, 12),
        rowsGrid({120, 160, 60, 70, 40, 60}, blueRowsGrid(),
                 {{.head = "{{L.reference}}", .data = "{{R.name}}"},
                  {.head = "{{L.item}}", .data = "{{R.comment}}"},
                  quantityColumn(),
                  unitPriceColumn(),
                  {.head = "%", .align = "right", .data = "{{R.vatPc}}"},
                  amountColumn()}),
        blueVatAndTotals(),
        footer(blueFooter({15, 12, 12, 15})),
    };
    return layoutText(styleDefines(kBlueDefines), elements);
}

}  // namespace

// Helvetica 8; white on the blue band and in the footer.
std::string_view TemplateInvoiceWithAddressOnBlueBackground::templateText() const {
    // Built on the first call; the view points into this string, which lives until the program
    // ends.
    static const std::string text = buildInvoiceWithAddressOnBlueBackground();
    return text;
}

}  // namespace neska

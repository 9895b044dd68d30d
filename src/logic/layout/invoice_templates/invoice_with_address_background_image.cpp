/*
 * Builds a blue-band layout whose rows carry an item picture, out of the shared blue parts. The
 * grid of rows pairs widths and columns by position: seven of each, adding up to 100 + 134 + 56 +
 * 60 + 70 + 30 + 60 = 510. The third width has to stay 56, the width pictureColumn gives its image
 * cell.
 */
#include "logic/layout/invoice_templates/invoice_with_address_background_image.h"

#include <string>

#include "logic/layout/invoice_templates/layout_parts.h"

namespace neska {

TemplateInvoiceWithAddressBackgroundImage::TemplateInvoiceWithAddressBackgroundImage()
    : InvoiceTemplate("invoice_with_address_background_image", {"invoice_with_address_background_image"},
                      "3041^Invoice with address on background image") {}

namespace {

using namespace layout_parts;

std::string buildInvoiceWithAddressBackgroundImage() {
    const Json elements = {
        blueTitle(),
        blueHeader(),
        emptySpace(510, 1),
        emptySpace(510, 12),
        // The picture's column holds its heading in Dutch, "Afbeelding".
        rowsGrid({100, 134, 56, 60, 70, 30, 60}, blueRowsGrid(),
                 {{.head = "{{L.reference}}", .data = "{{R.name}}"},
                  {.head = "{{L.item}}", .data = "{{R.comment}}"},
                  pictureColumn(),
                  quantityColumn(),
                  unitPriceColumn(),
                  {.head = "%", .align = "right", .data = "{{R.vatPc}}"},
                  amountColumn()}),
        blueVatAndTotals(),
        footer(blueFooter({15, 10, 10, 15})),
    };
    // The labels in blueHeader name vLabelLeft, which styleDefines writes only for the full set,
    // so kBlueDefines has to ask for that set.
    return layoutText(styleDefines(kBlueDefines), elements);
}

}  // namespace

// The blue-band layout; a row's picture comes from {{R.image}}.
std::string_view TemplateInvoiceWithAddressBackgroundImage::templateText() const {
    static const std::string text = buildInvoiceWithAddressBackgroundImage();
    return text;
}

}  // namespace neska

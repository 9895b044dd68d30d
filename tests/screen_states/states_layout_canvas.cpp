/*
 * Draws invoice layouts straight to image files, with no window or driver, to picture the
 * designer's canvas. Each state gives canvasPicture a function that supplies the layout text,
 * either from a built-in template or from one of the JSON constants. The text is parsed, set on a
 * new canvas and painted into an image, and the result is an empty string or an error message. The
 * constants cover what the templates are not relied on for: an outlined cell, a page of footers
 * only and a grid that is too wide.
 */
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/services/session_service.h"
#include "logic/layout/invoice_templates/classic_code_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/classic_description_amount.h"
#include "logic/layout/invoice_templates/classic_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/invoice_with_address_background_image.h"
#include "logic/layout/invoice_templates/invoice_with_address_on_blue_background.h"
#include "logic/layout/invoice_templates/template_receipt.h"
#include "logic/layout/layout_template.h"
#include "screen_state.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_widget.h"

namespace neska {
namespace {

// The canvas alone at 628 pixels (scale 1, a content column of 510), as the designer shows it.
std::function<std::string(const QString&)> canvasPicture(std::function<std::string()> layoutText,
                                                         std::string selectedPath = "") {
    // Both arguments are moved into the lambda, which then owns them, as it is called only after
    // the list of states has been built.
    return [layoutText = std::move(layoutText), selectedPath = std::move(selectedPath)](const QString& file) {
        LayoutCanvasWidget canvas;
        // The height follows from the width, 628 * 1.41 = 885.48, and the cast cuts it to 885.
        canvas.resize(628, static_cast<int>(628 * 1.41));
        CanvasPictureFolders folders;
        folders.assets = Assets::assetsDir();
        canvas.setPictureFolders(folders);
        canvas.setElements(InvoiceCanvasBuilder::parseInvoiceTemplate(layoutText()));
        canvas.setSelectedPath(selectedPath);
        // Setting a path does not prove that it matches an element. Without this check a mistyped
        // path would give a picture with no outline and still count as a success; an empty path
        // asks for no outline.
        if (!selectedPath.empty() && !canvas.outline()) return std::string("the element " + selectedPath + " is not drawn");
        QImage image(canvas.size(), QImage::Format_ARGB32);
        // render paints the widget into the image without it ever being shown, so no wait for a
        // window is needed.
        canvas.render(&image);
        return image.save(file) ? std::string() : std::string("cannot write ") + file.toStdString();
    };
}

// T cannot be deduced and is named by the caller. The text is copied into a std::string while the
// temporary template still exists.
template <class T>
std::function<std::string()> builtIn() {
    return [] { return std::string(T().templateText()); };
}

// Wraps a constant text in the same kind of function as builtIn, so canvasPicture needs only one
// way to get its layout.
std::function<std::string()> fixed(std::string text) {
    return [text = std::move(text)] { return text; };
}

// The widths 280 + 65 + 65 + 100 fill the 510 column exactly. In the last row the total's label
// spans three columns, 410 wide, which leaves the 100 of the amount column for 480.00.
const char* kGridLayout = R"([{"type":"text","text":"Invoice 2026-0042","height":30,"textStyle":{"size":18,"bold":true}},
{"type":"datagrid","columnWidths":[280,65,65,100],"borders":{"top":{"color":"#000000"},"bottom":{"color":"#000000"}},
 "rows":[{"header":true,"color":"#015B99","columns":[{"text":"Description","textStyle":{"color":"#FFFFFF","bold":true}},
   {"text":"Qty","textStyle":{"color":"#FFFFFF","bold":true,"textAlign":"right"}},{"text":"Price","textStyle":{"color":"#FFFFFF","bold":true,"textAlign":"right"}},
   {"text":"Amount","textStyle":{"color":"#FFFFFF","bold":true,"textAlign":"right"}}]},
  {"data":"R","borders":{"bottom":{"color":"#cecece","width":1}},"columns":[{"text":"Oak table, oiled"},{"text":"2","textStyle":{"textAlign":"right"}},
   {"text":"240.00","textStyle":{"textAlign":"right"}},{"text":"480.00","textStyle":{"textAlign":"right"}}]},
  {"columns":[{"text":"Total","colspan":3,"textStyle":{"bold":true,"textAlign":"right"}},{"text":"480.00","textStyle":{"bold":true,"textAlign":"right"}}]}]}])";

// Both top elements carry pageFooter, so nothing is left for the body of the page. The two texts
// in the row take 250 + 250 = 500 of the 510 available.
const char* kFooterLayout = R"([{"type":"text","text":"Thank you for your order","pageFooter":true,"height":20,"textStyle":{"textAlign":"center"}},
{"type":"row","pageFooter":true,"children":[{"type":"text","text":"IBAN BE68 5390 0754 7034","width":250,"height":16},
 {"type":"text","text":"VAT BE 0123.456.789","width":250,"height":16,"textStyle":{"textAlign":"right"}}]}])";

// The widths add up to 600, which is 90 more than the content column of 510; that excess is what
// the wide-grid state is there to show.
const char* kWideGridLayout = R"([{"type":"datagrid","columnWidths":[300,300],"borders":{"left":{"color":"#000000"},"right":{"color":"#000000"},
 "top":{"color":"#000000"},"bottom":{"color":"#000000"}},"rows":[{"columns":[{"text":"Left column of 300"},{"text":"Right column of 300"}]},
 {"columns":[{"text":"a"},{"text":"b"}]}]}])";

}  // namespace

// The window factory and the driver are left empty in each entry, and the picture function in the
// last place does all the work.
std::vector<ScreenState> layoutCanvasStates() {
    return {
        {"layout-canvas-classic-code", "the designer's canvas of the layout with item codes, 628 wide", {}, {},
         canvasPicture(builtIn<TemplateClassicCodeDescriptionQtyPriceAmount>())},
        {"layout-canvas-classic-amount", "the canvas of the layout of descriptions and amounts", {}, {},
         canvasPicture(builtIn<TemplateClassicDescriptionAmount>())},
        {"layout-canvas-ticket", "the canvas of the default layout", {}, {},
         canvasPicture(builtIn<TemplateClassicDescriptionQtyPriceAmount>())},
        {"layout-canvas-blue-pictures", "the canvas of the blue layout with item pictures", {}, {},
         canvasPicture(builtIn<TemplateInvoiceWithAddressBackgroundImage>())},
        {"layout-canvas-blue", "the canvas of the layout with the address on a blue band", {}, {},
         canvasPicture(builtIn<TemplateInvoiceWithAddressOnBlueBackground>())},
        {"layout-canvas-receipt", "the canvas of the receipt layout", {}, {}, canvasPicture(builtIn<TemplateReceipt>())},
        {"layout-canvas-cell-outlined", "a grid cell outlined in red dashes", {}, {},
         canvasPicture(fixed(kGridLayout), "root[1][1][3]")},
        {"layout-canvas-footer-only", "a layout of footer elements only, drawn at the bottom", {}, {},
         canvasPicture(fixed(kFooterLayout))},
        {"layout-canvas-wide-grid", "a grid of widths 300 and 300 with its red total under it", {}, {},
         canvasPicture(fixed(kWideGridLayout))},
    };
}

}  // namespace neska

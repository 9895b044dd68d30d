/*
 * Opens the layout designer in plain windows and brings it to the states to be pictured. A factory
 * builds a window around a designer, or around the read-only page, and a driver then finds the
 * designer inside it and uses its tree, palette or tabs as a user would. The drivers let pending
 * events run after each choice and check the result, returning an empty string on success and a
 * short message otherwise. States without a driver are pictured as they open.
 */
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "logic/layout/invoice_templates/classic_description_amount.h"
#include "screen_state.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_widget.h"
#include "screens/simple_form_generator/page_host.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_designer_widget.h"

namespace neska {
namespace {

// Two columns of 300 need 600, more than the layout's content column holds, which brings up the
// red message in the grid's properties. The text element before the grid means the grid is not
// simply the first node of the tree.
const char* kWideGrid = R"([{"type":"text","text":"Items","height":20},
{"type":"datagrid","columnWidths":[300,300],"rowHeights":[30],
 "rows":[{"header":true,"columns":[{"text":"Description"},{"text":"Amount"}]},{"data":"R","columns":[{"text":"{{R.name}}"},{"text":"{{R.amount}}"}]}]}])";

std::string builtInText() { return std::string(TemplateClassicDescriptionAmount().templateText()); }

// A window of that width holding one designer, as a form 1000 wide holds it.
std::function<std::unique_ptr<QWidget>()> designerWindow(std::function<std::string()> text, LayoutDesignerWidget::Options options,
                                                         int width, int height) {
    // Everything is captured by copy, so the factory can run after layoutDesignerStates has
    // returned and its option variables are gone. Each call builds a new window and asks for the
    // text again.
    return [=]() -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<QWidget>();
        window->resize(width, height);
        auto* column = new QVBoxLayout(window.get());
        // The margins take 9 pixels on each side, so a window of 1000 leaves the designer 982.
        column->setContentsMargins(9, 9, 9, 9);
        // The callback does nothing, so changes made by a driver are not stored anywhere. The
        // window is the parent and deletes the designer with itself.
        auto* designer = new LayoutDesignerWidget(text(), options, [](const std::string&) {}, window.get());
        // As on a form: a page to open the picture and text editor screens, so their buttons show.
        designer->pageOf = [] { return PageRef{}; };
        column->addWidget(designer);
        return window;
    };
}

LayoutDesignerWidget* designerOf(QWidget& window) { return window.findChild<LayoutDesignerWidget*>(); }

// The first node whose label starts so, chosen as the hierarchy chooses it.
std::string chooseNode(QWidget& window, const QString& label) {
    LayoutDesignerWidget* d = designerOf(window);
    if (!d) return "no designer";
    // The iterator goes through the tree from top to bottom, children included, so the first match
    // is the topmost one. The colon in the "text:" that some states pass keeps out labels that
    // merely begin with the word text.
    for (QTreeWidgetItemIterator it(d->hierarchy()); *it; ++it) {
        if (!(*it)->text(0).startsWith(label)) continue;
        d->hierarchy()->setCurrentItem(*it);
        // Several rounds, because handling one event can post others that a single call might
        // leave waiting.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        // A current item in the tree is not enough: the designer's own state must have taken up
        // the selection, or its properties would not be in the picture.
        return d->state().selectedElement ? "" : "nothing selected";
    }
    return "no node " + label.toStdString();
}

std::string choosePaletteText(QWidget& window) {
    LayoutDesignerWidget* d = designerOf(window);
    auto* add = d ? d->findChild<QPushButton*>("layoutAddElement") : nullptr;
    auto* palette = d ? d->findChild<QListWidget*>("layoutPalette") : nullptr;
    // Also covers a window without a designer, since both pointers are then null.
    if (!add || !palette) return "no palette";
    add->click();
    // The row is a position, counted from 0, not a name. If the order of the palette changes, the
    // type check at the end reports it.
    palette->setCurrentRow(2);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    return d->state().selectedElement && d->state().selectedElement->text("type") == "text" ? "" : "Text not chosen";
}

std::string openVariableDialog(QWidget& window) {
    LayoutDesignerWidget* d = designerOf(window);
    if (!d) return "no designer";
    // Switches to the second tab before looking for the button, and lets events run so that the
    // tab's content can be in place.
    d->rightTabs()->setCurrentIndex(1);
    QApplication::processEvents();
    auto* add = d->findChild<QPushButton*>("layoutAddVariable");
    if (!add) return "no Add Variable";
    add->click();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // The dialog may be the active modal window or a named child of the designer; either one will
    // do. This line is reached only if the click returns while the dialog is still open, because
    // click() runs the button's handlers before it returns.
    return QApplication::activeModalWidget() || d->findChild<QWidget*>("layoutVariableDialog") ? "" : "no dialog";
}

// Uses the page class directly, without a designer around it, so the drivers that look for a
// designer cannot be used on this window.
std::function<std::unique_ptr<QWidget>()> readOnlyWindow() {
    return []() -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<QWidget>();
        window->resize(800, 800);
        auto* column = new QVBoxLayout(window.get());
        auto* page = new LayoutReadOnlyPage(window.get());
        page->setElements(readOnlyPageElements(builtInText(), ""));
        column->addWidget(page);
        return window;
    };
}

}  // namespace

std::vector<ScreenState> layoutDesignerStates() {
    // The trailing underscore is needed because inline is a keyword. These are the default
    // options, and the other two sets each switch on a single one.
    const LayoutDesignerWidget::Options inline_{};
    LayoutDesignerWidget::Options imageOnly;
    imageOnly.imageEditingOnly = true;
    LayoutDesignerWidget::Options full;
    full.fullScreen = true;
    // The unreadable layout further down is 100000 opening brackets followed by as many closing
    // ones: balanced, so its depth alone is what the designer has to refuse.
    return {
        {"layout-designer-text", "the designer inline on a built-in layout, a text selected",
         designerWindow(&builtInText, inline_, 1000, 900), [](QWidget& w) { return chooseNode(w, "text:"); }},
        {"layout-designer-palette", "the palette, Text chosen: Done enabled, the new text's properties",
         designerWindow(&builtInText, inline_, 1000, 900), &choosePaletteText},
        {"layout-designer-variables", "the variables tab and the dialog adding a variable",
         designerWindow(&builtInText, inline_, 1000, 900), &openVariableDialog},
        {"layout-designer-grid-width", "a data grid's properties with the red message of its too wide columns",
         designerWindow([] { return std::string(kWideGrid); }, inline_, 1000, 900),
         [](QWidget& w) { return chooseNode(w, "datagrid"); }},
        {"layout-designer-image-only", "the designer for pictures only, the logo selected",
         designerWindow(&builtInText, imageOnly, 1000, 900), [](QWidget& w) { return chooseNode(w, "image"); }},
        {"layout-designer-read-only", "the read-only page of a built-in layout", readOnlyWindow(), {}},
        {"layout-designer-unreadable", "the designer on a layout nested too deep: why, in place of its panels",
         designerWindow([] { return std::string(100000, '[') + std::string(100000, ']'); }, inline_, 1000, 900), {}},
        {"layout-designer-full-screen", "the designer as the full-screen dialog shows it, 1600 wide, a text selected",
         designerWindow(&builtInText, full, 1600, 1000), [](QWidget& w) { return chooseNode(w, "text:"); }},
    };
}

}  // namespace neska

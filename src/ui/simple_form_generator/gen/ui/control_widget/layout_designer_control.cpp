/*
 * Shows a layout template inside a form, as an inline designer or as a read-only page, with a PDF
 * preview and a full-screen dialog. updateFrom picks the face from the read-only and image-editing
 * flags. text_ is the shared state: the form's value enters it through updateFrom, and edits from
 * the inline or the full-screen designer go through templateChanged back to the control and the
 * form. The PDF is written on a background task, and its flow tests that the control still exists
 * before touching it. registerLayoutDesignerControl must run before the registry can make this
 * control.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/layout_designer_control.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/services/file_tools.h"
#include "base/services/translation_service.h"
#include "logic/invoice/pdf/create_pdf_invoice.h"
#include "logic/layout/invoice_text.h"
#include "screens/simple_form_generator/layout_designer/layout_designer_state.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_designer_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"

namespace neska {

namespace {

PopupRequest closePopup(std::string message) {
    return PopupRequest{"", std::move(message), {TS::l("769^Close")}, true};
}

// Where the preview file is, with "OK"; what went wrong, with "Close".
Task<void> showPreviewPopup(PageRef page, std::string message, bool failed) {
    co_await page.popup(failed ? closePopup(std::move(message)) : okPopup(std::move(message)));
}

// The text a designer or page shows: the value when it is a text and not empty, else the layout.
std::string shownText(const GenControl& c) {
    // An empty text as value counts as no value, so the layout is shown then too.
    return c.value.is<std::string>() && !c.value.get<std::string>().empty() ? c.value.get<std::string>() : c.layoutJson;
}

// The icon is a glyph name that the icon font draws as a picture, so the tip is also given as the
// accessible name for screen readers.
QPushButton* headerButton(const char* icon, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(icon), parent);
    b->setFont(iconFont(20));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setFlat(true);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// pdfFlow takes an empty error as success and only then opens path.
struct PdfOutcome {
    std::string path;
    std::string error;
};

// The control's own preview: the style variables put in, no document, the one preview file.
PdfOutcome writeControlPdf(const std::string& text) {
    PdfOutcome out;
    try {
        std::string filled = InvoiceText::replaceDefinedVars(text);
        // If the replacement yields nothing, the text goes to the PDF as it was given.
        if (filled.empty()) filled = text;
        const std::filesystem::path dir = FileTools::getDbPdfDir("NESKA");
        std::error_code ec;
        // With the error code this call reports a failure in ec instead of throwing, and the run
        // goes on to the PDF call either way.
        std::filesystem::create_directories(dir, ec);
        out.path = (dir / "layout_designer_preview.pdf").string();
        out.error = createPdfFromTemplate(filled, out.path);
    } catch (const std::exception& e) {
        // An exception becomes an error text, so pdfFlow shows it in the same pop-up as an error
        // that was returned.
        out.error = e.what();
    }
    return out;
}

}  // namespace

// Builds the frame and the header first and calls updateFrom last, because that call uses
// caption_, pdf_ and column_.
LayoutDesignerControl::LayoutDesignerControl(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent) {
    setObjectName(QString::fromStdString(fieldName_.empty() ? std::string("layoutDesigner") : fieldName_));
    auto* box = new QFrame(this);
    box->setObjectName("layoutDesignerBox");
    box->setStyleSheet("QFrame#layoutDesignerBox { border: 1px solid #BDBDBD; border-radius: 8px; }");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 4, 0, 4);
    outer->addWidget(box);
    column_ = new QVBoxLayout(box);
    column_->setContentsMargins(4, 4, 4, 4);
    auto* header = new QHBoxLayout();
    auto* icon = new QLabel("design_services", box);
    icon->setFont(iconFont(20));
    header->addWidget(icon);
    caption_ = new QLabel(QString::fromStdString(control_->label), box);
    caption_->setStyleSheet("font-weight: bold;");
    header->addWidget(caption_, 1);
    pdf_ = headerButton("picture_as_pdf", "PDF", box);
    pdf_->setObjectName("layoutPdf");
    fullScreen_ = headerButton("fullscreen", "Full Screen", box);
    fullScreen_->setObjectName("layoutFullScreen");
    header->addWidget(pdf_);
    header->addWidget(fullScreen_);
    column_->addLayout(header);
    connect(pdf_, &QPushButton::clicked, this, [this] {
        // Disabled while the PDF is written, so that a second click cannot start another write to
        // the same preview file.
        pdf_->setEnabled(false);
        spawn(pdfFlow(QPointer<LayoutDesignerControl>(this), pageOfWidget(this, state_->context), text_),
              [self = QPointer<LayoutDesignerControl>(this)](const std::string&) {
                  if (self) self->pdf_->setEnabled(true);
              });
    });
    connect(fullScreen_, &QPushButton::clicked, this, [this] { openFullScreen(); });
    updateFrom(*control_);
}

LayoutDesignerControl::~LayoutDesignerControl() = default;

// A control that is editable, or read-only with image editing, gets a designer; a plain read-only
// one gets the page. allowImageEditing counts only together with isReadOnly, so an editable
// control always has the full designer.
void LayoutDesignerControl::updateFrom(const GenControl& c) {
    const std::string text = shownText(c);
    const bool readOnly = c.isReadOnly;
    const bool imageEditing = c.isReadOnly && c.allowImageEditing;
    // Compared before the old flags are overwritten below. With neither designer nor page, as in
    // the call from the constructor, the face counts as changed and is built.
    const bool faceChanged = readOnly != readOnly_ || imageEditing != imageEditing_ || (!designer_ && !page_);
    readOnly_ = readOnly;
    imageEditing_ = imageEditing;
    caption_->setText(QString::fromStdString(c.label));
    caption_->setVisible(!c.label.empty());
    // Offered with both read-only faces, the designer restricted to pictures included.
    pdf_->setVisible(readOnly_);
    if (!readOnly_ || imageEditing_) {
        if (page_) {
            page_->deleteLater();
            page_ = nullptr;
        }
        // A designer reads its text once: a new text from the form makes a new one.
        if (faceChanged || !designer_ || text != text_) {
            text_ = text;
            makeDesigner();
        }
        return;
    }
    if (designer_) {
        designer_->deleteLater();
        designer_ = nullptr;
    }
    text_ = text;
    showReadOnly();
}

void LayoutDesignerControl::showReadOnly() {
    if (!page_) {
        page_ = new LayoutReadOnlyPage(this);
        page_->setMinimumHeight(600);
        page_->setMaximumHeight(800);
        column_->addWidget(page_, 1);
    }
    // Parsed once per change of the text, never at a redraw.
    if (parsed_ && parsedText_ == text_) return;
    parsed_ = true;
    parsedText_ = text_;
    ++parses_;
    page_->setElements(readOnlyPageElements(text_, layoutDesignerLogoPath()));
}

// Replaces the inline designer with one built from text_ and the present flags, since a designer
// takes its options only when it is made. The old one is deleted by the event loop, so code of it
// that is still running can return first.
void LayoutDesignerControl::makeDesigner() {
    if (designer_) designer_->deleteLater();
    LayoutDesignerWidget::Options options;
    options.imageEditingOnly = imageOnly();
    designer_ = new LayoutDesignerWidget(text_, options, [this](const std::string& t) { templateChanged(t); }, this);
    designer_->setMinimumHeight(600);
    designer_->pageOf = [this] { return pageOfWidget(this, state_->context); };
    designer_->onPreview = [this](const std::string& message, bool failed) {
        // Shown only while the control is.
        if (isVisible())
            spawn(showPreviewPopup(pageOfWidget(this, state_->context), message, failed), [](const std::string&) {});
    };
    column_->addWidget(designer_, 1);
}

// text_ is set before the form is told. If the form answers with an update carrying the same text,
// updateFrom finds it equal to text_ and keeps the designer, instead of replacing it in the middle
// of an edit.
void LayoutDesignerControl::templateChanged(const std::string& text) {
    text_ = text;
    control_->value = text;
    if (state_->context.onValueChanged) state_->context.onValueChanged(control_);
}

// Static, with a QPointer in place of this: the control may be deleted while the file is written,
// so self is tested after that wait. The text is a copy, so edits made meanwhile do not reach this
// run.
Task<void> LayoutDesignerControl::pdfFlow(QPointer<LayoutDesignerControl> self, PageRef page, std::string text) {
    PdfOutcome out = co_await page.background<PdfOutcome>([text] { return writeControlPdf(text); });
    if (!self) co_return;
    // Done before the pop-up, so the button does not stay disabled until the pop-up is answered.
    self->pdf_->setEnabled(true);
    // Gone from the screen meanwhile: nothing shown, nothing opened.
    if (!self->isVisible() || !page.mounted()) co_return;
    if (!out.error.empty()) {
        co_await page.popup(closePopup(TS::lArgs("2818^Error generating PDF:\n{0}", {out.error})));
        co_return;
    }
    UiGenDocPreview::openFile(out.path);
    co_await page.popup(okPopup(TS::lArgs("2817^PDF generated at:\n{0}", {out.path})));
}

void LayoutDesignerControl::openFullScreen() {
    // One dialog at a time. The dialog deletes itself on closing, which sets this QPointer to
    // null, and the next click opens a new one.
    if (dialog_) return;
    auto* dialog = new QDialog(window());
    dialog->setObjectName("layoutFullScreenDialog");
    dialog->setWindowTitle("Layout Designer - Full Screen");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* box = new QVBoxLayout(dialog);
    box->setContentsMargins(0, 0, 0, 0);
    if (designer_) {
        LayoutDesignerWidget::Options options;
        options.fullScreen = true;
        options.imageEditingOnly = imageOnly();
        // This designer also reports through templateChanged, so text_ already holds its edits
        // when the dialog closes.
        auto* full = new LayoutDesignerWidget(text_, options, [this](const std::string& t) { templateChanged(t); }, dialog);
        full->pageOf = [this] { return pageOfWidget(this, state_->context); };
        box->addWidget(full);
        // Closed: the inline designer is made again from the dialog's result.
        connect(dialog, &QDialog::finished, this, [this] {
            // Tested again, because an update during the dialog may have switched the control to
            // the read-only page.
            if (designer_) makeDesigner();
        });
    } else {
        auto* page = new LayoutReadOnlyPage(dialog);
        // Takes the elements the inline page already holds, so the text is not parsed a second
        // time.
        page->setElements(page_ ? page_->canvas()->elements() : std::vector<Json>());
        box->addWidget(page);
    }
    dialog_ = dialog;
    // It covers the main window, also where no window manager would size it; over a maximised
    // window it is maximised too.
    QWidget* main = window();
    if (main) dialog->setGeometry(main->geometry());
    if (main && (main->isMaximized() || main->isFullScreen()))
        dialog->showMaximized();
    else
        dialog->show();
}

void registerLayoutDesignerControl() {
    RendererRegistry::instance().set(GenControlType::layout_designer,
                                     [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
                                         return new LayoutDesignerControl(input, parent);
                                     });
}

}  // namespace neska

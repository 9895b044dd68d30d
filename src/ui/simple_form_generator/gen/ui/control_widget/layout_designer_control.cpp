#include "ui/simple_form_generator/gen/ui/control_widget/layout_designer_control.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtPdf/QPdfDocument>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "base/services/log_service.h"
#include "logic/layout/layout_template.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_preview.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_designer_widget.h"

namespace neska {

namespace {

// The image elements of a template, nested ones included, in the order they print.
void collectImages(Json& element, std::vector<Json*>& out) {
    if (element.is_object()) {
        auto type = element.find("type");
        if (type != element.end() && type->is_string() && type->get<std::string>() == "image") out.push_back(&element);
        for (auto& [key, value] : element.items())
            if (value.is_array() || value.is_object()) collectImages(value, out);
    } else if (element.is_array()) {
        for (Json& item : element) collectImages(item, out);
    }
}

std::string imageAddress(const Json& image) {
    auto child = image.find("child");
    if (child == image.end() || !child->is_object()) return "";
    auto url = child->find("url");
    return url != child->end() && url->is_string() ? url->get<std::string>() : std::string();
}

void removeFile(const std::string& path) {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

LayoutFace drawLayoutFace(const std::string& layoutText, int widthPx) {
    LayoutFace face;
    face.pdfPath = LayoutPreviewPdf::newPath();
    face.error = LayoutPreviewPdf::write(layoutText, face.pdfPath);
    if (!face.error.empty()) return face;
    QPdfDocument document;
    if (document.load(QString::fromStdString(face.pdfPath)) != QPdfDocument::Error::None || document.pageCount() < 1) {
        face.error = "The PDF of the layout cannot be read.";
        return face;
    }
    const QSizeF points = document.pagePointSize(0);
    const double scale = points.width() > 0 ? widthPx / points.width() : 1.0;
    face.firstPage = document.render(0, QSize(widthPx, static_cast<int>(points.height() * scale)));
    return face;
}

namespace {

Task<void> showPreviewPopup(PageRef page, std::string message) {
    co_await page.popup(okPopup(std::move(message)));
}

}  // namespace

void LayoutDesignerControl::makeDesigner() {
    if (designer_) designer_->deleteLater();
    designer_ = new LayoutDesignerWidget(text_, {}, [this](const std::string& t) { templateChanged(t); }, this);
    designer_->setMinimumHeight(600);
    designer_->onPreview = [this](const std::string& message) {
        // Shown only while the control is.
        if (isVisible()) spawn(showPreviewPopup(pageOfWidget(this, state_->context), message), [](const std::string&) {});
    };
    column_->insertWidget(2, designer_, 1);
}

void LayoutDesignerControl::templateChanged(const std::string& text) {
    text_ = text;
    drawnText_ = text;
    control_->value = text;
    if (state_->context.onValueChanged) state_->context.onValueChanged(control_);
}

LayoutDesignerControl::LayoutDesignerControl(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent) {
    setObjectName(QString::fromStdString(fieldName_.empty() ? std::string("layoutDesigner") : fieldName_));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 4, 0, 4);
    auto* caption = new QLabel(QString::fromStdString(control_->label), this);
    caption->setVisible(!control_->label.empty());
    column_->addWidget(caption);
    note_ = new QLabel(this);
    note_->setObjectName("layoutDesignerNote");
    note_->setWordWrap(true);
    column_->addWidget(note_);
    auto* buttons = new QHBoxLayout();
    pdf_ = new QPushButton("PDF", this);
    pdf_->setObjectName("layoutPdf");
    fullScreen_ = new QPushButton("Full Screen", this);
    fullScreen_->setObjectName("layoutFullScreen");
    buttons->addWidget(pdf_);
    buttons->addWidget(fullScreen_);
    buttons->addStretch(1);
    column_->addLayout(buttons);
    page_ = new QLabel(this);
    page_->setObjectName("layoutPage");
    // An A4 page's box: the drawn page fills it.
    page_->setFixedSize(kPageWidth + 2, kPageWidth * 297 / 210 + 2);
    page_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    page_->setStyleSheet("QLabel#layoutPage { background: white; border: 1px solid #BDBDBD; }");
    column_->addWidget(page_);
    images_ = new QWidget(this);
    images_->setObjectName("layoutImages");
    new QFormLayout(images_);
    column_->addWidget(images_);
    connect(pdf_, &QPushButton::clicked, this, [this] {
        if (!face_.pdfPath.empty() && face_.error.empty()) UiGenDocPreview::openFile(face_.pdfPath);
    });
    connect(fullScreen_, &QPushButton::clicked, this, [this] { openFullScreen(); });
    updateFrom(*control_);
}

LayoutDesignerControl::~LayoutDesignerControl() { removeFile(face_.pdfPath); }

void LayoutDesignerControl::updateFrom(const GenControl& c) {
    const bool imageEditing = c.isReadOnly && c.allowImageEditing;
    note_->setVisible(false);
    images_->setVisible(imageEditing);
    const std::string text = c.value.is<std::string>() && !c.value.get<std::string>().empty()
                                 ? c.value.get<std::string>()
                                 : c.layoutJson;
    if (!c.isReadOnly) {
        page_->setVisible(false);
        pdf_->setVisible(false);
        // A designer reads its text once: a new text from the form makes a new one.
        if (!designer_ || text != text_) {
            text_ = text;
            drawnText_ = text;
            makeDesigner();
        }
        return;
    }
    if (text != text_ || drawnText_.empty()) {
        text_ = text;
        startDrawing();
    }
    if (imageEditing) rebuildImageFields();
}

void LayoutDesignerControl::startDrawing() {
    if (drawing_) return;  // the running drawing starts the next one when it ends
    drawing_ = true;
    pdf_->setEnabled(false);
    fullScreen_->setEnabled(false);
    page_->setText("…");
    const PageRef page = pageOfWidget(this, state_->context);
    spawn(drawFlow(QPointer<LayoutDesignerControl>(this), page, text_),
          [self = QPointer<LayoutDesignerControl>(this)](const std::string& error) {
              LogService::error("The layout preview failed: " + error);
              if (self) {
                  self->drawing_ = false;
                  LayoutFace failed;
                  failed.error = error;
                  self->showFace(std::move(failed), self->text_);
              }
          });
}

Task<void> LayoutDesignerControl::drawFlow(QPointer<LayoutDesignerControl> self, PageRef page, std::string text) {
    LayoutFace face = co_await page.background<LayoutFace>([text] { return drawLayoutFace(text, kPageWidth * 2); });
    if (!self) {
        removeFile(face.pdfPath);
        co_return;
    }
    self->drawing_ = false;
    self->showFace(std::move(face), text);
    if (self->text_ != text) self->startDrawing();
}

void LayoutDesignerControl::showFace(LayoutFace face, const std::string& text) {
    if (face.pdfPath != face_.pdfPath) removeFile(face_.pdfPath);
    face_ = std::move(face);
    drawnText_ = text;
    const bool ok = face_.error.empty() && !face_.firstPage.isNull();
    pdf_->setEnabled(ok);
    fullScreen_->setEnabled(ok);
    if (!ok) {
        page_->setWordWrap(true);
        page_->setText(QString::fromStdString(face_.error));
        return;
    }
    page_->setPixmap(QPixmap::fromImage(face_.firstPage.scaledToWidth(kPageWidth, Qt::SmoothTransformation)));
}

void LayoutDesignerControl::rebuildImageFields() {
    auto* form = static_cast<QFormLayout*>(images_->layout());
    while (form->rowCount() > 0) form->removeRow(0);
    imageFields_.clear();
    TemplateParseResult parsed = InvoiceCanvasBuilder::parseInvoiceTemplateWithVariables(text_);
    std::vector<Json*> images;
    for (Json& element : parsed.invoiceData) collectImages(element, images);
    if (images.empty()) {
        form->addRow(new QLabel("The template holds no picture.", images_));
        return;
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        auto* edit = new QLineEdit(QString::fromStdString(imageAddress(*images[i])), images_);
        edit->setObjectName(QString("layoutImage%1").arg(i));
        edit->setPlaceholderText("https://…");
        connect(edit, &QLineEdit::editingFinished, this, [this, i, edit] { imageEdited(i, edit->text().toStdString()); });
        form->addRow(QString("Picture %1").arg(i + 1), edit);
        imageFields_.push_back(edit);
    }
}

void LayoutDesignerControl::imageEdited(std::size_t index, const std::string& address) {
    TemplateParseResult parsed = InvoiceCanvasBuilder::parseInvoiceTemplateWithVariables(text_);
    std::vector<Json*> images;
    for (Json& element : parsed.invoiceData) collectImages(element, images);
    if (index >= images.size() || imageAddress(*images[index]) == address) return;
    Json& image = *images[index];
    if (!image["child"].is_object()) image["child"] = Json::object();
    image["child"]["url"] = address;
    const std::string changed =
        InvoiceCanvasBuilder::convertInvoiceDataToTemplateWithVariables(parsed.invoiceData, parsed.variables);
    control_->value = changed;
    control_->layoutJson = changed;
    text_ = changed;
    startDrawing();
}

void LayoutDesignerControl::openFullScreen() {
    if (designer_) {
        auto* dialog = new QDialog(window());
        dialog->setObjectName("layoutFullScreenDialog");
        dialog->setWindowTitle("Layout Designer - Full Screen");
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* box = new QVBoxLayout(dialog);
        box->setContentsMargins(0, 0, 0, 0);
        auto* full = new LayoutDesignerWidget(text_, {.fullScreen = true},
                                              [this](const std::string& t) { templateChanged(t); }, dialog);
        box->addWidget(full);
        // Closed: the inline designer is made again from the dialog's result.
        connect(dialog, &QDialog::finished, this, [this] { makeDesigner(); });
        dialog_ = dialog;
        dialog->showMaximized();
        return;
    }
    if (face_.firstPage.isNull()) return;
    if (!dialog_) {
        dialog_ = new QDialog(window());
        dialog_->setObjectName("layoutFullScreenDialog");
        dialog_->setAttribute(Qt::WA_DeleteOnClose);
        auto* box = new QVBoxLayout(dialog_);
        auto* scroll = new QScrollArea(dialog_);
        auto* picture = new QLabel(scroll);
        picture->setObjectName("layoutFullPage");
        scroll->setWidget(picture);
        box->addWidget(scroll);
        dialog_->resize(900, 1000);
    }
    if (auto* picture = dialog_->findChild<QLabel*>("layoutFullPage")) {
        picture->setPixmap(QPixmap::fromImage(face_.firstPage));
        picture->adjustSize();
    }
    dialog_->open();
}

void registerLayoutDesignerControl() {
    RendererRegistry::instance().set(GenControlType::layout_designer,
                                     [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
                                         return new LayoutDesignerControl(input, parent);
                                     });
}

}  // namespace neska

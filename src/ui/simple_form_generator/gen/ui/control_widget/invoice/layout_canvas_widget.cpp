#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <utility>

#include "screens/simple_form_generator/layout_designer/layout_designer_state.h"

namespace neska {

LayoutCanvasWidget::LayoutCanvasWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("layoutCanvas");
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LayoutCanvasWidget::setElements(std::vector<Json> elements) {
    elements_ = std::move(elements);
    page_.reset();
    update();
}

void LayoutCanvasWidget::setSelectedPath(const std::string& path) {
    selectedPath_ = path;
    update();
}

void LayoutCanvasWidget::setPictureFolders(CanvasPictureFolders folders) {
    folders_ = std::move(folders);
    pictures_.clear();
    update();
}

const CanvasPage& LayoutCanvasWidget::page() {
    if (!page_) page_ = LayoutCanvasGeometry::buildPage(elements_, width(), height(), measurer_);
    return *page_;
}

std::optional<CanvasRect> LayoutCanvasWidget::outline() {
    if (selectedPath_.empty()) return std::nullopt;
    return page().boxOf(jsonAtPath(elements_, selectedPath_));
}

QSize LayoutCanvasWidget::sizeHint() const { return {628, 885}; }

const QImage* LayoutCanvasWidget::pictureOf(const CanvasBox& box) {
    // Web pictures show the grey symbol on the canvas; only files are read here.
    if (!box.url.empty()) return nullptr;
    const auto file = canvasPictureFile(box.path, folders_);
    if (!file) return nullptr;
    auto [it, added] = pictures_.try_emplace(file->string());
    if (added) it->second.load(QString::fromStdString(file->string()));
    return it->second.isNull() ? nullptr : &it->second;
}

void LayoutCanvasWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    paintLayoutCanvas(painter, page(), outline(), [this](const CanvasBox& b) { return pictureOf(b); });
}

void LayoutCanvasWidget::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const Json* hit = page().elementAt(at.x(), at.y());
    if (!hit) return;
    const std::string path = jsonPathOf(elements_, hit);
    if (onSelect && !path.empty()) onSelect(path);
}

void LayoutCanvasWidget::resizeEvent(QResizeEvent* event) {
    page_.reset();
    QWidget::resizeEvent(event);
}

}  // namespace neska

/*
 * Shows a layout as a page widget and, in LayoutReadOnlyPage, as a scrolled page that fits its
 * width. The page geometry is built on first use from the elements and the widget's size, kept in
 * page_, and dropped when either changes. Painting asks for pictures box by box: files are loaded
 * once per canvas, while web pictures are fetched in the background, shared by all canvases, and
 * cause a redraw when they arrive. A press is turned into an element path and reported through
 * onSelect; the widget does not change its own selection.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QApplication>
#include <QByteArray>
#include <QMetaObject>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <map>
#include <utility>
#include <vector>

#include "base/services/background_worker.h"
#include "base/services/http_client.h"
#include "base/tools/string_tools.h"
#include "logic/layout/layout_template.h"
#include "screens/simple_form_generator/layout_designer/layout_designer_state.h"
#include "screens/simple_form_generator/layout_designer/layout_tree.h"

namespace neska {

LayoutCanvasWidget::LayoutCanvasWidget(QWidget* parent) : QWidget(parent), folders_(canvasPictureFolders()) {
    setObjectName("layoutCanvas");
    // Qt no longer clears the widget before painting, so paintEvent has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LayoutCanvasWidget::setElements(std::vector<Json> elements) {
    elements_ = std::move(elements);
    // outline() and mousePressEvent look up nodes of elements_ in the page, so a page built from
    // the former list must not stay.
    page_.reset();
    update();
}

void LayoutCanvasWidget::setSelectedPath(const std::string& path) {
    selectedPath_ = path;
    update();
}

void LayoutCanvasWidget::setPictureFolders(CanvasPictureFolders folders) {
    folders_ = std::move(folders);
    // The cache also holds empty images for files that failed to load; clearing it lets them be
    // read again.
    pictures_.clear();
    update();
}

// The returned reference is good until the next setElements or resize, which reset page_.
const CanvasPage& LayoutCanvasWidget::page() {
    if (!page_) page_ = LayoutCanvasGeometry::buildPage(elements_, width(), height(), measurer_);
    return *page_;
}

std::optional<CanvasRect> LayoutCanvasWidget::outline() {
    if (selectedPath_.empty()) return std::nullopt;
    return page().boxOf(jsonAtPath(elements_, selectedPath_));
}

QSize LayoutCanvasWidget::sizeHint() const { return {628, 885}; }

namespace {

constexpr int64_t kPictureTimeoutMs = 10'000;
constexpr int64_t kPictureMaxBytes = 5 * 1024 * 1024;

// Web pictures of every canvas, by address; touched on the window thread only. A failed fetch
// keeps an empty image, so that it is not asked again and shows the grey symbol.
std::map<std::string, QImage>& webPictures() {
    static std::map<std::string, QImage> pictures;
    return pictures;
}

// The canvases that wait for a web picture on its way, by address: each is redrawn when it comes.
std::map<std::string, std::vector<QPointer<LayoutCanvasWidget>>>& webPicturesAsked() {
    static std::map<std::string, std::vector<QPointer<LayoutCanvasWidget>>> asked;
    return asked;
}

}  // namespace

const QImage* LayoutCanvasWidget::webPicture(const std::string& url) {
    if (!isCanvasPictureUrl(url)) return nullptr;
    const std::string address = StringTools::trim(url);
    // A stored null image marks an address whose fetch failed: it answers with no picture and
    // starts no new request.
    if (auto it = webPictures().find(address); it != webPictures().end())
        return it->second.isNull() ? nullptr : &it->second;
    // try_emplace reports true for the first canvas that asks for an address, and that one starts
    // the fetch; later ones just join the waiting list.
    auto [waiting, first] = webPicturesAsked().try_emplace(address);
    // A canvas may paint many times while it waits, so it is entered once per address.
    if (std::find(waiting->second.begin(), waiting->second.end(), this) == waiting->second.end())
        waiting->second.emplace_back(this);
    if (!first) return nullptr;
    // Off the window thread: the canvases draw the grey symbol until the picture comes.
    BackgroundWorker::start("canvas picture", [address] {
        QImage image;
        try {
            HttpRequest request;
            request.url = address;
            request.timeoutMs = kPictureTimeoutMs;
            request.maxBodyBytes = kPictureMaxBytes;
            request.followRedirects = true;
            const HttpResponse response = HttpClient::send(request);
            if (response.isSuccess())
                image.loadFromData(QByteArray(response.body.data(), static_cast<qsizetype>(response.body.size())));
        } catch (const std::exception&) {
            // Unreachable, too slow or too large: the grey symbol stays.
        }
        // Back to the window thread, where the two maps and the widgets may be touched. qApp is
        // the receiver because the asking canvas may be gone by then.
        QMetaObject::invokeMethod(
            qApp,
            [address, image] {
                // Stored before the canvases are told to redraw, so that their next paint finds
                // it. Taking the waiting entry out ends the request, and the QPointers of
                // destroyed canvases are null and skipped.
                webPictures()[address] = image;
                auto waiting = webPicturesAsked().extract(address);
                if (waiting.empty()) return;
                for (const auto& canvas : waiting.mapped())
                    if (canvas) canvas->update();
            },
            Qt::QueuedConnection);
    });
    return nullptr;
}

const QImage* LayoutCanvasWidget::pictureOf(const CanvasBox& box) {
    // An address takes precedence over a picture file.
    if (!box.url.empty()) return webPicture(box.url);
    const auto file = canvasPictureFile(box.path, folders_);
    if (!file) return nullptr;
    // The file is read on its first use; a failed load stays in the map as a null image.
    // References into a std::map survive later insertions, so the returned pointer holds until the
    // cache is cleared.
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
    // The geometry depends on width and height, so the next use must build it again.
    page_.reset();
    QWidget::resizeEvent(event);
}

LayoutReadOnlyPage::LayoutReadOnlyPage(QWidget* parent) : QScrollArea(parent) {
    setObjectName("layoutReadOnlyPage");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    frame_ = new QWidget(this);
    frame_->setObjectName("layoutReadOnlyFrame");
    auto* box = new QVBoxLayout(frame_);
    box->setContentsMargins(16, 16, 16, 16);
    canvas_ = new LayoutCanvasWidget(frame_);
    canvas_->setFocusPolicy(Qt::NoFocus);
    canvas_->setStyleSheet("border: 1px solid #BDBDBD;");
    box->addWidget(canvas_);
    setWidget(frame_);
    applyWidth();
}

void LayoutReadOnlyPage::setElements(std::vector<Json> elements) { canvas_->setElements(std::move(elements)); }

void LayoutReadOnlyPage::resizeEvent(QResizeEvent* event) {
    // The base class goes first, so that applyWidth reads the viewport's new width.
    QScrollArea::resizeEvent(event);
    applyWidth();
}

void LayoutReadOnlyPage::applyWidth() {
    // 32 is the frame's margin of 16 on both sides. A viewport 660 wide gives a canvas of 628 by
    // 885 (1.41 * 628 = 885.48, cut off) in a frame of 660 by 917.
    const int c = std::max(0, viewport()->width() - 32);
    const int h = static_cast<int>(1.41 * c);
    canvas_->setFixedSize(c, h);
    frame_->setFixedSize(c + 32, h + 32);
}

std::vector<Json> readOnlyPageElements(const std::string& templateText, const std::string& logoPath) {
    std::vector<Json> elements = InvoiceCanvasBuilder::parseInvoiceTemplateWithVariables(templateText).invoiceData;
    if (logoPath.empty() || elements.empty()) return elements;
    try {
        // The logo is set on a list made from the elements, and elements itself is left as parsed,
        // so the catch below can return it.
        const ListRef list = layoutListFromJson(elements);
        for (const auto& item : list->items) LayoutDesignerState::applyLogoPathIfNeeded(item.map(), logoPath);
        return layoutListToJson(list);
    } catch (const std::exception&) {
        return elements;  // the page is drawn without the logo
    }
}

}  // namespace neska


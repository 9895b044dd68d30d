#pragma once

#include <QImage>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/layout_designer/layout_canvas.h"
#include "ui/simple_form_generator/gen/ui/control_widget/invoice/layout_canvas_painter.h"

class QMouseEvent;
class QPaintEvent;
class QResizeEvent;

namespace neska {

// The page of a layout as it will print, with the selected element outlined; a tap selects the
// innermost element under it. Each canvas keeps its own geometry, so any number can be shown.
class LayoutCanvasWidget : public QWidget {
    Q_OBJECT

public:
    explicit LayoutCanvasWidget(QWidget* parent = nullptr);

    // The elements as the designer holds them now; the selection is a path of that list.
    void setElements(std::vector<Json> elements);
    void setSelectedPath(const std::string& path);
    // Those of the open folder (canvasPictureFolders) until set.
    void setPictureFolders(CanvasPictureFolders folders);
    // Told the path of the tapped element.
    std::function<void(const std::string&)> onSelect;

    const CanvasPage& page();
    const std::vector<Json>& elements() const { return elements_; }
    std::optional<CanvasRect> outline();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<Json> elements_;
    std::string selectedPath_;
    CanvasPictureFolders folders_;
    QtCanvasTextMeasurer measurer_;
    std::optional<CanvasPage> page_;
    std::map<std::string, QImage> pictures_;  // by file, an empty image when it cannot be read

    const QImage* pictureOf(const CanvasBox& box);
    const QImage* webPicture(const std::string& url);
};

// A layout shown as a page that cannot be edited: a white page 32 narrower than the space, 1.41
// times as high, in a vertical scroll; nothing on it is selected.
class LayoutReadOnlyPage : public QScrollArea {
public:
    explicit LayoutReadOnlyPage(QWidget* parent = nullptr);
    void setElements(std::vector<Json> elements);
    LayoutCanvasWidget* canvas() const { return canvas_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWidth();
    QWidget* frame_ = nullptr;
    LayoutCanvasWidget* canvas_ = nullptr;
};

// The elements the read-only page draws from a template text: none when it does not parse; the
// logo images show logoPath when it is given (local-only and DBF-bridged folders).
std::vector<Json> readOnlyPageElements(const std::string& templateText, const std::string& logoPath);

}  // namespace neska

#pragma once

#include <QImage>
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

}  // namespace neska

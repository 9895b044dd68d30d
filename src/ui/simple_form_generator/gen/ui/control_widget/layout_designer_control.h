#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace neska {

class LayoutDesignerWidget;

// What the read-only face shows: the first page of the template's PDF, or why there is none.
struct LayoutFace {
    std::string pdfPath;
    QImage firstPage;
    std::string error;
};

// Writes the template's PDF (filled with a sample document) and draws its first page widthPx
// wide. Blocking: the control runs it as a background job.
LayoutFace drawLayoutFace(const std::string& layoutText, int widthPx);

// The `layout_designer` control. Read-only: the first page of the template as it prints, with
// "PDF" (the file in the system's viewer) and "Full Screen". Read-only with the image-editing
// flag: that face and, for each picture of the template, its address, which changes the value.
// Editable: the layout designer inline; "Full Screen" opens another designer in a dialog.
class LayoutDesignerControl : public ControlRenderer {
    Q_OBJECT
public:
    LayoutDesignerControl(const RendererInput& input, QWidget* parent);
    ~LayoutDesignerControl() override;

    static constexpr int kPageWidth = 420;

    QLabel* pageView() const { return page_; }
    QPushButton* pdfButton() const { return pdf_; }
    QPushButton* fullScreenButton() const { return fullScreen_; }
    QLabel* note() const { return note_; }
    const std::vector<QLineEdit*>& imageFields() const { return imageFields_; }
    // The PDF the face shows; "" until it is drawn.
    const std::string& shownPdf() const { return face_.pdfPath; }
    // Whether the drawing of the current text has ended (drawn or failed).
    bool drawn() const { return drawnText_ == text_ && !drawing_; }
    QDialog* fullScreenDialog() const { return dialog_; }

    // The inline designer of an editable control, else null.
    LayoutDesignerWidget* designer() const { return designer_; }

protected:
    void updateFrom(const GenControl& control) override;

private:
    static Task<void> drawFlow(QPointer<LayoutDesignerControl> self, PageRef page, std::string text);
    void startDrawing();
    void showFace(LayoutFace face, const std::string& text);
    void rebuildImageFields();
    void imageEdited(std::size_t index, const std::string& address);
    void openFullScreen();
    void makeDesigner();
    void templateChanged(const std::string& text);

    std::string text_;
    std::string drawnText_;
    bool drawing_ = false;
    LayoutFace face_;
    QVBoxLayout* column_ = nullptr;
    QLabel* page_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QPushButton* fullScreen_ = nullptr;
    QLabel* note_ = nullptr;
    QWidget* images_ = nullptr;
    std::vector<QLineEdit*> imageFields_;
    QPointer<QDialog> dialog_;
    LayoutDesignerWidget* designer_ = nullptr;
};

void registerLayoutDesignerControl();

}  // namespace neska

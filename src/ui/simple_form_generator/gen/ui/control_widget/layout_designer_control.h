#pragma once

#include <QDialog>
#include <QPointer>

#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace neska {

class LayoutDesignerWidget;
class LayoutReadOnlyPage;

// The `layout_designer` control: a box with the label, "PDF" (read-only only) and "Full Screen".
// Editable: the layout designer inline. Read-only with the image-editing flag: the designer
// restricted to pictures. Read-only: the page, which nothing selects.
class LayoutDesignerControl : public ControlRenderer {
    Q_OBJECT
public:
    LayoutDesignerControl(const RendererInput& input, QWidget* parent);
    ~LayoutDesignerControl() override;

    QPushButton* pdfButton() const { return pdf_; }
    QPushButton* fullScreenButton() const { return fullScreen_; }
    QDialog* fullScreenDialog() const { return dialog_; }
    // The inline designer (editable, or pictures only), else null.
    LayoutDesignerWidget* designer() const { return designer_; }
    // The read-only page, else null.
    LayoutReadOnlyPage* readOnlyPage() const { return page_; }
    // How often the read-only face has parsed its text: once per change of the text.
    int readOnlyParses() const { return parses_; }
    // The text the control shows now.
    const std::string& currentText() const { return text_; }

protected:
    void updateFrom(const GenControl& control) override;

private:
    static Task<void> pdfFlow(QPointer<LayoutDesignerControl> self, PageRef page, std::string text);
    void makeDesigner();
    void showReadOnly();
    void openFullScreen();
    void templateChanged(const std::string& text);
    bool imageOnly() const { return readOnly_ && imageEditing_; }

    std::string text_;
    bool readOnly_ = false;
    bool imageEditing_ = false;
    QVBoxLayout* column_ = nullptr;
    QLabel* caption_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QPushButton* fullScreen_ = nullptr;
    QPointer<QDialog> dialog_;
    LayoutDesignerWidget* designer_ = nullptr;
    LayoutReadOnlyPage* page_ = nullptr;
    std::string parsedText_;
    bool parsed_ = false;
    int parses_ = 0;
};

void registerLayoutDesignerControl();

}  // namespace neska

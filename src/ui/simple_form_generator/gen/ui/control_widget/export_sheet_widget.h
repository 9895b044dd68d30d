#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QVariantAnimation;

namespace neska {

// A black sync icon turning once every 500 ms for as long as it lives.
class RotatingProcessingWidget : public QWidget {
    Q_OBJECT
public:
    explicit RotatingProcessingWidget(QWidget* parent = nullptr);
    // Degrees turned so far in the current turn.
    double angle() const { return angle_; }
    bool isTurning() const;
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* animation_ = nullptr;
    double angle_ = 0;
};

// A button drawn as an icon of the icon font, with a check mark in its corner while selected and
// a frame while it has the keyboard focus. Space presses it.
class IconGlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    IconGlyphButton(QString glyph, QString caption, int height, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QString glyph() const { return glyph_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString glyph_;
    QString caption_;
    int height_;
    bool selected_ = false;
};

// The export chooser: four formats, then send or save. Pressing a format selects it and reports
// it; send or save with a format selected reports the choice, asks for the export and shows the
// turning icon until its owner ends the processing.
class ExportSheetWidget : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onExport;
        std::function<void(const std::string& format)> onFormatSelected;
        std::function<void(bool send)> onShareSelected;
    };
    // The format codes, in the order of their buttons.
    static const std::vector<std::string>& formatCodes();

    explicit ExportSheetWidget(Callbacks callbacks, QWidget* parent = nullptr);

    const std::string& format() const { return format_; }
    bool isProcessing() const { return processing_; }
    // Ends the processing look: the send and save buttons come back, and the line under the
    // formats shows message ("": "Select how to share"). Nothing when not processing.
    void finishProcessing(const std::string& message);
    // The line under the formats as shown.
    QString lineText() const;

    IconGlyphButton* formatButton(const std::string& code) const;
    IconGlyphButton* sendButton() const { return send_; }
    IconGlyphButton* saveButton() const { return save_; }
    // The turning icon; null while not processing.
    RotatingProcessingWidget* processingIcon() const { return turning_; }

    // Presses of the buttons, as a click does them.
    void selectFormat(const std::string& code);
    void share(bool send);

private:
    void showLine(const std::string& text);

    Callbacks callbacks_;
    std::string format_;
    bool processing_ = false;
    std::vector<IconGlyphButton*> formats_;
    QLabel* line_ = nullptr;
    QWidget* shareRow_ = nullptr;
    IconGlyphButton* send_ = nullptr;
    IconGlyphButton* save_ = nullptr;
    RotatingProcessingWidget* turning_ = nullptr;
};

}  // namespace neska

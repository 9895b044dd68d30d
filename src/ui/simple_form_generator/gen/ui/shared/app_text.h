#pragma once

#include <QLabel>
#include <QSize>
#include <optional>
#include <string>

#include "screens/simple_form_generator/app_text_style.h"

namespace neska {

// The one text element of the generated screens, styled by the kind of text.
class AppText : public QLabel {
    Q_OBJECT
public:
    struct Options {
        Qt::Alignment textAlign = Qt::AlignLeft | Qt::AlignVCenter;
        std::optional<TextStyle> style;  // replaces the kind's look
        std::optional<double> fontSize;  // replaces the size of the look
        int maxLines = 1;
        bool isCompact = false;          // no vertical padding
    };

    AppText(TextType type, const std::string& text, Options options, QWidget* parent = nullptr);
    AppText(TextType type, const std::string& text, QWidget* parent = nullptr);

    void setAppText(const std::string& text);
    // Takes another kind and options in place (a button's caption as its state changes).
    void restyle(TextType type, Options options);
    TextType type() const { return type_; }
    const Options& options() const { return options_; }
    const AppTextLook& look() const { return look_; }
    int maxLines() const { return options_.maxLines; }

    // A QFont and QColor for a look, for views that draw text themselves.
    static QFont fontOf(const AppTextLook& look, const QFont& base);
    static QColor colorOf(ArgbColor argb);

    // One line asks for the room of its whole text, not of what an earlier, narrower width left
    // of it: else each layout pass cuts it further, down to the ellipsis alone.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyText();

    TextType type_;
    Options options_;
    AppTextLook look_;
    std::string text_;
};

}  // namespace neska

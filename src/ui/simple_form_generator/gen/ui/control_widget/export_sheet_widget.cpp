/*
 * Shows a small sheet where the user picks an export format and then sends or saves the result.
 * The sheet does no exporting itself: it reports each step through its callbacks and waits.
 * Picking a format stores its code and marks its button, which is what lets the send and save
 * buttons act. A share then swaps those two buttons for a turning icon and calls out, and the
 * sheet stays in that state until finishProcessing is called. The icon buttons and the turning
 * icon paint themselves with glyphs of the icon font.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/export_sheet_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "base/services/translation_service.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"

namespace neska {

namespace {

constexpr const char* kChooserSelectFormatText = "3133^Select a format";
constexpr const char* kChooserProcessingText = "3123^Processing";
constexpr const char* kChooserSelectShareText = "3124^Select how to share";

QString chooserQs(const std::string& s) { return QString::fromStdString(s); }

// The pictures of the formats: the assets hold none, so they are icons of the icon font.
struct ExportFormatLook {
    // Must stand at the same position as in formatCodes(), since buttons are built from this table
    // but looked up by the index in that list.
    const char* code;
    const char* glyph;
    const char* name;  // for assistive technology
    int rotation;
    QRgb color;
};
constexpr ExportFormatLook kExportFormatLooks[] = {
    {"pdf", "picture_as_pdf", "PDF", 0, 0xFFD32F2F},
    {"pdf-landscape", "picture_as_pdf", "PDF landscape", 90, 0xFFD32F2F},
    {"excel", "grid_on", "Excel", 0, 0xFF1E7145},
    {"google-sheet", "table_chart", "Google Sheets", 0, 0xFF0F9D58},
};

}  // namespace

RotatingProcessingWidget::RotatingProcessingWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("rotatingProcessing");
    setFixedSize(40, 40);
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(360.0);
    animation_->setDuration(500);
    // A loop count of -1 repeats without end, one full turn each half second, so the icon turns
    // until the widget is destroyed.
    animation_->setLoopCount(-1);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        angle_ = v.toDouble();
        update();
    });
    animation_->start();
}

bool RotatingProcessingWidget::isTurning() const { return animation_->state() == QAbstractAnimation::Running; }

void RotatingProcessingWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre before the rotation, so the glyph, drawn around (0, 0), turns
    // on the spot instead of swinging around the corner.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(angle_);
    p.setFont(iconFont(32));
    p.setPen(Qt::black);
    p.drawText(QRectF(-20, -20, 40, 40), Qt::AlignCenter, QStringLiteral("sync"));
}

IconGlyphButton::IconGlyphButton(QString glyph, QString caption, int height, QWidget* parent)
    : QAbstractButton(parent), glyph_(std::move(glyph)), caption_(std::move(caption)), height_(height) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Reads the member, because the caption parameter has already been moved from.
    setAccessibleName(caption_);
    setFixedSize(sizeHint());
}

void IconGlyphButton::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QSize IconGlyphButton::sizeHint() const { return {height_, height_}; }

void IconGlyphButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (hasFocus()) {
        p.setPen(QPen(QColor(0x75, 0x75, 0x75), 2));
        p.setBrush(QColor(0x9E, 0x9E, 0x9E, 77));
        p.drawRoundedRect(box, 6, 6);
    }
    // The optional look comes in as dynamic properties. A button without them, such as send or
    // save, is drawn upright and black.
    const QVariant rotation = property("glyphRotation");
    const QVariant color = property("glyphColor");
    // The saved state is restored after the glyph, so the check mark below stays upright in its
    // corner even on a rotated button.
    p.save();
    p.translate(box.center());
    if (rotation.isValid()) p.rotate(rotation.toInt());
    p.setFont(iconFont(static_cast<int>(height_ * 0.75)));
    p.setPen(color.isValid() ? QColor::fromRgba(color.toUInt()) : QColor(Qt::black));
    p.drawText(QRectF(-height_ / 2.0, -height_ / 2.0, height_, height_), Qt::AlignCenter, glyph_);
    p.restore();
    if (selected_) {
        // The mark scales with the button: at height 60 it is a circle 24 wide, running from 35 to
        // 59 on both axes, with a check glyph of size 19.
        const double d = height_ * 0.4;
        const QRectF mark(box.right() - d, box.bottom() - d, d, d);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF2E7D32));
        p.drawEllipse(mark);
        p.setFont(iconFont(static_cast<int>(d * 0.8)));
        p.setPen(Qt::white);
        p.drawText(mark, Qt::AlignCenter, QStringLiteral("check"));
    }
}

const std::vector<std::string>& ExportSheetWidget::formatCodes() {
    static const std::vector<std::string> codes = {"pdf", "pdf-landscape", "excel", "google-sheet"};
    return codes;
}

ExportSheetWidget::ExportSheetWidget(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)) {
    setObjectName("exportSheet");
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    auto* title = new QLabel(chooserQs(TS::l(kChooserSelectFormatText)), this);
    title->setObjectName("exportTitle");
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    auto* formats = new QHBoxLayout;
    formats->setSpacing(12);
    formats->addStretch();
    for (const ExportFormatLook& look : kExportFormatLooks) {
        auto* b = new IconGlyphButton(QString::fromLatin1(look.glyph), QString::fromLatin1(look.name), 60, this);
        b->setObjectName(QStringLiteral("format_") + QString::fromLatin1(look.code));
        b->setProperty("glyphRotation", look.rotation);
        b->setProperty("glyphColor", static_cast<uint>(look.color));
        // The lambda keeps its own copy of the code, which it needs long after this loop has
        // ended.
        const std::string code = look.code;
        connect(b, &QAbstractButton::clicked, this, [this, code] { selectFormat(code); });
        formats->addWidget(b, 0, Qt::AlignBottom);
        formats_.push_back(b);
    }
    formats->addStretch();
    column->addLayout(formats);

    line_ = new QLabel(this);
    line_->setObjectName("exportLine");
    line_->setWordWrap(true);
    line_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(line_);
    showLine(TS::l(kChooserSelectShareText));

    shareRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(shareRow_);
    row->setContentsMargins(10, 0, 0, 0);
    row->setSpacing(20);
    send_ = new IconGlyphButton(QStringLiteral("send"), QStringLiteral("send"), 40, shareRow_);
    send_->setObjectName("exportSend");
    save_ = new IconGlyphButton(QStringLiteral("save"), QStringLiteral("save"), 40, shareRow_);
    save_->setObjectName("exportSave");
    connect(send_, &QAbstractButton::clicked, this, [this] { share(true); });
    connect(save_, &QAbstractButton::clicked, this, [this] { share(false); });
    row->addWidget(send_);
    row->addWidget(save_);
    row->addStretch();
    column->addWidget(shareRow_);
    // The fixed height keeps the sheet from shifting when the 40 pixel buttons are swapped for the
    // 40 pixel turning icon.
    shareRow_->setFixedHeight(44);
}

// Finds the button by the position of its code, so "excel" at index 2 gives formats_[2]. An
// unknown code gives null.
IconGlyphButton* ExportSheetWidget::formatButton(const std::string& code) const {
    const auto& codes = formatCodes();
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return formats_[i];
    return nullptr;
}

QString ExportSheetWidget::lineText() const { return line_->text(); }

void ExportSheetWidget::showLine(const std::string& text) { line_->setText(chooserQs(text)); }

// Ignores a code that has no button, so a code stored here can be looked up again without a null
// check. Choosing the current format again keeps it selected and still runs the callback.
void ExportSheetWidget::selectFormat(const std::string& code) {
    if (!formatButton(code)) return;
    format_ = code;
    const auto& codes = formatCodes();
    for (size_t i = 0; i < codes.size(); ++i) formats_[i]->setSelected(codes[i] == code);
    if (callbacks_.onFormatSelected) callbacks_.onFormatSelected(code);
}

void ExportSheetWidget::share(bool send) {
    // Nothing happens before a format is chosen, and a second request is dropped while one is
    // running.
    if (format_.empty() || processing_) return;
    processing_ = true;
    showLine(TS::l(kChooserProcessingText));
    // The buttons give way to the turning icon; the focus stays inside the chooser.
    const bool hadFocus = send_->hasFocus() || save_->hasFocus();
    // The focus had to be read before this, as hiding a focused widget takes the focus away from
    // it.
    send_->hide();
    save_->hide();
    turning_ = new RotatingProcessingWidget(shareRow_);
    static_cast<QHBoxLayout*>(shareRow_->layout())->insertWidget(0, turning_);
    turning_->show();
    if (hadFocus) formatButton(format_)->setFocus(Qt::OtherFocusReason);
    // The choice of send or save is reported before the export starts. Both calls come last, when
    // the processing state is complete, so a callback may call finishProcessing directly.
    if (callbacks_.onShareSelected) callbacks_.onShareSelected(send);
    if (callbacks_.onExport) callbacks_.onExport();
}

// Ends the processing state and brings the two buttons back. The message replaces the processing
// text, and an empty one brings back the share prompt. The chosen format is kept, so the user can
// share again at once. A call while nothing is running has no effect.
void ExportSheetWidget::finishProcessing(const std::string& message) {
    if (!processing_) return;
    processing_ = false;
    delete turning_;
    turning_ = nullptr;
    send_->show();
    save_->show();
    showLine(message.empty() ? TS::l(kChooserSelectShareText) : message);
}

}  // namespace neska

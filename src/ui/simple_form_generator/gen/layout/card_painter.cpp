#include "ui/simple_form_generator/gen/layout/card_painter.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "screens/simple_form_generator/app_text_style.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/shared_look.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"

namespace neska {

namespace {

// Above and below the band's texts, and before its first column.
constexpr double kCardPaintPadding = 8;
// An icon control's glyph, as the form draws it.
constexpr int kCardIconSize = 24;
constexpr ArgbColor kCardIconColor = 0xFF1967D2;
// An image control's picture, as high as the form's.
constexpr double kCardImageSize = 160;
// A tag's pill around its text, as the form draws it.
constexpr double kTagSide = 6;
constexpr double kTagBottom = 2;

bool isRowMarker(GenControlType type) {
    return type == GenControlType::row || type == GenControlType::startRow || type == GenControlType::endRow;
}

// The fonts of one paint or measure, each made and measured once: a list holds few distinct ones.
class CardFonts {
public:
    // plain: font 0, that of controls without a text style; the styled ones start from the
    // application's font, so that measuring and painting agree without a widget at hand.
    CardFonts(QFont plain, const QFontMetricsF& plainMetrics) {
        entries_.push_back({std::move(plain), plainMetrics, {}});
    }

    int styled(const TextStyle& style) {
        QFont font;
        if (style.fontFamily && !style.fontFamily->empty()) font.setFamily(QString::fromStdString(*style.fontFamily));
        if (style.fontSize && *style.fontSize > 0)
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(*style.fontSize))));
        font.setBold(style.fontWeight.value_or(400) >= 600);
        font.setItalic(style.italic);
        return find(font);
    }

    int icon(int pixelSize) { return find(iconFont(pixelSize)); }

    const QFont& font(int i) const { return entries_[static_cast<std::size_t>(i)].font; }
    const QFontMetricsF& metrics(int i) const { return entries_[static_cast<std::size_t>(i)].metrics; }

private:
    struct Entry {
        QFont font;
        QFontMetricsF metrics;
        QString key;
    };

    int find(const QFont& font) {
        const QString key = font.key();
        for (std::size_t i = 1; i < entries_.size(); ++i)
            if (entries_[i].key == key) return static_cast<int>(i);
        entries_.push_back({font, QFontMetricsF(font), key});
        return static_cast<int>(entries_.size() - 1);
    }

    std::vector<Entry> entries_;
};

using CardLine = std::vector<CardPiece>;

Qt::Alignment textAlignmentOf(GenTextAlign align) {
    switch (align) {
        case GenTextAlign::right: return Qt::AlignRight;
        case GenTextAlign::center: return Qt::AlignHCenter;
        case GenTextAlign::start: return Qt::AlignLeading;
        case GenTextAlign::end: return Qt::AlignTrailing;
        case GenTextAlign::justify:
        case GenTextAlign::left: break;
    }
    return Qt::AlignLeft;
}

// As the form's icon control places its glyph: centred unless it names a side.
Qt::Alignment iconAlignmentOf(GenTextAlign align) {
    switch (align) {
        case GenTextAlign::start:
        case GenTextAlign::left: return Qt::AlignLeft;
        case GenTextAlign::end:
        case GenTextAlign::right: return Qt::AlignRight;
        default: return Qt::AlignHCenter;
    }
}

std::optional<GenIcon> iconOf(const GenControl& c) {
    if (c.value.is<GenIcon>()) return c.value.get<GenIcon>();
    if (c.initialValue.is<GenIcon>()) return c.initialValue.get<GenIcon>();
    return c.icon;
}

std::string imagePathOf(const GenControl& c) {
    if (c.value.is<std::string>() && !c.value.get<std::string>().empty()) return c.value.get<std::string>();
    return c.initialValue.is<std::string>() ? c.initialValue.get<std::string>() : std::string();
}

// A picture file read once while it stays the same file: cards are painted again at every hover.
QPixmap cardImage(const QString& file) {
    if (file.isEmpty()) return {};
    const QFileInfo info(file);
    const QString key = QStringLiteral("card-image:") + file + ':' +
                        QString::number(info.lastModified().toMSecsSinceEpoch()) + ':' + QString::number(info.size());
    QPixmap picture;
    if (QPixmapCache::find(key, &picture)) return picture;
    if (!picture.load(file)) return {};
    QPixmapCache::insert(key, picture);
    return picture;
}

// The size the picture takes in a cell of that width: fitted into the width and the form's
// picture height; the empty picture is a square.
QSizeF imageSize(const CardPiece& piece, QSizeF box) {
    const QPixmap picture = cardImage(piece.imageFile);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        const double side = std::min(box.width(), box.height());
        return {side, side};
    }
    return QSizeF(picture.size()).scaled(box, Qt::KeepAspectRatio);
}

double imageHeight(const CardPiece& piece, double width) {
    if (width <= 0) return kCardImageSize;
    return imageSize(piece, QSizeF(width, kCardImageSize)).height();
}

std::optional<CardPiece> pieceOf(const GenControl& c, CardFonts& fonts) {
    CardPiece piece;
    if (c.controlType == GenControlType::image) {
        // Its path is where the picture lies, never a text to show.
        piece.isImage = true;
        if (const std::optional<std::string> file = imageControlPicture(imagePathOf(c), SessionService::dbName()))
            piece.imageFile = QString::fromStdString(*file);
        piece.align = textAlignmentOf(c.textAlign);
        return piece;
    }
    if (c.controlType == GenControlType::icon) {
        const std::optional<GenIcon> icon = iconOf(c);
        if (!icon || icon->name.empty()) return std::nullopt;
        const int size = c.textStyle && c.textStyle->fontSize && *c.textStyle->fontSize > 0
                             ? static_cast<int>(std::lround(*c.textStyle->fontSize))
                             : kCardIconSize;
        piece.text = QString::fromStdString(icon->name);
        piece.font = fonts.icon(size);
        piece.color = cardColor(icon->color.value_or(kCardIconColor));
        piece.align = iconAlignmentOf(c.textAlign);
        piece.isIcon = true;
        return piece;
    }
    if (c.controlType == GenControlType::circleAvatar) {
        // The disc and its initials; a picture named by the value is the form's alone (a file
        // look-up per paint would not be cheap).
        piece.text = QString::fromStdString(c.label);
        piece.discFill = cardColor(c.backColor.value_or(DefaultTemplateTheme::avatarBackground));
        piece.discRadius = c.maxLength == 0 ? 20 : static_cast<double>(c.maxLength);
        if (c.textStyle) {
            piece.font = fonts.styled(*c.textStyle);
            if (c.textStyle->color) piece.color = cardColor(*c.textStyle->color);
        }
        return piece;
    }
    // A button with a look of its own on a card (a status badge) is drawn as a pill in its colours;
    // one of the two standard looks stays a text.
    const bool ownLook = c.buttonStyle && c.buttonStyle != ButtonStyles::mainStyle() &&
                         c.buttonStyle != ButtonStyles::otherStyle() && !c.buttonStyle->backColor.empty();
    if (c.controlType == GenControlType::button && ownLook) {
        if (c.label.empty()) return std::nullopt;
        piece.text = QString::fromStdString(c.label);
        piece.font = fonts.styled(c.buttonStyle->textStyle);
        piece.color = cardColor(c.buttonStyle->foreColor);
        piece.tagFill = cardColor(c.buttonStyle->backColor.front());
        piece.pill = true;
        return piece;
    }
    const std::string value = valueText(c.value);
    const std::string text = !value.empty() ? value : c.label;
    if (text.empty()) return std::nullopt;
    piece.text = QString::fromStdString(text);
    if (c.textStyle) {
        piece.font = fonts.styled(*c.textStyle);
        if (c.textStyle->color) piece.color = cardColor(*c.textStyle->color);
    }
    piece.align = textAlignmentOf(c.textAlign);
    if (c.isTag) {
        const std::optional<ArgbColor> fill =
            c.backColor ? c.backColor : (c.textStyle ? c.textStyle->backgroundColor : std::nullopt);
        if (fill) piece.tagFill = cardColor(*fill);
        piece.pill = true;
        return piece;
    }
    // A light text on a coloured ground (a state shown as a tag) needs its ground drawn.
    if (c.textStyle && c.textStyle->backgroundColor) {
        piece.tagFill = cardColor(*c.textStyle->backgroundColor);
        return piece;
    }
    piece.wrap = c.isMultiline || (c.maxLines && *c.maxLines > 1);
    if (c.maxLines && *c.maxLines > 0) piece.maxLines = c.maxLines;
    return piece;
}

// The closing marker of the pop-up group opened at i, as a form lays it out: the next shown
// pop-up control, else the last control.
std::size_t popupGroupEnd(const GenControls& controls, std::size_t i) {
    for (std::size_t k = i + 1; k < controls.size(); ++k)
        if (controls[k] && controls[k]->controlType == GenControlType::popupForm && controls[k]->isVisible) return k;
    return controls.size();
}

// A column's lines, top to bottom: one per shown control, the controls between two row markers
// side by side on one.
// owners: when given, the control of each piece, line by line as the pieces.
std::vector<CardLine> columnLines(const GenCardColumn& column, CardFonts& fonts,
                                  std::vector<GenControls>* owners = nullptr) {
    std::vector<CardLine> lines;
    bool inRow = false;
    CardLine row;
    GenControls rowOwners;
    auto endLine = [&](CardLine line, GenControls of) {
        lines.push_back(std::move(line));
        if (owners) owners->push_back(std::move(of));
    };
    const GenControls& controls = column.controls;
    // The controls inside a pop-up group are the pop-up's, never the card's.
    std::optional<std::size_t> groupEnd;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (groupEnd && i <= *groupEnd) continue;
        groupEnd.reset();
        const GenControlPtr& c = controls[i];
        if (!c) continue;
        if (c->controlType == GenControlType::popupForm) groupEnd = popupGroupEnd(controls, i);
        if (isRowMarker(c->controlType)) {
            if (inRow && !row.empty()) endLine(std::move(row), std::move(rowOwners));
            row.clear();
            rowOwners.clear();
            inRow = !inRow;
            continue;
        }
        if (!c->isVisible || c->controlType == GenControlType::stick) continue;
        std::optional<CardPiece> piece = pieceOf(*c, fonts);
        if (!piece) continue;
        if (inRow) {
            row.push_back(std::move(*piece));
            rowOwners.push_back(c);
        } else {
            endLine(CardLine{std::move(*piece)}, GenControls{c});
        }
    }
    if (!row.empty()) endLine(std::move(row), std::move(rowOwners));
    return lines;
}

double pieceHeight(const CardPiece& piece, const CardFonts& fonts, double width) {
    if (piece.isImage) return imageHeight(piece, width);
    const QFontMetricsF& m = fonts.metrics(piece.font);
    if (piece.discFill) return std::max(2 * piece.discRadius, m.height());
    if (piece.tagFill) return m.height() + (piece.pill ? kTagBottom : 0);
    if (!piece.wrap || width <= 0) return m.height();
    double h = m.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | piece.align, piece.text).height();
    if (piece.maxLines) h = std::min(h, *piece.maxLines * m.lineSpacing());
    return std::max(h, m.height());
}

// The widths of a line's pieces: an icon or a disc keeps its own width (and a gap after it), the
// other pieces share the rest; a line of only such pieces, or one too narrow for them, shares all.
std::vector<double> pieceWidths(const CardLine& line, const CardFonts& fonts, double width) {
    constexpr double kGap = 6;
    std::vector<double> widths(line.size(), 0);
    double fixed = 0;
    std::size_t shared = 0;
    for (std::size_t k = 0; k < line.size(); ++k) {
        const CardPiece& piece = line[k];
        if (piece.isIcon) widths[k] = fonts.metrics(piece.font).height() + kGap;
        else if (piece.discFill) widths[k] = 2 * piece.discRadius + kGap;
        else ++shared;
        fixed += widths[k];
    }
    if (shared == 0 || shared == line.size() || fixed >= width) {
        std::fill(widths.begin(), widths.end(), line.empty() ? width : width / static_cast<double>(line.size()));
        return widths;
    }
    for (std::size_t k = 0; k < line.size(); ++k)
        if (widths[k] == 0) widths[k] = (width - fixed) / static_cast<double>(shared);
    return widths;
}

double lineHeight(const CardLine& line, const CardFonts& fonts, double width) {
    double h = 0;
    const std::vector<double> widths = pieceWidths(line, fonts, width);
    for (std::size_t k = 0; k < line.size(); ++k) h = std::max(h, pieceHeight(line[k], fonts, widths[k]));
    return h;
}

double columnHeight(const std::vector<CardLine>& lines, const CardFonts& fonts, double width) {
    double h = 0;
    for (const CardLine& line : lines) h += lineHeight(line, fonts, width);
    return h;
}

// The picture fitted into the box, placed by the alignment and centred in height; a picture that
// cannot be read is the form's empty picture, a grey square with an image sign.
void paintImage(QPainter& p, const CardPiece& piece, const QRectF& box) {
    const QPixmap picture = cardImage(piece.imageFile);
    const QSizeF size = imageSize(piece, box.size());
    const double x = piece.align & Qt::AlignRight     ? box.right() - size.width()
                     : piece.align & Qt::AlignHCenter ? box.left() + (box.width() - size.width()) / 2
                                                      : box.left();
    const QRectF target(QPointF(x, box.top() + (box.height() - size.height()) / 2), size);
    p.save();
    if (!picture.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(target, picture, QRectF(picture.rect()));
    } else {
        p.fillRect(target, QColor(0xF0, 0xF0, 0xF0));
        p.setPen(QColor(0xB0, 0xB0, 0xB0));
        p.setFont(iconFont(64));
        p.drawText(target, Qt::AlignCenter, QStringLiteral("image"));
    }
    p.restore();
}

void paintPiece(QPainter& p, const CardPiece& piece, const CardFonts& fonts, const QRectF& box,
                const QColor& textColor) {
    if (box.width() <= 0) return;
    if (piece.isImage) {
        paintImage(p, piece, box);
        return;
    }
    p.setFont(fonts.font(piece.font));
    p.setPen(piece.color.value_or(textColor));
    if (piece.wrap) {
        p.save();
        p.setClipRect(box, Qt::IntersectClip);
        p.drawText(box, piece.align | Qt::AlignTop | Qt::TextWordWrap, piece.text);
        p.restore();
        return;
    }
    if (piece.discFill) {
        const double d = std::min({2 * piece.discRadius, box.width(), box.height()});
        const QRectF disc(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(*piece.discFill);
        p.drawEllipse(disc);
        p.restore();
        p.drawText(disc, Qt::AlignCenter | Qt::TextSingleLine, piece.text);
        return;
    }
    if (piece.tagFill) {
        // A ground as wide as its text (a pill with room at its round ends), placed by the alignment.
        const QFontMetricsF& m = fonts.metrics(piece.font);
        const double side = piece.pill ? kTagSide : 0;
        const QString shown = m.elidedText(piece.text, Qt::ElideRight, std::max(0.0, box.width() - 2 * side));
        const double w = std::min(box.width(), m.horizontalAdvance(shown) + 2 * side);
        const double h = std::min(box.height(), m.height() + (piece.pill ? kTagBottom : 0));
        const double x = piece.align & Qt::AlignRight     ? box.right() - w
                         : piece.align & Qt::AlignHCenter ? box.left() + (box.width() - w) / 2
                                                   : box.left();
        const QRectF pill(x, box.top() + (box.height() - h) / 2, w, h);
        const double radius = piece.pill ? std::min(pill.height(), pill.width()) / 2 : 0;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(*piece.tagFill);
        p.drawRoundedRect(pill, radius, radius);
        p.restore();
        p.drawText(pill.adjusted(side, 0, -side, piece.pill ? -kTagBottom : 0), Qt::AlignCenter | Qt::TextSingleLine,
                   shown);
        return;
    }
    // An icon's name is its glyph: cut short it would spell letters.
    const QString shown =
        piece.isIcon ? piece.text : fonts.metrics(piece.font).elidedText(piece.text, Qt::ElideRight, box.width());
    p.drawText(box, piece.align | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace

QColor cardColor(ArgbColor argb) { return QColor::fromRgba(static_cast<QRgb>(argb)); }

QString cardColumnText(const GenCardColumn& column) {
    QStringList lines;
    const GenControls& controls = column.controls;
    std::optional<std::size_t> groupEnd;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (groupEnd && i <= *groupEnd) continue;
        groupEnd.reset();
        const GenControlPtr& c = controls[i];
        if (c && c->controlType == GenControlType::popupForm) groupEnd = popupGroupEnd(controls, i);
        if (!c || !c->isVisible) continue;
        const std::string value = valueText(c->value);
        const std::string text = !value.empty() ? value : c->label;
        if (!text.empty()) lines << QString::fromStdString(text);
    }
    return lines.join('\n');
}

int cardContentHeight(const CardLogic& logic, const QFontMetrics& metrics) {
    double padding = 0;
    double content = metrics.height();
    if (logic.card) {
        const CardWidths widths = logic.widths();
        for (const CardColumnBox& box : widths.columns) padding = std::max(padding, box.verticalPadding);
        CardFonts fonts{QFont(), QFontMetricsF(metrics)};
        const auto& columns = logic.card->columns;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const double width = i < widths.columns.size() ? std::max(0.0, widths.columns[i].width) : 0;
            content = std::max(content, columnHeight(columnLines(columns[i], fonts), fonts, width));
        }
    }
    return static_cast<int>(std::ceil(content)) + 2 * static_cast<int>(kCardPaintPadding + padding);
}

double cardContentWidth(const CardLogic& logic) {
    double width = 0;
    if (logic.card)
        for (const CardColumnBox& box : logic.widths().columns) width += std::max(0.0, box.width);
    return width;
}

CardPicture cardPictureOf(const CardLogic& logic, const QFont& plain) {
    CardPicture picture;
    picture.look = logic.look();
    if (!logic.card) return picture;
    const CardWidths widths = logic.widths();
    picture.fixedAllowance = widths.fixedAllowance;
    picture.widths = widths.columns;
    CardFonts fonts(plain, QFontMetricsF(plain));
    const auto& columns = logic.card->columns;
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::vector<CardLine> lines = columnLines(columns[i], fonts);
        for (size_t l = 0; l < lines.size(); ++l)
            for (CardPiece piece : lines[l]) {
                // The font by what it is: its place in this picture's font list says nothing.
                const QString font = fonts.font(piece.font).key();
                piece.font = 0;
                picture.pieces.push_back({static_cast<int>(i), static_cast<int>(l), font, std::move(piece)});
            }
    }
    return picture;
}

// Each piece of the card's columns with its control and its box inside rect, as a paint places
// them; visit answers true to stop.
static void eachPlacedPiece(const QRectF& rect, const CardLogic& logic, CardFonts& fonts,
                     const std::function<bool(const CardPiece&, const GenControlPtr&, const QRectF&)>& visit) {
    if (!logic.card) return;
    const double left = rect.left(), right = rect.right() + 1, top = rect.top();
    const CardWidths widths = logic.widths();
    const auto& columns = logic.card->columns;
    double x = left + kCardPaintPadding;
    for (size_t i = 0; i < columns.size() && i < widths.columns.size(); ++i) {
        const CardColumnBox& box = widths.columns[i];
        const double w = std::max(0.0, box.width);
        const double pad = kCardPaintPadding + box.verticalPadding;
        const QRectF cell(x, top + pad, std::max(0.0, std::min(w, right - x - kCardPaintPadding)),
                          std::max(0.0, rect.height() - 2 * pad));
        x += w;
        std::vector<GenControls> owners;
        const std::vector<CardLine> lines = columnLines(columns[i], fonts, &owners);
        if (lines.empty() || cell.width() <= 0) continue;
        double y = cell.top() + std::max(0.0, (cell.height() - columnHeight(lines, fonts, cell.width())) / 2);
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const CardLine& row = lines[l];
            const std::vector<double> pieceWidth = pieceWidths(row, fonts, cell.width());
            const double h = lineHeight(row, fonts, cell.width());
            double pieceLeft = cell.left();
            for (std::size_t k = 0; k < row.size(); ++k) {
                if (visit(row[k], owners[l][k], QRectF(pieceLeft, y, pieceWidth[k], h))) return;
                pieceLeft += pieceWidth[k];
            }
            y += h;
        }
    }
}

void paintCard(QPainter& p, const QRectF& rect, const CardLogic& logic, CardPointerState pointer,
               const QColor& textColor) {
    p.save();
    const CardLook look = logic.look();
    ArgbColor background = look.background;
    if (pointer.pressed) background = look.pressed;
    else if (pointer.hovered && !logic.isFocused && !logic.isSelected) background = look.hover;
    p.fillRect(rect, cardColor(background));
    QPen line(cardColor(look.lineColor));
    line.setWidthF(look.lineWidth);
    p.setPen(line);
    const double left = rect.left(), right = rect.right() + 1, top = rect.top(), bottom = rect.bottom() + 1;
    p.drawLine(QPointF(left, top + 0.5), QPointF(right, top + 0.5));
    if (look.bottomLine) p.drawLine(QPointF(left, bottom - 0.5), QPointF(right, bottom - 0.5));
    if (look.sideBorders) {
        p.drawLine(QPointF(left + 0.5, top), QPointF(left + 0.5, bottom));
        p.drawLine(QPointF(right - 0.5, top), QPointF(right - 0.5, bottom));
    }
    if (logic.card) {
        CardFonts fonts(p.font(), QFontMetricsF(p.font()));
        eachPlacedPiece(rect, logic, fonts, [&](const CardPiece& piece, const GenControlPtr&, const QRectF& box) {
            paintPiece(p, piece, fonts, box, textColor);
            return false;
        });
    }
    p.restore();
}

GenControlPtr cardControlAt(const CardLogic& logic, const QRectF& rect, QPointF point, const QFont& plain) {
    if (!logic.card || !rect.contains(point)) return nullptr;
    CardFonts fonts(plain, QFontMetricsF(plain));
    GenControlPtr found;
    eachPlacedPiece(rect, logic, fonts, [&](const CardPiece&, const GenControlPtr& control, const QRectF& box) {
        if (!control || !control->validate || !box.contains(point)) return false;
        found = control;
        return true;
    });
    return found;
}

QRectF cardControlBox(const CardLogic& logic, const QRectF& rect, const GenControlPtr& control, const QFont& plain) {
    QRectF box;
    if (!logic.card || !control) return box;
    CardFonts fonts(plain, QFontMetricsF(plain));
    eachPlacedPiece(rect, logic, fonts, [&](const CardPiece&, const GenControlPtr& owner, const QRectF& piece) {
        if (owner == control) box = box.isNull() ? piece : box.united(piece);
        return false;
    });
    return box;
}

}  // namespace neska

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "screens/simple_form_generator/card_logic.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/card_painter.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"

namespace neska {
namespace card_painter_test {

constexpr int kColumnWidth = 300;
constexpr int kCardWidth = kColumnWidth + 16;
// The painter's own font: smaller than the styled texts, so that a height counted in it falls short.
constexpr int kPlainPixels = 12;

QFont plainFont() {
    QFont f;
    f.setPixelSize(kPlainPixels);
    return f;
}

TextStyle styleOf(ArgbColor color, int weight = 400, double size = 16) {
    TextStyle s;
    s.color = color;
    s.fontWeight = weight;
    s.fontSize = size;
    return s;
}

GenControlPtr textOf(std::string text, TextStyle style, GenTextAlign align = GenTextAlign::left) {
    return GenControl::text(std::move(text), {.textAlign = align, .textStyle = style});
}

struct Painted {
    QImage image;
    int height = 0;
};

// One card of one fixed column, painted white at the height the card asks for.
Painted paintColumn(GenControls controls) {
    auto logic = std::make_shared<CardLogic>();
    GenCardArgs args;
    args.backColor = std::vector<ArgbColor>{0xFFFFFFFF};
    logic->card = GenCard::make({GenCardColumn::fixedWidth(std::move(controls), kColumnWidth)}, 1, args);
    logic->viewportWidth = kCardWidth;
    const QFont font = plainFont();
    Painted out;
    out.height = cardContentHeight(*logic, QFontMetrics(font));
    out.image = QImage(kCardWidth, std::max(1, out.height), QImage::Format_ARGB32);
    out.image.fill(Qt::white);
    QPainter p(&out.image);
    p.setFont(font);
    paintCard(p, QRectF(0, 0, kCardWidth, out.height), *logic, {}, Qt::black);
    return out;
}

// The ink inside the card (the 1-px lines at its edges left out).
struct Ink {
    int pixels = 0;
    double weight = 0;  // how dark, summed
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    bool any() const { return pixels > 0; }
};

template <class Keep>
Ink inkOf(const QImage& image, Keep keep) {
    Ink ink;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x) {
            const QColor c = image.pixelColor(x, y);
            const int dark = 255 * 3 - c.red() - c.green() - c.blue();
            if (dark < 60 || !keep(c)) continue;
            ++ink.pixels;
            ink.weight += dark;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

Ink allInk(const QImage& image) {
    return inkOf(image, [](const QColor&) { return true; });
}

bool reddish(const QColor& c) { return c.red() - std::max(c.green(), c.blue()) > 60; }
bool bluish(const QColor& c) { return c.blue() - std::max(c.red(), c.green()) > 60; }
bool greenish(const QColor& c) { return c.green() - std::max(c.red(), c.blue()) > 40; }

class CardPainterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
};

TEST_F(CardPainterTest, TextsKeepTheirColourWeightAndAlignment) {
    // Colour: every inked pixel of a red line is of red, none black or grey.
    const Ink red = allInk(paintColumn({textOf("Payment overdue", styleOf(0xFFD32F2F))}).image);
    const Ink redOnly = inkOf(paintColumn({textOf("Payment overdue", styleOf(0xFFD32F2F))}).image, reddish);
    ASSERT_GT(red.pixels, 30);
    EXPECT_GT(redOnly.pixels, red.pixels / 2);
    EXPECT_EQ(inkOf(paintColumn({textOf("Payment overdue", styleOf(0xFFD32F2F))}).image,
                    [](const QColor& c) { return std::abs(c.red() - c.green()) < 30 && c.red() < 160; })
                  .pixels,
              0);

    // Weight: bold spends clearly more ink on the same text.
    const Ink normal = allInk(paintColumn({textOf("Total 1234.50", styleOf(0xFF000000, 400))}).image);
    const Ink bold = allInk(paintColumn({textOf("Total 1234.50", styleOf(0xFF000000, 700))}).image);
    EXPECT_GT(bold.weight, normal.weight * 1.15);

    // Alignment: a right-aligned amount sits in the right half of its cell, a default one in the left.
    const double middle = 8 + kColumnWidth / 2.0;
    const Ink right = allInk(paintColumn({textOf("1.234,50", styleOf(0xFF000000), GenTextAlign::right)}).image);
    const Ink left = allInk(paintColumn({textOf("1.234,50", styleOf(0xFF000000))}).image);
    ASSERT_TRUE(right.any() && left.any());
    EXPECT_GT(right.left, middle);
    EXPECT_GT(right.right, 8 + kColumnWidth - 12);
    EXPECT_LT(left.right, middle);

    // A text longer than its cell stays on one line, cut short inside it.
    const Ink longText = allInk(paintColumn({textOf(std::string(200, 'W'), styleOf(0xFF000000))}).image);
    EXPECT_LE(longText.right, 8 + kColumnWidth);
    EXPECT_LT(longText.bottom - longText.top, 2 * QFontMetrics(plainFont()).height() + 8);
}

TEST_F(CardPainterTest, AnIconControlDrawsItsGlyphNotItsName) {
    if (QFontInfo(iconFont(24)).family() != QString::fromLatin1(kIconFontFamily))
        GTEST_SKIP() << "the icon font is not installed";
    const ArgbColor green = 0xFF2E7D32;
    const QImage icon =
        paintColumn({GenControl::iconControl(GenIcon{"mode_edit", green})}).image;
    TextStyle asText = styleOf(green, 400, 24);
    const QImage name = paintColumn({textOf("mode_edit", asText)}).image;
    const Ink glyph = allInk(icon);
    const Ink letters = allInk(name);
    ASSERT_TRUE(glyph.any() && letters.any());
    // One square glyph, far narrower than the nine letters of its name, and in the icon's colour.
    EXPECT_LE(glyph.right - glyph.left, 26);
    EXPECT_GT(letters.right - letters.left, 2 * (glyph.right - glyph.left));
    EXPECT_GT(inkOf(icon, greenish).pixels, glyph.pixels / 2);
    // The icon control stands at the end of its cell, as the form places it.
    EXPECT_GT(glyph.left, 8 + kColumnWidth / 2);
}

TEST_F(CardPainterTest, AnIconBesideATextKeepsItsOwnWidthAndTheTextFollowsIt) {
    if (QFontInfo(iconFont(24)).family() != QString::fromLatin1(kIconFontFamily))
        GTEST_SKIP() << "the icon font is not installed";
    const Painted card =
        paintColumn({GenControl::row(), GenControl::iconControl(GenIcon{"person", 0xFF2E7D32}),
                     GenControl::horizontalSpace(), textOf("All customers", styleOf(0xFFC62828, 400, 13)),
                     GenControl::row()});
    const Ink icon = inkOf(card.image, greenish);
    const Ink text = inkOf(card.image, reddish);
    ASSERT_TRUE(icon.any() && text.any());
    // Both at the start of the card, the text just after the icon (not half the card away).
    EXPECT_LT(icon.right, text.left);
    EXPECT_LT(text.left - icon.right, 16);
    EXPECT_LT(text.left, 8 + kColumnWidth / 4);
}

TEST_F(CardPainterTest, TheCardIsTallEnoughForEveryLineAndARowSharesOne) {
    const TextStyle big = styleOf(0xFF000000, 400, 20);
    const double line = QFontMetricsF([&] {
                         QFont f;
                         f.setPixelSize(20);
                         return f;
                     }())
                         .height();
    // Three lines, then a row of two controls side by side: four lines in all.
    const Painted card = paintColumn({textOf("Acme Trading", big), textOf("Main Street 1", big),
                                      textOf("2000 Antwerp", big), GenControl::row(), textOf("Balance", big),
                                      textOf("1.234,50", styleOf(0xFF1565C0, 400, 20), GenTextAlign::right),
                                      GenControl::row()});
    EXPECT_GE(card.height, 4 * line + 16);
    EXPECT_LT(card.height, 5 * line + 16);
    // The last line is painted inside the card, its two parts on one line.
    const Ink amount = inkOf(card.image, bluish);
    const Ink all = allInk(card.image);
    ASSERT_TRUE(amount.any());
    EXPECT_GT(amount.left, 8 + kColumnWidth / 2);
    EXPECT_LT(amount.bottom, card.height - 4);
    EXPECT_GE(amount.top, all.bottom - line);
    EXPECT_EQ(all.bottom, std::max(all.bottom, amount.bottom));
    const Ink balance = inkOf(card.image, [](const QColor& c) { return !bluish(c); });
    EXPECT_GE(balance.bottom, amount.top);
}

TEST_F(CardPainterTest, AHiddenPopupGroupTakesNoPlaceAndNoInkOnTheCard) {
    const TextStyle big = styleOf(0xFF000000, 400, 20);
    const Painted plain = paintColumn({textOf("Ann", big)});
    // The pop-up's text, field and row of buttons are its own: the card shows the name alone.
    GenControlPtr begin = GenControl::popupFormBegin("popup-begin1", "Ann", {.isVisible = false, .key = "popup-begin1"});
    const Painted withPopup = paintColumn(
        {textOf("Ann", big), begin, textOf("Enter the password for Ann", styleOf(0xFF1565C0, 400, 20)),
         GenControl::textField("password1", "Password"), GenControl::startRow(),
         GenControl::buttonFunction(" Ok ", nullptr), GenControl::buttonFunction(" Cancel ", nullptr),
         GenControl::endRow(), GenControl::popupFormEnd()});
    EXPECT_EQ(withPopup.height, plain.height);
    EXPECT_FALSE(inkOf(withPopup.image, bluish).any());
    EXPECT_EQ(withPopup.image, plain.image);
    GenCardColumn column = GenCardColumn::fixedWidth({textOf("Ann", big), begin, textOf("Enter", big),
                                                      GenControl::popupFormEnd(), textOf("after", big)},
                                                     kColumnWidth);
    EXPECT_EQ(cardColumnText(column).toStdString(), "Ann\nafter");
}

TEST_F(CardPainterTest, LightTextsStandOnTheirOwnGround) {
    // White initials or tags on a blue ground: the ground is drawn, and the text shows on it.
    const ArgbColor blue = 0xFF1565C0;
    const TextStyle white = styleOf(0xFFFFFFFF, 700, 12);
    TextStyle onBlue = white;
    onBlue.backgroundColor = blue;
    GenControlPtr tag = GenControl::tag("DLV", white);
    tag->backColor = blue;
    struct Case {
        const char* name;
        GenControlPtr control;
    };
    GenControlPtr badge = GenControl::buttonFunction("TODO", {});
    badge->buttonStyle = Field::buttonStyleSmall(blue);
    const std::vector<Case> cases{{"avatar", GenControl::circleAvatar(blue, "ca1", "VF", white)},
                                  {"tag", tag},
                                  {"text on a ground", textOf(" SENT ", onBlue, GenTextAlign::right)},
                                  {"a status badge", badge}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = paintColumn({c.control}).image;
        const Ink ground = inkOf(image, bluish);
        ASSERT_GT(ground.pixels, 60);
        // The middle of the ground: inside a disc or a pill, away from the page around them.
        const int w = ground.right - ground.left, h = ground.bottom - ground.top;
        int light = 0;
        for (int y = ground.top + h / 4; y <= ground.bottom - h / 4; ++y)
            for (int x = ground.left + w / 4; x <= ground.right - w / 4; ++x)
                if (image.pixelColor(x, y).lightness() > 200) ++light;
        EXPECT_GT(light, 15);
    }
}

}  // namespace card_painter_test
}  // namespace neska

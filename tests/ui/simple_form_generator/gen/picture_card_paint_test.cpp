#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "model/om_api/attachment.h"
#include "screens/simple_form_generator/card_logic.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/gen_item/item_picture.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/item_picture_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/card_painter.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"

namespace neska {
namespace picture_card_paint_test {

constexpr int kCardWidth = 640;

struct Painted {
    QImage image;
    int height = 0;
};

Painted paint(GenCardPtr card) {
    auto logic = std::make_shared<CardLogic>();
    logic->card = std::move(card);
    logic->viewportWidth = kCardWidth;
    QFont font;
    font.setPixelSize(12);
    Painted out;
    out.height = cardContentHeight(*logic, QFontMetrics(font));
    out.image = QImage(kCardWidth, std::max(1, out.height), QImage::Format_ARGB32);
    out.image.fill(Qt::white);
    QPainter p(&out.image);
    p.setFont(font);
    paintCard(p, QRectF(0, 0, kCardWidth, out.height), *logic, {}, Qt::black);
    return out;
}

// The pixels of the card (its 1-px edges left out) that keep says are of a kind, and their box.
struct Ink {
    int pixels = 0;
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};

template <class Keep>
Ink inkOf(const QImage& image, Keep keep) {
    Ink ink;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x) {
            if (!keep(image.pixelColor(x, y))) continue;
            ++ink.pixels;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

bool greenish(const QColor& c) { return c.green() > 150 && c.red() < 80 && c.blue() < 80; }
// The card's text colour.
bool blackish(const QColor& c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; }
// The empty picture's grey ground.
bool emptyGround(const QColor& c) { return c.red() == 0xF0 && c.green() == 0xF0 && c.blue() == 0xF0; }

class PictureCardPaintTest : public test::FolderTest {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        test::FolderTest::SetUp();
        AttachmentLDAO::clearCache();
        attach = FileTools::getDbDataAttachDir("acme");
    }
    // A green picture of 240 x 160 at that path.
    static void writeGreen(const std::filesystem::path& file) {
        QImage green(240, 160, QImage::Format_RGB32);
        green.fill(QColor(0x20, 0xC0, 0x20));
        ASSERT_TRUE(green.save(QString::fromStdString(file.string()), "PNG"));
    }
    static GenCardPtr oneImage(const std::string& path) {
        return GenCard::make({GenCardColumn::fixedWidth({GenControl::image(path, {})}, 400)}, 1, GenCardArgs{});
    }

    std::filesystem::path attach;
};

// An image control on a card draws the file its path names, never the path; what it may not
// draw (a missing file, a file outside the folder's pictures and attachments) is the empty
// picture.
TEST_F(PictureCardPaintTest, AnImageControlDrawsItsPictureNotItsPath) {
    writeGreen(attach / "AB12-41.png");
    writeGreen(FileTools::getDbDataPicturesDir("acme") / "logo.png");
    const std::filesystem::path outside = logs.path() / "outside.png";
    writeGreen(outside);
    struct Case {
        std::string path;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {(attach / "AB12-41.png").string(), true},
        {"logo.png", true},
        {(attach / "missing.png").string(), false},
        {outside.string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Painted card = paint(oneImage(c.path));
        EXPECT_EQ(inkOf(card.image, blackish).pixels, 0) << "a text is drawn";
        const Ink green = inkOf(card.image, greenish);
        const Ink empty = inkOf(card.image, emptyGround);
        if (c.drawn) {
            // Fitted into the card's picture height: 240 x 160 stays whole.
            EXPECT_GE(green.right - green.left + 1, 239);
            EXPECT_GE(green.bottom - green.top + 1, 159);
            EXPECT_EQ(empty.pixels, 0);
        } else {
            EXPECT_EQ(green.pixels, 0);
            EXPECT_GT(empty.pixels, 100 * 100);
        }
        EXPECT_GE(card.height, 160);
    }
}

// The picture screens' cards as the form shows them: the picture in the first column with its
// delete icon at the card's end; a missing file's three sentences each on its line, whole.
TEST_F(PictureCardPaintTest, APictureCardShowsThePictureOrTheWholeMissingText) {
    const PictureOwner owner{false, "AB12", PictureCards::attachDirSlash()};
    Attachment shown = test::must(ItemPictureLDAO::add("AB12"));
    shown.path = ItemPictureLDAO::getPathWithoutExtension(shown) + ".png";
    ASSERT_EQ(AttachmentLDAO::justSaveSync(shown), "");
    writeGreen(attach / *shown.path);

    const Painted picture = paint(PictureCards::card(shown, owner, 0)->genCard);
    const Ink green = inkOf(picture.image, greenish);
    EXPECT_GE(green.right - green.left + 1, 239);
    EXPECT_LT(green.left, 20);
    if (QFontInfo(iconFont(24)).family() == QString::fromLatin1(kIconFontFamily)) {
        const Ink icon = inkOf(picture.image, [](const QColor& c) { return c.red() > 200 && c.green() < 60; });
        ASSERT_GT(icon.pixels, 0) << "no delete icon";
        EXPECT_GT(icon.left, kCardWidth - 48);
    }

    Attachment missing = shown;
    missing.path = "AB12-gone.png";
    const Painted text = paint(PictureCards::card(missing, owner, 1)->genCard);
    const Ink letters = inkOf(text.image, blackish);
    ASSERT_GT(letters.pixels, 0);
    // Three lines high, inside the text's column (before the download icon's 40 pixels).
    QFont plain;
    plain.setPixelSize(12);
    const int line = QFontMetrics(plain).height();
    EXPECT_GE(letters.bottom - letters.top, 2 * line);
    EXPECT_LT(letters.right, kCardWidth - 40);
    EXPECT_GE(text.height, letters.bottom);
}

}  // namespace picture_card_paint_test
}  // namespace neska

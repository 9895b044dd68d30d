#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "screens/simple_form_generator/app_text_style.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/ui/shared/app_look.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"

namespace neska::app_look_test {
namespace {

// The look is the application's: each test puts back what the program's other tests run with.
class AppLookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        style = QApplication::style()->name();
        palette = QApplication::palette();
        font = QApplication::font();
    }
    void TearDown() override {
        QApplication::setStyle(style);
        QApplication::setPalette(palette);
        QApplication::setFont(font);
    }

    static bool installed(const char* family) {
        return QFontDatabase::families().contains(QString::fromLatin1(family), Qt::CaseInsensitive);
    }

    QString style;
    QPalette palette;
    QFont font;
};

// Whatever the desktop had set, the program draws with Fusion, the theme's colours and DejaVu Sans;
// a plain widget shows them, and the icons keep their own font.
TEST_F(AppLookTest, TheProgramsLookIsFusionTheThemesColoursAndDejaVuSans) {
    QApplication::setStyle("Windows");
    QApplication::setPalette(QPalette(Qt::darkGray, Qt::black));
    QApplication::setFont(QFont("Monospace", 14));
    applyAppLook();

    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    const QPalette p = QApplication::palette();
    struct Role {
        QPalette::ColorRole role;
        ArgbColor color;
    };
    for (const Role& r : {Role{QPalette::Window, DefaultTemplateTheme::pageBackground}, Role{QPalette::Base, 0xFFFFFFFF},
                          Role{QPalette::Text, 0xFF000000}, Role{QPalette::WindowText, 0xFF000000},
                          Role{QPalette::Highlight, DefaultTemplateTheme::primaryBlue},
                          Role{QPalette::HighlightedText, 0xFFFFFFFF},
                          Role{QPalette::PlaceholderText, DefaultTemplateTheme::captionGrey}}) {
        EXPECT_EQ(p.color(QPalette::Active, r.role).rgba(), r.color) << r.role;
    }
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text).rgba(), AppColors::disabledText);
    EXPECT_EQ(QApplication::font().pointSize(), kAppFontPointSize);

    auto window = std::make_unique<QWidget>();
    window->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(window.get());
    auto* edit = new QLineEdit("Garage Dupont", window.get());
    auto* glyph = new QLabel("home", window.get());
    glyph->setFont(iconFont(24));
    column->addWidget(edit);
    column->addWidget(glyph);
    window->resize(300, 120);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.pixelColor(1, 1).rgba(), DefaultTemplateTheme::pageBackground);
    if (installed(kAppFontFamily)) EXPECT_EQ(QFontInfo(edit->font()).family(), QString(kAppFontFamily));
    if (installed(kIconFontFamily)) EXPECT_EQ(QFontInfo(glyph->font()).family(), QString(kIconFontFamily));
}

// Without DejaVu Sans the desktop's family stands in, and a sans-serif one where it names none.
TEST_F(AppLookTest, AMissingDejaVuSansFallsBackToThePlatformsFamily) {
    EXPECT_EQ(appFontFamily(true, "Cantarell"), "DejaVu Sans");
    EXPECT_EQ(appFontFamily(false, "Cantarell"), "Cantarell");
    EXPECT_EQ(appFontFamily(false, ""), "Sans Serif");
    EXPECT_EQ(appFont().styleHint(), QFont::SansSerif);
}

// Chinese and Japanese, which DejaVu lacks, are drawn from the fallback family on screen: a text
// of them is as wide as the fallback font makes it, not a row of boxes.
TEST_F(AppLookTest, GlyphsDejaVuLacksComeFromTheFallbackFamily) {
    if (!installed(kAppFallbackFontFamily)) GTEST_SKIP() << kAppFallbackFontFamily << " is not installed";
    applyAppLook();
    const QFont font = QApplication::font();
    EXPECT_EQ(font.families(), (QStringList{QString::fromLatin1(kAppFontFamily), QString::fromLatin1(kAppFallbackFontFamily)}));
    QFont fallback(QString::fromLatin1(kAppFallbackFontFamily));
    fallback.setPointSize(font.pointSize());
    const QString text = QString::fromUtf8("北京東京カメラ");
    EXPECT_EQ(QFontMetricsF(font).horizontalAdvance(text), QFontMetricsF(fallback).horizontalAdvance(text));
}

}  // namespace
}  // namespace neska::app_look_test

#include "ui/simple_form_generator/gen/ui/shared/app_look.h"

#include <QApplication>
#include <QColor>
#include <QFontDatabase>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>

#include "screens/simple_form_generator/app_text_style.h"

namespace neska {

namespace {

QColor argb(ArgbColor color) { return QColor::fromRgba(color); }

}  // namespace

QPalette appPalette() {
    using Theme = DefaultTemplateTheme;
    const QColor white = argb(0xFFFFFFFF);
    const QColor black = argb(0xFF000000);
    // The shades of frames and shadows come from the button and window colours, as the style
    // works them out; the roles the screens name are set after.
    QPalette p(white, argb(Theme::pageBackground));
    p.setColor(QPalette::Window, argb(Theme::pageBackground));
    p.setColor(QPalette::WindowText, black);
    p.setColor(QPalette::Base, white);
    p.setColor(QPalette::AlternateBase, argb(Theme::focusedField));
    p.setColor(QPalette::Text, black);
    p.setColor(QPalette::Button, white);
    p.setColor(QPalette::ButtonText, black);
    p.setColor(QPalette::BrightText, white);
    p.setColor(QPalette::Highlight, argb(Theme::primaryBlue));
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::Link, argb(Theme::primaryBlue));
    p.setColor(QPalette::LinkVisited, argb(Theme::primaryBlue));
    p.setColor(QPalette::ToolTipBase, white);
    p.setColor(QPalette::ToolTipText, black);
    p.setColor(QPalette::PlaceholderText, argb(Theme::captionGrey));
    p.setColor(QPalette::Mid, argb(Theme::frameGrey));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, argb(AppColors::disabledText));
    return p;
}

QString appFontFamily(bool dejaVuInstalled, const QString& platformFamily) {
    if (dejaVuInstalled) return QString::fromLatin1(kAppFontFamily);
    return platformFamily.isEmpty() ? QStringLiteral("Sans Serif") : platformFamily;
}

QFont appFont() {
    const bool installed = QFontDatabase::families().contains(QString::fromLatin1(kAppFontFamily), Qt::CaseInsensitive);
    QFont font(appFontFamily(installed, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()));
    // DejaVu has no Chinese or Japanese: those characters come from the fallback font, when installed.
    const QString fallback = QString::fromLatin1(kAppFallbackFontFamily);
    if (QFontDatabase::families().contains(fallback, Qt::CaseInsensitive)) font.setFamilies({font.family(), fallback});
    font.setPointSize(kAppFontPointSize);
    // A family the desktop lacks still finds a sans-serif stand-in.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void applyAppLook() {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QApplication::setPalette(appPalette());
    QApplication::setFont(appFont());
}

}  // namespace neska

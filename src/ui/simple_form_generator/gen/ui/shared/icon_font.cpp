#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"

#include <QString>

namespace neska {

QFont iconFont(int pixelSize) {
    QFont font(QString::fromLatin1(kIconFontFamily));
    font.setPixelSize(pixelSize);
    // Icons are ligatures of their names: no other font may stand in for a letter of one.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

}  // namespace neska

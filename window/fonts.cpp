/*
 * Gives the window's sans-serif font at a pixel size, bold or not, trying the listed families in
 * order before falling back to the system's sans-serif face.
 */
#include "window/fonts.h"

#include <QStringList>

namespace cc::window {

QFont sansSerif(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial")});
    // None of them: the system's sans-serif face.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace cc::window

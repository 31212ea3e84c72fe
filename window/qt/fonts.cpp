#include "window/qt/fonts.h"

#include "window/form/design.h"

#include <QStringList>

namespace cc::window {

QFont sansSerif(int pixelSize, bool bold)
{
    QFont font;
    QStringList faces;
    for (const char* face : design::kFaces)
        faces << QString::fromLatin1(face);
    font.setFamilies(faces);
    // None of them: the system's sans-serif face.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace cc::window

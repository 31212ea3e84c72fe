#pragma once
// The program's icon, drawn from its SVG (a Qt resource of this library), so
// that the window shows the same picture the desktop entry names.

#include <QIcon>
#include <QImage>

namespace cc::window {

// The icon drawn at size x size pixels on a transparent background; a null
// image when the picture cannot be read.
QImage iconImage(int size);

// The icon at the sizes title bars, task bars and switchers ask for.
QIcon applicationIcon();

} // namespace cc::window

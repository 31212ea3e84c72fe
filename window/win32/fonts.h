#pragma once
// The window's fonts: "MS Sans Serif" at the design's character heights,
// asked for with the East European character set so that the raster face's
// Windows-1250 version is taken (on a Windows or Wine whose ANSI code page
// is another, the default set would give a face without Č Ž Š Ć Đ).

#include "window/form/design.h"

#include <windows.h>

namespace cc::window::win32 {

// One font per design font, made on first use and kept for the program's
// life (the controls hold them until they are destroyed).
HFONT fontFor(design::Font font);

} // namespace cc::window::win32

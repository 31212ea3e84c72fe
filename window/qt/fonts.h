#pragma once
// The window's fonts. The layout is drawn for "MS Sans Serif"; where that
// face is missing, a sans-serif face of the same pixel size stands in (the
// Arial-metric faces first, as they come closest in width). Sizes are in
// pixels, so a display's DPI setting cannot move text out of its box; Qt's
// device-independent pixels scale the whole window on dense displays.

#include <QFont>

namespace cc::window {

QFont sansSerif(int pixelSize, bool bold = false);

// The window font: 11 pixels (8 points at 96 pixels per inch), regular.
inline QFont windowFont() { return sansSerif(11); }

} // namespace cc::window

#include "window/win32/fonts.h"

#include "window/win32/wide_text.h"

#include <map>
#include <utility>

namespace cc::window::win32 {

HFONT fontFor(design::Font font)
{
    static std::map<std::pair<int, bool>, HFONT> made;
    HFONT& f = made[{font.pixels, font.bold}];
    if (!f) {
        LOGFONTW lf{};
        lf.lfHeight = -font.pixels; // a character height, not a cell height
        lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
        lf.lfCharSet = EASTEUROPE_CHARSET;
        lf.lfQuality = DEFAULT_QUALITY;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS; // any sans-serif face where the named one is missing
        const std::wstring face = wideFromUtf8(design::kFaces[0]);
        face.copy(lf.lfFaceName, LF_FACESIZE - 1);
        f = CreateFontIndirectW(&lf);
    }
    return f;
}

} // namespace cc::window::win32

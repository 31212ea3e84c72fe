#include "window/win32/wide_text.h"

#include "text/cp1250.h"

namespace cc::window::win32 {

// wchar_t is 16 bits on Windows: the UTF-16 units pass as they are.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring toWide(std::string_view cp1250)
{
    const std::u16string u = text::toUtf16(cp1250);
    return std::wstring(u.begin(), u.end());
}

std::wstring wideFromUtf8(const char* utf8) { return toWide(text::fromUtf8(utf8)); }

std::string fromWide(std::wstring_view wide) { return text::fromUtf16(std::u16string(wide.begin(), wide.end())); }

bool representable(std::wstring_view wide)
{
    // A surrogate (a character outside the BMP) has no byte either.
    for (const wchar_t c : wide)
        if (!text::fromUnicode(static_cast<char16_t>(c)))
            return false;
    return true;
}

} // namespace cc::window::win32

/*
 * Builds this process's title from its executable path, computed once and cached in a
 * function-local static.
 */
#include "window/win32/app_title.h"

#include <windows.h>

namespace cc::window::win32 {

std::wstring titleFromProgramFile(std::wstring path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (const std::size_t dot = name.find(L'.'); dot != std::wstring::npos)
        name.resize(dot);
    // Lower-cases from the second character on; a one-character name stays as it is.
    if (name.size() > 1)
        CharLowerBuffW(name.data() + 1, static_cast<DWORD>(name.size() - 1));
    return name;
}

const std::wstring& applicationTitle()
{
    static const std::wstring title = [] {
        // A path longer than MAX_PATH comes back cut: grow until it fits.
        std::wstring path(MAX_PATH, L'\0');
        for (;;) {
            const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
            // A count below the buffer size means the path fit; a count equal to it means it was
            // cut, so a 260-character buffer grows to 520 and the call repeats.
            if (n < path.size()) {
                path.resize(n);
                break;
            }
            path.resize(path.size() * 2);
        }
        return titleFromProgramFile(path);
    }();
    return title;
}

} // namespace cc::window::win32

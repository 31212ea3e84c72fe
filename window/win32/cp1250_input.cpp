/*
 * Subclasses an edit control so that typed characters and pasted clipboard text reach its default
 * handling only when representable accepts them; otherwise the message is dropped and the system
 * beep sounds.
 */
#include "window/win32/cp1250_input.h"

#include "window/win32/wide_text.h"

#include <commctrl.h>

#include <string>

namespace cc::window::win32 {

namespace {

std::wstring clipboardText(HWND owner)
{
    std::wstring text;
    if (!OpenClipboard(owner))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

LRESULT CALLBACK filter(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    switch (message) {
    case WM_CHAR:
        // Control characters (backspace, Enter, Ctrl+letters) edit; they
        // are not text.
        if (wParam >= 0x20) {
            const wchar_t c = static_cast<wchar_t>(wParam);
            if (!representable(std::wstring_view(&c, 1))) {
                MessageBeep(MB_OK);
                return 0;
            }
        }
        break;
    case WM_PASTE:
        if (!representable(clipboardText(edit))) {
            MessageBeep(MB_OK);
            return 0;
        }
        break;
    default: break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

} // namespace

// Subclass id 1 with no reference data; filter ignores both.
void acceptOnlyCp1250(HWND edit) { SetWindowSubclass(edit, filter, 1, 0); }

} // namespace cc::window::win32

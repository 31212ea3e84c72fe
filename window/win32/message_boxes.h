#pragma once
// The two message boxes, captioned with the application title and owned by
// the window, which is disabled while one is open and active again when it
// closes. Texts are Windows-1250 bytes.

#include <string>

#include <windows.h>

namespace cc::window::win32 {

// The error box: the stop icon and one OK button.
void showErrorBox(HWND owner, const std::string& text);

// The plain message box: no icon, one OK button that Enter and Esc both
// press. The system's message box stands in for a dialog of the program's
// own: it has the dialog frame, the system's message font, and wraps the
// text itself.
void showPlainMessage(HWND owner, const std::string& text);

} // namespace cc::window::win32

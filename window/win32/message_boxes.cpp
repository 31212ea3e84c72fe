/*
 * Shows the window's two message boxes, turning the Windows-1250 text into UTF-16 and captioning
 * each with the application title.
 */
#include "window/win32/message_boxes.h"

#include "window/win32/app_title.h"
#include "window/win32/wide_text.h"

namespace cc::window::win32 {

void showErrorBox(HWND owner, const std::string& text)
{
    // MessageBoxW returns only once OK is pressed.
    MessageBoxW(owner, toWide(text).c_str(), applicationTitle().c_str(), MB_OK | MB_ICONSTOP);
}

void showPlainMessage(HWND owner, const std::string& text)
{
    MessageBoxW(owner, toWide(text).c_str(), applicationTitle().c_str(), MB_OK);
}

} // namespace cc::window::win32

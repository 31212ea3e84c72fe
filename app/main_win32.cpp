// codeconvert.exe: the window over the conversion engine, with the Win32 API.

#include "window/win32/fcodeconvert.h"
#include "window/win32/message_boxes.h"

#include <exception>

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int show)
{
    // A run holds the one thread; Windows would otherwise put a "not
    // responding" ghost in the window's place after a few seconds, which
    // can be moved and closed while the run goes on.
    DisableProcessWindowsGhosting();
    int code = 0;
    try {
        // The window and its components are destroyed when the loop ends.
        cc::window::win32::TForm1 Form1(instance);
        ShowWindow(Form1.handle(), show);
        UpdateWindow(Form1.handle());
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (Form1.keyboardMessage(message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    } catch (const std::exception& error) {
        // The window could not be made (out of resources): said once, in
        // the error box, rather than ending without a word.
        cc::window::win32::showErrorBox(nullptr, error.what());
        code = 1;
    }
    // Exit code 0 however the window was closed; 1 only when it could not be
    // made.
    return code;
}

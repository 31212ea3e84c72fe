// codeconvert.exe: the window over the conversion engine, with the Win32 API.

#include "window/win32/fcodeconvert.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int show)
{
    // A run holds the one thread; Windows would otherwise put a "not
    // responding" ghost in the window's place after a few seconds, which
    // can be moved and closed while the run goes on.
    DisableProcessWindowsGhosting();
    int code = 0;
    {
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
    }
    // The program ends with exit code 0 however the window was closed.
    return code;
}

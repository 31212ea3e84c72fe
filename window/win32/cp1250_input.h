#pragma once
// Every box hands its text on as Windows-1250, so a character that code page
// cannot hold never enters one: a keystroke or paste that holds one is
// refused whole (with the system's beep); nothing is replaced or dropped
// behind the user's back.

#include <windows.h>

namespace cc::window::win32 {

// Filters the typing and pasting into an edit control.
void acceptOnlyCp1250(HWND edit);

} // namespace cc::window::win32

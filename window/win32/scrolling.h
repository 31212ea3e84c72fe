#pragma once
// The controls keep their place and size when the window is resized; a
// window smaller than the area they cover gets scroll bars that move them
// all.

#include <windows.h>

namespace cc::window::win32 {

class Scrolling {
public:
    Scrolling(int width, int height) : width_(width), height_(height) {}

    // WM_SIZE: the bars' ranges for the new client area.
    void resized(HWND window);
    // WM_HSCROLL / WM_VSCROLL of the window's own bars.
    void scroll(HWND window, int bar, WPARAM request);

private:
    void moveTo(HWND window, int x, int y);

    int width_, height_; // the area the controls cover
    int x_ = 0, y_ = 0;  // how far it is scrolled
};

} // namespace cc::window::win32

#include "window/win32/scrolling.h"

#include <algorithm>

namespace cc::window::win32 {

void Scrolling::resized(HWND window)
{
    // The client area as it would be without the bars: bars shown for a
    // smaller size must not keep themselves when the window grows again.
    RECT client;
    GetClientRect(window, &client);
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    if (style & WS_VSCROLL)
        client.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        client.bottom += GetSystemMetrics(SM_CYHSCROLL);
    // A bar takes room that the other direction may then need.
    const bool wide = width_ > client.right, high = height_ > client.bottom;
    if (high || (wide && height_ > client.bottom - GetSystemMetrics(SM_CYHSCROLL)))
        client.right -= GetSystemMetrics(SM_CXVSCROLL);
    if (wide || (high && width_ > client.right))
        client.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // Scrolled back as far as the larger window needs.
    moveTo(window, std::clamp(x_, 0, std::max(0, width_ - static_cast<int>(client.right))),
           std::clamp(y_, 0, std::max(0, height_ - static_cast<int>(client.bottom))));
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    si.nMax = width_ - 1;
    si.nPage = static_cast<UINT>(client.right);
    si.nPos = x_;
    SetScrollInfo(window, SB_HORZ, &si, TRUE);
    si.nMax = height_ - 1;
    si.nPage = static_cast<UINT>(client.bottom);
    si.nPos = y_;
    SetScrollInfo(window, SB_VERT, &si, TRUE);
}

void Scrolling::scroll(HWND window, int bar, WPARAM request)
{
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(window, bar, &si);
    int pos = si.nPos;
    switch (LOWORD(request)) {
    case SB_LINEUP: pos -= 13; break;
    case SB_LINEDOWN: pos += 13; break;
    case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: return;
    }
    pos = std::clamp(pos, 0, std::max(0, si.nMax + 1 - static_cast<int>(si.nPage)));
    if (bar == SB_HORZ)
        moveTo(window, pos, y_);
    else
        moveTo(window, x_, pos);
    SetScrollPos(window, bar, pos, TRUE);
}

void Scrolling::moveTo(HWND window, int x, int y)
{
    if (x == x_ && y == y_)
        return;
    ScrollWindowEx(window, x_ - x, y_ - y, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    x_ = x;
    y_ = y;
}

} // namespace cc::window::win32

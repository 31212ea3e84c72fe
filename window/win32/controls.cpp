#include "window/win32/controls.h"

#include "convert/charmap.h"
#include "window/win32/cp1250_input.h"
#include "window/win32/fonts.h"
#include "window/win32/wide_text.h"

#include <commctrl.h>

namespace cc::window::win32 {

namespace {

using design::Kind;

struct Made {
    const wchar_t* windowClass;
    DWORD style;
    DWORD exStyle;
};

Made classOf(Kind kind)
{
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    switch (kind) {
    case Kind::Label:
    case Kind::RightLabel:
    case Kind::CentredLabel:
    case Kind::FixedLabel: return {L"STATIC", child | SS_LEFT | SS_NOPREFIX, 0};
    // One line, cut at the label's edge without an ellipsis; "&" underlines
    // the next character and "&&" draws one "&" (the static's own prefix
    // handling).
    case Kind::StatusLabel: return {L"STATIC", child | SS_LEFTNOWORDWRAP, 0};
    // The list sorted; its height is the dropped list's (set after the
    // font, below).
    case Kind::DataSourceBox:
        return {L"COMBOBOX", child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL, 0};
    case Kind::Edit: return {L"EDIT", child | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case Kind::PasswordEdit: return {L"EDIT", child | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, WS_EX_CLIENTEDGE};
    // Drawn under the boxes it holds, which are its siblings.
    case Kind::GroupBox: return {L"BUTTON", child | BS_GROUPBOX, WS_EX_TRANSPARENT};
    case Kind::ProgressBar: return {PROGRESS_CLASSW, child, 0};
    case Kind::Button: return {L"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON, 0};
    // Enter starts a new line; long lines scroll sideways.
    case Kind::TableList:
        return {L"EDIT",
                child | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN,
                WS_EX_CLIENTEDGE};
    }
    return {L"STATIC", 0, 0};
}

std::wstring initialText(const design::Control& c)
{
    if (c.mapBox >= 0)
        return toWide(c.mapBox < 10 ? convert::defaultSourceBoxes()[c.mapBox]
                                    : convert::defaultTargetBoxes()[c.mapBox - 10]);
    return wideFromUtf8(c.text);
}

// A label that takes the size of its text in its font.
SIZE textSize(HWND label, HFONT font, const std::wstring& text)
{
    SIZE size{};
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    return size;
}

} // namespace

HWND createControl(HWND window, HINSTANCE instance, const design::Control& c, int id)
{
    design::Rect r = c.rect;
    if (c.parent) {
        const design::Control* group = design::find(c.parent);
        r.left += group->rect.left;
        r.top += group->rect.top;
    }
    const Made m = classOf(c.kind);
    const std::wstring text = initialText(c);
    HWND h = CreateWindowExW(m.exStyle, m.windowClass, text.c_str(), m.style, r.left, r.top, r.width, r.height, window,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!h)
        return h;
    HFONT font = fontFor(c.font);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    switch (c.kind) {
    case Kind::Label:
    case Kind::CentredLabel:
    case Kind::RightLabel: {
        // Sized to its text; the design size holds for "MS Sans Serif", and
        // the caption is never cut where another face stands in.
        const SIZE size = textSize(h, font, text);
        const int left = c.kind == Kind::RightLabel ? r.left + r.width - size.cx : r.left;
        MoveWindow(h, left, r.top, size.cx, size.cy, FALSE);
        break;
    }
    case Kind::DataSourceBox: {
        // No length limit; 8 items of the list show at a time.
        SendMessageW(h, CB_LIMITTEXT, 0, 0);
        const auto item = static_cast<int>(SendMessageW(h, CB_GETITEMHEIGHT, 0, 0));
        MoveWindow(h, r.left, r.top, r.width, r.height + 8 * item + 2, FALSE);
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        if (GetComboBoxInfo(h, &info) && info.hwndItem)
            acceptOnlyCp1250(info.hwndItem);
        break;
    }
    case Kind::Edit:
    case Kind::PasswordEdit:
    case Kind::TableList:
        SendMessageW(h, EM_SETLIMITTEXT, 0, 0); // no length limit
        if (c.kind == Kind::PasswordEdit)
            SendMessageW(h, EM_SETPASSWORDCHAR, L'*', 0);
        acceptOnlyCp1250(h);
        break;
    case Kind::ProgressBar:
        SendMessageW(h, PBM_SETRANGE32, 0, 100);
        SendMessageW(h, PBM_SETPOS, 0, 0);
        break;
    default: break;
    }
    return h;
}

} // namespace cc::window::win32

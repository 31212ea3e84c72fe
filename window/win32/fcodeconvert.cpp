#include "window/win32/fcodeconvert.h"

#include "window/win32/app_title.h"
#include "window/win32/controls.h"
#include "window/win32/message_boxes.h"
#include "window/win32/wide_text.h"

#include <commctrl.h>

#include <stdexcept>

namespace cc::window::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TForm1";

void registerClass(HINSTANCE instance)
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW; // replaced per window once it is created
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    // The application icon (resource 1, codeconvert.rc).
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    if (!RegisterClassExW(&wc))
        throw std::runtime_error("Okna ni bilo mogo\xE8"
                                 "e ustvariti (razred okna).");
    registered = true;
}

} // namespace

TForm1::TForm1(HINSTANCE instance) : scrolling_(design::kClientWidth, design::kClientHeight)
{
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    registerClass(instance);

    // The design's client area (the outer 738 × 459 with the classic
    // 4-pixel frame and 19-pixel caption): the controls fit whatever frame
    // this Windows draws.
    // No scroll bars yet: they come when the window gets smaller than the
    // controls' area.
    const DWORD style = WS_OVERLAPPEDWINDOW;
    RECT outer{0, 0, design::kClientWidth, design::kClientHeight};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    window_ = CreateWindowExW(0, kClassName, wideFromUtf8(design::kCaption).c_str(), style, design::kWindow.left,
                              design::kWindow.top, outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                              instance, nullptr);
    if (!window_)
        throw std::runtime_error("Okna ni bilo mogo\xE8"
                                 "e ustvariti.");
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm1::windowProc));

    // Created in tab order, which the dialog navigation follows.
    const auto all = design::controls();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const int id = controlId(i);
        HWND h = createControl(window_, instance, all[i], id);
        if (!h)
            throw std::runtime_error(std::string("Kontrolnika ") + all[i].name
                                     + " ni bilo mogo\xE8"
                                       "e ustvariti.");
        controls_[all[i].name] = h;
        names_[id] = all[i].name;
    }
    scrolling_.resized(window_);
    form_.FormCreate();
}

TForm1::~TForm1()
{
    if (window_ && IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

HWND TForm1::control(const char* name) const
{
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

LRESULT CALLBACK TForm1::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

LRESULT TForm1::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: command(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            focus_ = GetFocus();
        } else {
            // The first activation puts the focus on the first control in tab
            // order, "Obdelaj"; later ones give it back where it was.
            SetFocus(focus_ && IsChild(window_, focus_) ? focus_ : control("Button1"));
            form_.activated();
        }
        return 0;
    case WM_CTLCOLORSTATIC:
        // The status label is drawn in black, the other labels in the
        // system's window text colour; all on the button face.
        SetTextColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam) == control("lStatus")
                                                        ? RGB(0, 0, 0)
                                                        : GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_SIZE: scrolling_.resized(window_); return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (lParam == 0) { // the window's own bars
            scrolling_.scroll(window_, message == WM_HSCROLL ? SB_HORZ : SB_VERT, wParam);
            return 0;
        }
        break;
    case WM_DESTROY:
        // Closing the main window ends the event loop.
        PostQuitMessage(0);
        return 0;
    default: break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void TForm1::command(int id, int code)
{
    const auto it = names_.find(id);
    if (it == names_.end())
        return;
    const std::string& name = it->second;
    if (name == "fDataSource") {
        if (code == CBN_SELCHANGE) {
            // Sent before the box shows the chosen item: the handler reads
            // the text, so it is set to that item first.
            HWND box = control("fDataSource");
            const auto index = SendMessageW(box, CB_GETCURSEL, 0, 0);
            if (index == CB_ERR)
                return;
            std::wstring item(static_cast<std::size_t>(SendMessageW(box, CB_GETLBTEXTLEN, index, 0)) + 1, L'\0');
            item.resize(static_cast<std::size_t>(
                SendMessageW(box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(item.data()))));
            SetWindowTextW(box, item.c_str());
            run(&Form::fDataSourceChange);
        } else if (code == CBN_EDITCHANGE) {
            run(&Form::fDataSourceChange);
        }
    } else if (code == BN_CLICKED && name == "Button1") {
        run(&Form::Button1Click);
        dropInputGivenDuringRun();
    } else if (code == BN_CLICKED && name == "bKonec") {
        run(&Form::bKonecClick);
    }
}

void TForm1::run(void (Form::*handler)())
{
    try {
        (form_.*handler)();
    } catch (...) {
        // The mouse capture ends with the failed handler.
        ReleaseCapture();
        form_.showHandlerError(std::current_exception());
    }
}

void TForm1::dropInputGivenDuringRun()
{
    // A run holds the thread, so the clicks and keys given meanwhile wait in
    // the queue: none is acted on after the run either (a second "Obdelaj",
    // a close from the caption bar).
    if (!IsWindow(window_))
        return;
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&m, nullptr, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK, PM_REMOVE)) {
    }
}

bool TForm1::keyboardMessage(MSG& message)
{
    // Enter clicks the button that has the focus, as the space bar does;
    // in an edit box or the data source box it clicks nothing.
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        HWND focus = GetFocus();
        if (focus == control("Button1") || focus == control("bKonec")) {
            SendMessageW(focus, BM_CLICK, 0, 0);
            return true;
        }
        if (focus != control("TableNames"))
            return true;
        return false;
    }
    // Tab and Shift+Tab between the controls, in tab order; entering a box
    // by the keyboard selects its whole text. Done here rather than by the
    // dialog manager, which leaves Tab to a multi-line edit box (the table
    // list) that wants all keys.
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && !(GetKeyState(VK_CONTROL) & 0x8000)) {
        HWND focus = GetFocus();
        while (focus && GetParent(focus) != window_) // the data source box's own edit
            focus = GetParent(focus);
        HWND next = GetNextDlgTabItem(window_, focus, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
        if (next) {
            SetFocus(next);
            wchar_t kind[16]{};
            GetClassNameW(next, kind, 16);
            if (lstrcmpiW(kind, L"Edit") == 0)
                SendMessageW(next, EM_SETSEL, 0, -1);
            else if (lstrcmpiW(kind, L"ComboBox") == 0)
                SendMessageW(next, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        }
        return true;
    }
    return false;
}

std::string TForm1::text(const char* name) const
{
    HWND h = control(name);
    std::wstring t(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    t.resize(static_cast<std::size_t>(GetWindowTextW(h, t.data(), static_cast<int>(t.size()))));
    return fromWide(t);
}

convert::Boxes TForm1::boxes(const char* const* names) const
{
    convert::Boxes result;
    for (std::size_t k = 0; k < result.size(); ++k)
        result[k] = text(names[k]);
    return result;
}

void TForm1::addDataSource(const std::string& name)
{
    // The sorted list puts it in its place; the box's text stays.
    SendMessageW(control("fDataSource"), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(toWide(name).c_str()));
}

std::string TForm1::dataSourceText() const { return text("fDataSource"); }
std::string TForm1::userName() const { return text("fUserName"); }
std::string TForm1::password() const { return text("fPassword"); }
convert::Boxes TForm1::sourceBoxes() const { return boxes(design::kSourceBoxes); }
convert::Boxes TForm1::targetBoxes() const { return boxes(design::kTargetBoxes); }
std::string TForm1::tableText() const { return text("TableNames"); }

void TForm1::setTableLines(const std::vector<std::string>& names)
{
    std::string joined;
    for (const auto& n : names)
        joined += n + "\r\n";
    SetWindowTextW(control("TableNames"), toWide(joined).c_str());
}

void TForm1::setStatus(const std::string& text)
{
    HWND label = control("lStatus");
    SetWindowTextW(label, toWide(text).c_str());
    UpdateWindow(label);
}

void TForm1::setProgress(int position)
{
    HWND bar = control("ProgressBar");
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    UpdateWindow(bar);
}

void TForm1::showPlainMessage(const std::string& text) { win32::showPlainMessage(window_, text); }
void TForm1::showErrorBox(const std::string& text) { win32::showErrorBox(window_, text); }
void TForm1::closeWindow() { DestroyWindow(window_); }

} // namespace cc::window::win32

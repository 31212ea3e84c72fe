// codeconvert.exe's window under Wine, driven in-process: this program
// creates the very window the program shows (window/win32) and sends its
// controls the messages a user's clicks and keys would make them send
// (BM_CLICK, a chosen item with its CBN_SELCHANGE, WM_CHAR to the data
// source box's edit), then reads the controls back. Message boxes are caught
// by a CBT hook on this thread, read (title, text, icon) and closed.
//
// Why in-process rather than synthetic input (xdotool on Xvfb): Xvfb has no
// window manager, so focus and activation follow no rule a test can wait
// for, and typed keys race the event loop; here every action is synchronous,
// the handler has run when SendMessage returns, and what a box showed is
// read from the box itself rather than from pixels. The real codeconvert.exe
// is still started from the archive and closed with "Konec" by a click
// (testbench/windows-test.sh).
//
//   codeconvert-window-test.exe run SOURCE TABLE OFFERED...
//     the list offers exactly OFFERED; SOURCE lists TABLE; "Obdelaj" over
//     TABLE ends with "Popravljanje zaključeno" and a full bar; a map of the
//     wrong length shows only the plain message; a typed unknown name shows
//     one error box; "Konec" ends the loop with exit code 0.
//   codeconvert-window-test.exe unreachable SOURCE
//     choosing SOURCE shows one error box with the driver's message; its
//     name typed key by key shows one per keystroke, and Tab and Enter
//     after it none.
//   codeconvert-window-test.exe screenshot SOURCE SECONDS
//     a run over the tables SOURCE lists; prints the window's place and
//     keeps it on the screen for SECONDS, for a picture taken by the host
//     (run inside Wine's virtual desktop, which draws the frame).
// Prints one line per check; exits with the number of failed checks.

#include "odbc/api.h"
#include "text/cp1250.h"
#include "window/form/design.h"
#include "window/win32/app_title.h"
#include "window/win32/fcodeconvert.h"
#include "window/win32/wide_text.h"

#include <windows.h>

#include <commctrl.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace cc::window::win32;

namespace {

int failures = 0;

void check(bool ok, const std::string& what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

std::string utf8(const std::wstring& w) { return cc::text::toUtf8(fromWide(w)); }

// The pixels of an icon drawn at 32 × 32: the box may hold its own copy of
// the system's icon, so handles do not compare.
std::vector<COLORREF> pixels(HICON icon)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 32, 32};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    std::vector<COLORREF> p;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            p.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return p;
}

bool isSystemIcon(const std::vector<COLORREF>& shown, int id)
{
    return !shown.empty() && shown == pixels(LoadIconW(nullptr, MAKEINTRESOURCEW(id)));
}

// The message boxes shown since the last look.
struct Box {
    std::wstring title, text;
    bool icon = false;
    std::vector<COLORREF> iconPixels; // read while the box is open
};
std::vector<Box> boxes;
HHOOK hook = nullptr;

BOOL CALLBACK readChild(HWND child, LPARAM lParam)
{
    auto* box = reinterpret_cast<Box*>(lParam);
    wchar_t cls[32]{};
    GetClassNameW(child, cls, 32);
    if (lstrcmpiW(cls, L"Static") != 0)
        return TRUE;
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        // The box is not on the screen yet: its own style says whether the
        // icon will show.
        if (icon && (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) {
            box->icon = true;
            box->iconPixels = pixels(icon);
        }
        return TRUE;
    }
    wchar_t text[1024]{};
    GetWindowTextW(child, text, 1024);
    if (lstrlenW(text) > static_cast<int>(box->text.size()))
        box->text = text;
    return TRUE;
}

LRESULT CALLBACK catchBoxes(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        auto window = reinterpret_cast<HWND>(wParam);
        wchar_t cls[32]{};
        GetClassNameW(window, cls, 32);
        if (lstrcmpW(cls, L"#32770") == 0) {
            Box box;
            wchar_t title[256]{};
            GetWindowTextW(window, title, 256);
            box.title = title;
            EnumChildWindows(window, readChild, reinterpret_cast<LPARAM>(&box));
            boxes.push_back(box);
            PostMessageW(window, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

std::wstring textOf(HWND h)
{
    std::wstring t(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    t.resize(static_cast<std::size_t>(GetWindowTextW(h, t.data(), static_cast<int>(t.size()))));
    return t;
}

std::vector<std::wstring> lines(const std::wstring& text)
{
    std::vector<std::wstring> out;
    std::wstringstream in(text);
    std::wstring line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

std::vector<std::wstring> listItems(HWND combo)
{
    std::vector<std::wstring> items;
    const auto n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        std::wstring item(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
        item.resize(
            static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
        items.push_back(item);
    }
    return items;
}

// What a click on an item of the list does: the selection changes, and
// the box tells its parent.
bool choose(TForm1& form, const std::wstring& source)
{
    HWND combo = form.control("fDataSource");
    const auto index
        = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(source.c_str()));
    if (index == CB_ERR)
        return false;
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(form.handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    return true;
}

void click(TForm1& form, const char* button) { SendMessageW(form.control(button), BM_CLICK, 0, 0); }

// Lets the window be shown and painted, and runs what is queued.
void pump()
{
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// The driver's own message for a connection to SOURCE: the first diagnostic
// record of SQLDriverConnect, as the window must show it.
std::string driverMessage(const std::string& source)
{
    // The engine's own narrow calls: Wine's odbc32 has no SQLDriverConnectA.
    cc::odbc::Api api;
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    api.AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    api.SetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    api.AllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string in = "DSN=" + source + ";UID=sa";
    SQLCHAR out[512];
    SQLSMALLINT outLength = 0;
    std::string message;
    if (!SQL_SUCCEEDED(api.DriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(in.data()), SQL_NTS, out, sizeof out,
                                         &outLength, SQL_DRIVER_NOPROMPT))) {
        SQLCHAR state[6], text[256];
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (SQL_SUCCEEDED(api.GetDiagRec(SQL_HANDLE_DBC, dbc, 1, state, &native, text, sizeof text, &length)))
            message.assign(reinterpret_cast<char*>(text));
    } else {
        api.Disconnect(dbc);
    }
    api.FreeHandle(SQL_HANDLE_DBC, dbc);
    api.FreeHandle(SQL_HANDLE_ENV, env);
    return message;
}

const std::wstring kDone = toWide("Popravljanje zaklju\xE8"
                                  "eno");

int progress(TForm1& form) { return static_cast<int>(SendMessageW(form.control("ProgressBar"), PBM_GETPOS, 0, 0)); }

// What a run shows as it moves: every status text, every position of the
// bar, and how often a control still waited for its paint when the run set
// the bar again (the run holds the thread: only a paint done at once shows).
struct Watch {
    HWND status, bar;
    std::vector<std::wstring> texts;
    int positions = 0, unpainted = 0;
};

LRESULT CALLBACK watchRun(HWND h, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* w = reinterpret_cast<Watch*>(data);
    if (h == w->status && message == WM_SETTEXT)
        w->texts.emplace_back(reinterpret_cast<const wchar_t*>(lParam));
    if (h == w->bar && message == PBM_SETPOS) {
        ++w->positions;
        if (GetUpdateRect(w->status, nullptr, FALSE) || GetUpdateRect(w->bar, nullptr, FALSE))
            ++w->unpainted;
    }
    return DefSubclassProc(h, message, wParam, lParam);
}

void runAndCheck(TForm1& form, const std::wstring& tables, const std::string& what)
{
    SetWindowTextW(form.control("TableNames"), tables.c_str());
    boxes.clear();
    // A click on "Konec" given while the run goes on waits in the queue; it
    // must be dropped, not acted on after the run.
    HWND konec = form.control("bKonec");
    PostMessageW(konec, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    PostMessageW(konec, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    Watch watch{form.control("lStatus"), form.control("ProgressBar"), {}, 0, 0};
    SetWindowSubclass(watch.status, watchRun, 1, reinterpret_cast<DWORD_PTR>(&watch));
    SetWindowSubclass(watch.bar, watchRun, 1, reinterpret_cast<DWORD_PTR>(&watch));
    click(form, "Button1");
    RemoveWindowSubclass(watch.status, watchRun, 1);
    RemoveWindowSubclass(watch.bar, watchRun, 1);
    const bool painted
        = GetUpdateRect(watch.status, nullptr, FALSE) == FALSE && GetUpdateRect(watch.bar, nullptr, FALSE) == FALSE;
    check(boxes.empty(), what + ": no message box" + (boxes.empty() ? "" : " (shown: " + utf8(boxes[0].text) + ")"));
    check(textOf(form.control("lStatus")) == kDone,
          what + ": the status reads \"Popravljanje zaključeno\" (" + utf8(textOf(form.control("lStatus"))) + ")");
    check(progress(form) == 100, what + ": the bar is full");
    const std::size_t lines = std::count(tables.begin(), tables.end(), L'\n');
    check(watch.texts.size() == lines + 1 && watch.texts.back() == kDone,
          what + ": the status named each table, then the end (" + std::to_string(watch.texts.size()) + " texts)");
    check(watch.positions > static_cast<int>(lines) && watch.unpainted == 0 && painted,
          what + ": the status and the bar were painted at once each time (" + std::to_string(watch.positions)
              + " positions, " + std::to_string(watch.unpainted) + " left unpainted)");
    pump();
    check(IsWindow(form.handle()) != FALSE, what + ": a click given during the run is not acted on after it");
}

// Every control at its designed place and size, in its designed font; a
// label sized to its text keeps the designed left edge (the right one when
// right-aligned) and top; the data source box's height is its dropped list's.
void checkLayout(TForm1& form)
{
    using cc::window::design::Kind;
    std::string wrong;
    for (const auto& c : cc::window::design::controls()) {
        HWND h = form.control(c.name);
        if (!h) {
            wrong += std::string(" ") + c.name + " (missing)";
            continue;
        }
        RECT r;
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, form.handle(), reinterpret_cast<POINT*>(&r), 2);
        cc::window::design::Rect d = c.rect;
        if (c.parent) {
            d.left += cc::window::design::find(c.parent)->rect.left;
            d.top += cc::window::design::find(c.parent)->rect.top;
        }
        const bool sized = c.kind == Kind::Label || c.kind == Kind::CentredLabel || c.kind == Kind::RightLabel;
        bool ok = r.top == d.top;
        if (c.kind == Kind::RightLabel)
            ok = ok && r.right == d.left + d.width;
        else
            ok = ok && r.left == d.left;
        if (!sized)
            ok = ok && r.right - r.left == d.width;
        if (!sized && c.kind != Kind::DataSourceBox)
            ok = ok && r.bottom - r.top == d.height;
        LOGFONTW lf{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)), sizeof lf, &lf);
        ok = ok && lf.lfHeight == -c.font.pixels && (lf.lfWeight >= FW_BOLD) == c.font.bold
             && lstrcmpW(lf.lfFaceName, L"MS Sans Serif") == 0;
        if (!ok)
            wrong += std::string(" ") + c.name;
    }
    check(wrong.empty(), "every control at its designed place, size and font" + (wrong.empty() ? "" : ":" + wrong));
    RECT client;
    GetClientRect(form.handle(), &client);
    check(client.right == cc::window::design::kClientWidth && client.bottom == cc::window::design::kClientHeight,
          "the client area is " + std::to_string(cc::window::design::kClientWidth) + " x "
              + std::to_string(cc::window::design::kClientHeight));
    wchar_t caption[64]{};
    GetWindowTextW(form.handle(), caption, 64);
    check(lstrcmpW(caption, L"Code converter") == 0, "the caption is \"Code converter\"");
    check(GetFocus() == form.control("Button1"), "the focus is on \"Obdelaj\"");
}

// A key as the program's loop hands it on: the window's keyboard interface
// first, then the focused control.
void press(TForm1& form, WPARAM key)
{
    MSG m{GetFocus(), WM_KEYDOWN, key, 0, 0, {}};
    if (!form.keyboardMessage(m)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    MSG up{GetFocus(), WM_KEYUP, key, static_cast<LPARAM>(0xC0000001), 0, {}};
    if (!form.keyboardMessage(up))
        DispatchMessageW(&up);
    pump();
}

// Enter on the focused "Obdelaj" runs over the empty table list; Enter in an
// edit box clicks nothing; Tab leaves the table list without typing a tab.
void checkKeyboard(TForm1& form)
{
    SetFocus(form.control("Button1"));
    boxes.clear();
    press(form, VK_RETURN);
    check(textOf(form.control("lStatus")) == kDone && progress(form) == 100 && boxes.empty(),
          "Enter on \"Obdelaj\" runs over the empty table list");

    SetWindowTextW(form.control("TableNames"), L"no_such_table\r\n");
    SetFocus(form.control("fUserName"));
    boxes.clear();
    press(form, VK_RETURN);
    check(boxes.empty() && GetFocus() == form.control("fUserName"), "Enter in an edit box clicks nothing");

    SetFocus(form.control("TableNames"));
    press(form, VK_TAB);
    check(GetFocus() != form.control("TableNames") && textOf(form.control("TableNames")) == L"no_such_table\r\n",
          "Tab leaves the table list without typing into it");
    SetWindowTextW(form.control("TableNames"), L"");
}

// The application title from a program file's name: Windows' own lower case.
void checkTitles()
{
    const struct {
        const wchar_t* path;
        const wchar_t* title;
    } cases[] = {
        {L"C:\\TOOLS\\TOOL.V2.EXE", L"Tool"},
        {L"C:\\Programs\\codeconvert.exe", L"codeconvert"},
        {L"D:\\\x10C\\\x10CRKE.EXE", L"\x10Crke"},
        {L"\\\\server\\share\\MIXED.Case.exe", L"Mixed"},
        {L"C:/forward/SLASH.EXE", L"Slash"},
        {L"noext", L"noext"},
        {L"C:\\dir\\.hidden", L""},
    };
    std::string wrong;
    for (const auto& c : cases)
        if (titleFromProgramFile(c.path) != c.title)
            wrong += " " + utf8(c.path) + " gave " + utf8(titleFromProgramFile(c.path));
    check(wrong.empty(), "the titles from program file names" + wrong);
}

int run(TForm1& form, const std::wstring& source, const std::wstring& table, const std::vector<std::wstring>& offered)
{
    const auto items = listItems(form.control("fDataSource"));
    std::string shown;
    for (const auto& i : items)
        shown += " " + utf8(i);
    checkLayout(form);
    checkKeyboard(form);
    checkTitles();
    check(items == offered, "the list offers the \"SQL Server\" sources only:" + shown);
    check(textOf(form.control("fDataSource")).empty(), "the data source box starts empty");
    check(textOf(form.control("fUserName")) == L"sa", "the user name is \"sa\"");
    check(textOf(form.control("ftVC")) == toWide("\xC8"), "the first target box holds \"Č\"");

    boxes.clear();
    check(choose(form, source), "the source can be chosen");
    check(textOf(form.control("fDataSource")) == source, "the box shows the chosen source");
    check(boxes.empty(), "choosing a reachable source shows no box");
    bool listed = false;
    for (const auto& l : lines(textOf(form.control("TableNames"))))
        listed = listed || l == table;
    check(listed, "the table list holds " + utf8(table));

    runAndCheck(form, table + L"\r\n", "\"Obdelaj\"");

    // A map of nine source characters: the plain message only, the status
    // and the bar as the run left them.
    SetWindowTextW(form.control("ffVC"), L"");
    boxes.clear();
    click(form, "Button1");
    check(boxes.size() == 1 && boxes[0].text == L"Napaka v nastavitvi konverzije !" && !boxes[0].icon
              && boxes[0].title == applicationTitle(),
          "a map of the wrong length shows \"Napaka v nastavitvi konverzije !\" without an icon, titled "
              + utf8(applicationTitle()));
    check(textOf(form.control("lStatus")) == kDone && progress(form) == 100,
          "the status and the bar stay after the map's message");
    SetWindowTextW(form.control("ffVC"), L"^");

    // A typed character: the box's edit tells the box, the box its parent.
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(form.control("fDataSource"), &info);
    SetWindowTextW(info.hwndItem, L"");
    boxes.clear();
    SendMessageW(info.hwndItem, WM_CHAR, L'\x10D', 0); // č: a source of that name does not exist
    check(textOf(form.control("fDataSource")) == L"\x10D", "a typed č reaches the data source box");
    check(boxes.size() == 1 && boxes[0].icon,
          "a typed name that names no source shows one error box (" + std::to_string(boxes.size()) + ")");

    // A character Windows-1250 cannot hold is refused.
    SendMessageW(info.hwndItem, WM_CHAR, L'\x3A9', 0); // Ω
    check(textOf(form.control("fDataSource")) == L"\x10D", "a character outside Windows-1250 is refused");

    click(form, "bKonec");
    check(!IsWindow(form.handle()), "\"Konec\" closes the window");
    MSG m;
    int code = -1;
    while (GetMessageW(&m, nullptr, 0, 0) > 0)
        DispatchMessageW(&m);
    code = static_cast<int>(m.wParam);
    check(m.message == WM_QUIT && code == 0, "the event loop ends with exit code 0");
    return failures;
}

// The connection attempts that reach the driver manager.
class AttemptCounter : public cc::odbc::Api {
public:
    int attempts = 0;
    SQLRETURN DriverConnect(SQLHDBC dbc, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLen, SQLCHAR* out,
                            SQLSMALLINT outMax, SQLSMALLINT* outLen, SQLUSMALLINT completion) override
    {
        ++attempts;
        return Api::DriverConnect(dbc, window, in, inLen, out, outMax, outLen, completion);
    }
};

// Types text key by key into the focused control as the program's loop hands
// the keys on: the key down (the window's keyboard interface first), the
// character it makes, the key up.
void typeText(TForm1& form, const std::wstring& text)
{
    for (wchar_t c : text) {
        const WPARAM key = LOBYTE(VkKeyScanW(c));
        MSG down{GetFocus(), WM_KEYDOWN, key, 1, 0, {}};
        if (!form.keyboardMessage(down))
            DispatchMessageW(&down);
        MSG character{GetFocus(), WM_CHAR, c, 1, 0, {}};
        DispatchMessageW(&character);
        MSG up{GetFocus(), WM_KEYUP, key, static_cast<LPARAM>(0xC0000001), 0, {}};
        if (!form.keyboardMessage(up))
            DispatchMessageW(&up);
        pump();
    }
}

// The name typed key by key: each keystroke is one change (two attempts, the
// guarded one and the listing's, and one error box that takes the focus from
// the box); the end of the edit (Tab, Enter, the box's focus lost to the
// error box while the text names a listed source) is none.
void typedKeyByKey(TForm1& form, const std::wstring& source)
{
    HWND combo = form.control("fDataSource");
    SetFocus(combo);
    SetWindowTextW(combo, L"");
    pump();
    AttemptCounter counter;
    cc::odbc::ScopedApi seam(counter);
    boxes.clear();
    typeText(form, source);
    const auto keys = static_cast<int>(source.size());
    check(textOf(combo) == source, "the name typed key by key reaches the box: " + utf8(textOf(combo)));
    check(static_cast<int>(boxes.size()) == keys, "typed key by key: one error box per keystroke ("
                                                      + std::to_string(boxes.size()) + " for " + std::to_string(keys)
                                                      + ")");
    check(counter.attempts == 2 * keys, "typed key by key: two connection attempts per keystroke ("
                                            + std::to_string(counter.attempts) + " for " + std::to_string(keys) + ")");
    boxes.clear();
    press(form, VK_TAB);
    HWND focus = GetFocus();
    check(focus != combo && !IsChild(combo, focus), "Tab leaves the data source box");
    SetFocus(combo);
    press(form, VK_RETURN);
    pump();
    check(boxes.empty() && counter.attempts == 2 * keys, "Tab and Enter change nothing (" + std::to_string(boxes.size())
                                                             + " boxes, " + std::to_string(counter.attempts - 2 * keys)
                                                             + " more attempts)");
}

int unreachable(TForm1& form, const std::wstring& source)
{
    const std::string expected = driverMessage(fromWide(source));
    check(!expected.empty(), "the driver has a message for " + utf8(source) + ": " + cc::text::toUtf8(expected));
    boxes.clear();
    check(choose(form, source), "the source can be chosen");
    check(boxes.size() == 1, "one error box (" + std::to_string(boxes.size()) + ")");
    if (!boxes.empty()) {
        const std::wstring want = toWide(expected + (expected.empty() || expected.back() == '.' ? "" : "."));
        check(boxes[0].text == want, "it shows the driver's message: " + utf8(boxes[0].text));
        check(isSystemIcon(boxes[0].iconPixels, 32513) && !isSystemIcon(boxes[0].iconPixels, 32515),
              "with the stop icon"); // IDI_HAND, not IDI_EXCLAMATION
        check(boxes[0].title == applicationTitle(), "titled " + utf8(applicationTitle()));
    }
    typedKeyByKey(form, source);
    return failures;
}

int screenshot(TForm1& form, const std::wstring& source, int seconds)
{
    boxes.clear();
    check(choose(form, source), "the source can be chosen");
    runAndCheck(form, textOf(form.control("TableNames")), "the run over the listed tables");
    // The window stays as the run left it while the host takes its picture
    // (the screen of Wine's virtual desktop cannot be read back from here).
    RECT r;
    GetWindowRect(form.handle(), &r);
    std::printf("window %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    std::fflush(stdout);
    const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    while (GetTickCount() < end) {
        pump();
        Sleep(50);
    }
    return failures;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: see the file's header\n");
        return 2;
    }
    hook = SetWindowsHookExW(WH_CBT, catchBoxes, nullptr, GetCurrentThreadId());
    TForm1 form(GetModuleHandleW(nullptr));
    ShowWindow(form.handle(), SW_SHOWNORMAL);
    UpdateWindow(form.handle());
    pump();
    check(textOf(form.control("lStatus")).empty() && progress(form) == 0,
          "the first activation empties the status and the bar");
    const std::wstring& mode = args[0];
    if (mode == L"run" && args.size() >= 3)
        return run(form, args[1], args[2], std::vector<std::wstring>(args.begin() + 3, args.end()));
    if (mode == L"unreachable")
        return unreachable(form, args[1]);
    if (mode == L"screenshot" && args.size() == 3)
        return screenshot(form, args[1], std::stoi(args[2]));
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}

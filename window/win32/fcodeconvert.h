#pragma once
// The main window "Code converter" with the Win32 API: the controls of the
// design (window/form/design.h) over the window's behaviour
// (window/form/form.h), which owns the engine's components. One thread:
// every handler runs inside the window procedure, and a run holds the
// thread until it ends.

#include "window/form/form.h"
#include "window/form/form_view.h"
#include "window/win32/scrolling.h"

#include <map>
#include <string>
#include <vector>

#include <windows.h>

namespace cc::window::win32 {

class TForm1 : private FormView {
public:
    // Creates the window and its controls, then runs FormCreate; the
    // window is not shown yet.
    explicit TForm1(HINSTANCE instance);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND handle() const noexcept { return window_; }
    // A control by its design name; nullptr for none.
    HWND control(const char* name) const;
    Form& form() noexcept { return form_; }

    // Handles a message of the program's loop meant for the window's
    // keyboard interface (Tab between controls, Enter on a button); true
    // when it has been handled and must not be dispatched.
    bool keyboardMessage(MSG& message);

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void command(int id, int code);
    // Runs an event handler; an error leaving it is shown by the form's
    // rule, and the window waits for the next input.
    void run(void (Form::*handler)());
    void dropInputGivenDuringRun();

    // FormView: the controls' contents as Windows-1250 bytes.
    void addDataSource(const std::string& name) override;
    std::string dataSourceText() const override;
    std::string userName() const override;
    std::string password() const override;
    convert::Boxes sourceBoxes() const override;
    convert::Boxes targetBoxes() const override;
    std::string tableText() const override;
    void setTableLines(const std::vector<std::string>& names) override;
    void setStatus(const std::string& text) override;
    void setProgress(int position) override;
    void showPlainMessage(const std::string& text) override;
    void showErrorBox(const std::string& text) override;
    void closeWindow() override;

    std::string text(const char* name) const;
    convert::Boxes boxes(const char* const* names) const;

    HWND window_ = nullptr;
    std::map<std::string, HWND> controls_;
    std::map<int, std::string> names_; // by command identifier
    HWND focus_ = nullptr;             // the control that had the focus when the window lost it
    Scrolling scrolling_;
    Form form_{*this};
};

} // namespace cc::window::win32

#pragma once
// The application object: Qt's application with the one place where an
// error that leaves an event handler of any window is shown.
//
// Qt's GUI libraries are built without exception support, so an error must
// never unwind through them: a handler connected to a signal runs through
// runEventHandler, which hands its error to the application instead of
// throwing it into the signal's emitter; the dispatch of the event during
// which that handler ran (notify) then shows it, once the event has been
// delivered. An error that leaves an event function directly is caught in
// notify as well. Either way the box is shown by notify, and no error
// crosses the event loop.

#include <QApplication>

#include <exception>
#include <functional>
#include <vector>

namespace cc::window {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    ~Application() override;

    // The application object of this process; null when the process made a
    // plain QApplication instead.
    static Application* current() noexcept;

    bool notify(QObject* receiver, QEvent* event) override;

    // Takes over an error that has just left an event handler: it is shown
    // when the dispatch of the current event ends (at once after the next
    // dispatch when none is in progress).
    void handOver(std::exception_ptr error);

    // Shows an error that left an event handler: the mouse capture is
    // released, a silent abort shows nothing, anything else is shown in the
    // error box with the full-stop rule; when the box has been closed the
    // error is released (a lost connection is shut down then).
    static void showHandlerError(std::exception_ptr error) noexcept;

private:
    void showPending(int depth) noexcept;

    struct Pending {
        std::exception_ptr error;
        int depth; // the dispatch that shows it
    };
    std::vector<Pending> pending_;
    int depth_ = 0; // dispatches in progress, nested
};

// Runs an event handler for a signal of a window. An error that leaves it
// goes to the application's dispatch (see above), never into Qt's code.
// Without the application object the error is thrown on to the caller.
void runEventHandler(const std::function<void()>& handler);

} // namespace cc::window

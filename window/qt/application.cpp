#include "window/qt/application.h"

#include "window/form/form.h"
#include "window/qt/app_icon.h"
#include "window/qt/cp1250_text.h"
#include "window/qt/message_boxes.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace cc::window {

namespace {

Application* theApplication = nullptr;

// Wakes the dispatch up for an error handed over while none was in progress.
const QEvent::Type kShowPending = static_cast<QEvent::Type>(QEvent::registerEventType());

// The mouse capture ends with the failed handler: no window keeps it, no
// list stays open, and the pointer has its normal shape.
void releaseMouse()
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    for (int open = 0; QApplication::activePopupWidget() && open < 100; ++open)
        QApplication::activePopupWidget()->close();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    theApplication = this;
    // Every window of the program, the message boxes included, shows the
    // icon; on Wayland the desktop entry of that name supplies it instead.
    setWindowIcon(applicationIcon());
    setDesktopFileName(QStringLiteral("codeconvert"));
}

Application::~Application()
{
    if (theApplication == this)
        theApplication = nullptr;
}

Application* Application::current() noexcept { return theApplication; }

bool Application::notify(QObject* receiver, QEvent* event)
{
    const int depth = ++depth_;
    bool result = true;
    std::exception_ptr escaped;
    try {
        result = QApplication::notify(receiver, event);
    } catch (...) {
        // An event function failed: the event ends here, and whatever it
        // left stays as it is.
        escaped = std::current_exception();
        result = true;
    }
    --depth_;
    showPending(depth);
    if (escaped)
        showHandlerError(escaped);
    return result;
}

void Application::handOver(std::exception_ptr error)
{
    if (depth_ > 0) {
        pending_.push_back({std::move(error), depth_});
        return;
    }
    pending_.push_back({std::move(error), 1});
    postEvent(this, new QEvent(kShowPending));
}

void Application::showPending(int depth) noexcept
{
    // The errors of handlers that ran during this dispatch, in the order
    // they happened (those of a nested dispatch were shown when it ended).
    for (;;) {
        auto it
            = std::find_if(pending_.begin(), pending_.end(), [depth](const Pending& p) { return p.depth >= depth; });
        if (it == pending_.end())
            return;
        std::exception_ptr error = std::move(it->error);
        pending_.erase(it);
        showHandlerError(std::move(error));
    }
}

void Application::showHandlerError(std::exception_ptr error) noexcept
{
    releaseMouse();
    window::showHandlerError(std::move(error), [](const std::string& text) { showErrorBox(fromCp1250(text)); });
}

void runEventHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        Application* application = Application::current();
        if (!application)
            throw;
        application->handOver(std::current_exception());
    }
}

} // namespace cc::window

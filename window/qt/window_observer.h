#pragma once
// What a run shows in the window: the status label and the progress bar,
// each redrawn at once (the run holds the thread, so the event loop cannot
// draw them), and the plain message box.

#include "convert/run_observer.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace cc::window {

class WindowObserver : public convert::RunObserver {
public:
    WindowObserver(QWidget& window, QLabel& status, QProgressBar& progress)
        : window_(window),
          status_(status),
          progress_(progress)
    {
    }

    void status(const std::string& text) override;
    // The bar runs from 0 to 100; a position above 100 (a table that yields
    // more rows than its count said) shows a full bar.
    void progress(long long position) override;
    void message(const std::string& text) override;

private:
    QWidget& window_;
    QLabel& status_;
    QProgressBar& progress_;
};

} // namespace cc::window

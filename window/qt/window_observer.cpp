/*
 * Forwards a run's reports to the window; texts arrive as Windows-1250 and are converted before
 * display.
 */
#include "window/qt/window_observer.h"

#include "window/qt/cp1250_text.h"
#include "window/qt/message_boxes.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace cc::window {

void WindowObserver::status(const std::string& text)
{
    status_.setText(fromCp1250(text));
    status_.repaint();
}

void WindowObserver::progress(long long position)
{
    // Clamped first, so the int cast only ever sees a value from 0 to 100.
    progress_.setValue(static_cast<int>(std::clamp(position, 0LL, 100LL)));
    progress_.repaint();
}

void WindowObserver::message(const std::string& text) { showPlainMessage(&window_, fromCp1250(text)); }

} // namespace cc::window

#pragma once
// The two message boxes, both captioned with the application title, and the
// catch that keeps a failed handler's error out of Qt's event loop.

#include <QString>

#include <functional>

class QWidget;

namespace cc::window {

// The plain message box: no icon, the text, one "OK" button that is both
// the default (Enter) and the cancel button (Esc). Modal; returns when closed.
void showPlainMessage(QWidget* parent, const QString& text);

// The error box: the stop icon, the text, one OK button. Modal.
void showErrorBox(QWidget* parent, const QString& text);

// Runs an event handler. An error that leaves it ends the handler there and
// is shown in the error box with the full-stop rule (a silent abort shows
// nothing); then the error is released, which shuts a lost connection down.
void runHandler(QWidget* parent, const std::function<void()>& handler);

} // namespace cc::window

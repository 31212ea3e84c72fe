#pragma once
// The two message boxes, both captioned with the application title and both
// modal for the whole application: every window is disabled while one is
// open, and the window that was active before is activated again when it
// closes.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace cc::window {

// The plain message box: the application's own dialog with a dialog frame
// (no resizing, no minimise or maximise button), centred on the screen, in
// the system's message font, without an icon. The text stands in a label
// wrapped so that no line is wider than half the screen; one "OK" button is
// both the default (Enter) and the cancel button (Esc).
class PlainMessageBox : public QDialog {
    Q_OBJECT
public:
    // The parent names the screen and the window the box stays above.
    PlainMessageBox(QWidget* parent, const QString& text);

    QLabel* label() const noexcept { return label_; }
    QPushButton* okButton() const noexcept { return ok_; }

private:
    void centre();

    QLabel* label_;
    QPushButton* ok_;
};

// Shows the plain message box; returns when it is closed, however that is.
void showPlainMessage(QWidget* parent, const QString& text);

// The error box: the system's message box with the stop icon, the text as
// it is (never read as markup) and one OK button. Returns when it is closed.
void showErrorBox(const QString& text);

} // namespace cc::window

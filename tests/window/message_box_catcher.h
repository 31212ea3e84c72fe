#pragma once
// Closes every message box the window shows during a test, the moment it is
// shown, and keeps what it showed: the system's message box (the error box)
// and the application's own plain message box. (A modal box would otherwise
// wait for a user who never comes.)

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace cc::test {

struct ShownBox {
    bool plain = false; // the application's own plain message box
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

class MessageBoxCatcher : public QObject {
public:
    MessageBoxCatcher();
    ~MessageBoxCatcher() override;

    std::vector<ShownBox> boxes;
    // The boxes' texts, for failure messages.
    std::string texts() const;

    // Called with each box while it is open, inside its own event loop,
    // before it is closed.
    std::function<void(QDialog* box)> whileOpen;
    // How the box is closed: by default its first button is clicked.
    std::function<void(QDialog* box)> close;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace cc::test

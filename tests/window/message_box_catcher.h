#pragma once
// Closes every message box the window shows during a test, the moment it is
// shown, and keeps what it showed. (A modal box would otherwise wait for a
// user who never comes.)

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace cc::test {

struct ShownBox {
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace cc::test

#include "tests/window/message_box_catcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>

namespace cc::test {

MessageBoxCatcher::MessageBoxCatcher() { qApp->installEventFilter(this); }
MessageBoxCatcher::~MessageBoxCatcher() { qApp->removeEventFilter(this); }

std::string MessageBoxCatcher::texts() const
{
    std::string all;
    for (const ShownBox& box : boxes)
        all += "[" + box.title.toStdString() + "] " + box.text.toStdString() + "\n";
    return all;
}

bool MessageBoxCatcher::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box && event->type() == QEvent::Show) {
        ShownBox shown{box->windowTitle(), box->text(), box->icon(), {}};
        for (QAbstractButton* button : box->buttons())
            shown.buttons << button->text().remove(u'&');
        boxes.push_back(shown);
        // Closed from inside the box's own loop, as a user's click would.
        QMetaObject::invokeMethod(
            box, [box] { box->buttons().constFirst()->click(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace cc::test

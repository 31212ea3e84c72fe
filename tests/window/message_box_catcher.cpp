/*
 * Records and closes every message box shown while it exists, by watching Show events across the
 * whole application. For a QMessageBox or the application's PlainMessageBox it stores the title,
 * text, icon and button captions (with & removed). It then queues a call that runs inside the
 * box's own modal loop: whileOpen first, then close if set, otherwise a click on the first button.
 * QPointer guards let that call skip a box already closed or destroyed.
 */
#include "tests/window/message_box_catcher.h"

#include "window/qt/message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace cc::test {

// Installed on qApp, so the application object must exist before the catcher is built.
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
    if (event->type() != QEvent::Show)
        return QObject::eventFilter(watched, event);
    QDialog* dialog = nullptr;
    QAbstractButton* first = nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        ShownBox shown{false, box->windowTitle(), box->text(), box->icon(), {}};
        for (QAbstractButton* button : box->buttons())
            shown.buttons << button->text().remove(u'&');
        boxes.push_back(shown);
        dialog = box;
        first = box->buttons().value(0);
    } else if (auto* plain = qobject_cast<window::PlainMessageBox*>(watched)) {
        ShownBox shown{true, plain->windowTitle(), plain->label()->text(), QMessageBox::NoIcon, {}};
        for (QPushButton* button : plain->findChildren<QPushButton*>())
            shown.buttons << button->text().remove(u'&');
        boxes.push_back(shown);
        dialog = plain;
        first = plain->okButton();
    }
    if (dialog) {
        // Closed from inside the box's own loop, as a user's click would.
        QPointer<QDialog> open = dialog;
        QPointer<QAbstractButton> button = first;
        // Queued, so the call runs from the box's own event loop after the Show event has been
        // handled.
        QMetaObject::invokeMethod(
            dialog,
            [this, open, button] {
                if (!open)
                    return;
                if (whileOpen)
                    whileOpen(open);
                if (!open || !open->isVisible())
                    return;
                if (close) {
                    close(open);
                    if (!open || !open->isVisible())
                        return;
                    // A custom close that leaves the box visible fails the test, then falls
                    // through to clicking the first button so the box's loop still ends.
                    ADD_FAILURE() << "the box stayed open";
                }
                if (button)
                    button->click();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace cc::test

#include "window/qt/message_boxes.h"

#include "window/qt/app_title.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace cc::window {

namespace {

// Runs a box modal for the whole application, then gives the focus back to
// the window that had it.
void runModal(QDialog& box)
{
    QPointer<QWidget> active = QApplication::activeWindow();
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (active && active->isVisible())
        active->activateWindow();
}

QScreen* screenOf(QWidget* widget)
{
    QScreen* screen = widget ? widget->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

PlainMessageBox::PlainMessageBox(QWidget* parent, const QString& text)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      label_(new QLabel(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(applicationTitle());
    setFont(QApplication::font("QMessageBox"));
    const QRect screen = screenOf(parent)->geometry();

    // The label is as wide as its longest line, wrapped at half the screen.
    label_->setObjectName(QStringLiteral("Message"));
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setText(text);
    const int widest = screen.width() / 2;
    const QRect natural
        = label_->fontMetrics().boundingRect(QRect(0, 0, widest, 0), Qt::TextWordWrap | Qt::AlignLeft, text);
    const int width = std::min(natural.width(), widest);
    label_->setFixedSize(width, std::max(label_->heightForWidth(width), natural.height()));

    ok_->setObjectName(QStringLiteral("OK"));
    ok_->setDefault(true); // Enter
    ok_->setAutoDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept); // Esc rejects: also just closing

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a dialog frame: no resizing

    adjustSize();
    centre();
}

// The whole box, frame included, in the middle of the screen. The frame is
// known once the window exists (where a window manager adds it later, its
// estimate is used).
void PlainMessageBox::centre()
{
    create();
    const QRect screen = screenOf(parentWidget())->geometry();
    move(pos() + screen.center() - frameGeometry().center());
}

void showPlainMessage(QWidget* parent, const QString& text)
{
    PlainMessageBox box(parent, text);
    runModal(box);
}

void showErrorBox(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), QString(), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    runModal(box);
}

} // namespace cc::window

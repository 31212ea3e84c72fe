/*
 * Builds the two modal message boxes, each captioned with the title taken from the program file,
 * and wraps an event handler so that an error leaving it becomes an error box instead of unwinding
 * further. The catch clauses are tried top to bottom: the silent abort first, then the program's
 * own Exception (its message is Windows-1250 bytes), then any std::exception (its text is read as
 * UTF-8), then anything else.
 */
#include "window/message_boxes.h"

#include "errors/errors.h"
#include "errors/fullstop.h"
#include "errors/release.h"
#include "window/app_title.h"
#include "window/cp1250_text.h"

#include <QMessageBox>
#include <QPushButton>

namespace cc::window {

void showPlainMessage(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

void showErrorBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

void runHandler(QWidget* parent, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const EAbort&) {
        // Abandoned on purpose; whatever had to be said has been said.
    } catch (const Exception& error) {
        showErrorBox(parent, fromCp1250(withFullStop(error.message())));
        releaseError(error);
    } catch (const std::exception& error) {
        showErrorBox(parent, QString::fromUtf8(withFullStop(error.what())));
        releaseError(error);
    } catch (...) {
        // An error of unknown type carries no text, so the box shows the stop icon over an empty
        // message.
        showErrorBox(parent, QString());
    }
}

} // namespace cc::window

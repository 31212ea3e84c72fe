/*
 * Keeps the table list's text within Windows-1250 and converts it both ways: setLines turns each
 * name from Windows-1250 into a line ending in a break, and lines() turns the typed text back and
 * splits it with tableLines. A keystroke, an input-method commit, a paste or a drop whose text
 * fails representable is swallowed whole.
 */
#include "window/qt/table_list.h"

#include "window/qt/cp1250_text.h"
#include "window/form/table_lines.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

namespace cc::window {

TableList::TableList(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines still scroll sideways with the cursor; there is no bar.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Enter starts a new line; Tab moves the focus on.
    setTabChangesFocus(true);
}

void TableList::setLines(const std::vector<std::string>& names)
{
    QString text;
    for (const auto& name : names)
        text += fromCp1250(name) + u'\n';
    setPlainText(text);
}

std::vector<std::string> TableList::lines() const { return tableLines(toCp1250(text())); }

QString TableList::text() const
{
    // The raw text keeps non-breaking spaces; only the two separator kinds become "\n".
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, u'\n');
    raw.replace(QChar::LineSeparator, u'\n');
    return raw;
}

void TableList::keyPressEvent(QKeyEvent* event)
{
    // Accepted but not passed on, the key changes nothing and does not reach the parent.
    if (!representable(event->text())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TableList::inputMethodEvent(QInputMethodEvent* event)
{
    if (!representable(event->commitString())) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool TableList::canInsertFromMimeData(const QMimeData* source) const
{
    return QPlainTextEdit::canInsertFromMimeData(source) && representable(source->text());
}

void TableList::insertFromMimeData(const QMimeData* source)
{
    if (representable(source->text()))
        QPlainTextEdit::insertFromMimeData(source);
}

} // namespace cc::window

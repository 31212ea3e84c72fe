#pragma once
// The table list: a multi-line box, one table name per line, long lines
// scrolling sideways. Like the other boxes it holds only what Windows-1250
// can hold.

#include <QPlainTextEdit>

#include <string>
#include <vector>

namespace cc::window {

class TableList : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TableList(QWidget* parent = nullptr);

    // Replaces the whole text: every name followed by a line break.
    void setLines(const std::vector<std::string>& names);
    // The lines a run walks (see tableLines), as Windows-1250 bytes.
    std::vector<std::string> lines() const;
    // The text exactly as typed, each line break as "\n". (The plain-text
    // view of the document would turn non-breaking spaces into blanks.)
    QString text() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace cc::window

#pragma once
// The window's texts and the engine's bytes: every box hands its text on as
// Windows-1250, so a character that code page cannot hold never enters a
// box. A keystroke, paste or drop that holds one is refused whole; nothing
// is replaced or dropped behind the user's back.

#include <QString>
#include <QValidator>

#include <string>

namespace cc::window {

// Windows-1250 bytes as the window shows them. Never fails: every byte has
// a character.
QString fromCp1250(const std::string& bytes);

// The window's text as Windows-1250 bytes. Raises std::invalid_argument for
// a character the code page cannot hold (the boxes refuse those at input).
std::string toCp1250(const QString& text);

// Whether every character of the text has a Windows-1250 byte.
bool representable(const QString& text);

// Accepts an edit only when the resulting text stays representable.
class Cp1250Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

} // namespace cc::window

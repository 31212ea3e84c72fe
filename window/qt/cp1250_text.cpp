#include "window/qt/cp1250_text.h"

#include "text/cp1250.h"

namespace cc::window {

QString fromCp1250(const std::string& bytes)
{
    const std::u16string wide = text::toUtf16(bytes);
    return QString::fromStdU16String(wide);
}

std::string toCp1250(const QString& text) { return text::fromUtf16(text.toStdU16String()); }

bool representable(const QString& text)
{
    // A surrogate (a character outside the BMP) has no byte either.
    for (const QChar c : text)
        if (!text::fromUnicode(c.unicode()))
            return false;
    return true;
}

QValidator::State Cp1250Validator::validate(QString& input, int& /*position*/) const
{
    return representable(input) ? Acceptable : Invalid;
}

} // namespace cc::window

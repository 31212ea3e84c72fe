/*
 * Creates labels and one-line edit boxes as children of a parent at design rectangles, each with
 * an object name; labels show plain text. textLabel measures its single-line text in the label's
 * own font and places that size at the rectangle's left or right edge, fixedLabel keeps the
 * rectangle as given, editBox attaches a Windows-1250 validator, and maskWithStars installs a
 * style whose password character is '*'.
 */
#include "window/qt/controls.h"

#include "window/qt/cp1250_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>

#include <limits>

namespace cc::window {

namespace {

// The line edit takes its mask character from the style; most styles give
// a bullet.
class StarMaskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QLabel* textLabel(QWidget* parent, const char* name, const QString& text, const QRect& design,
                  std::optional<QFont> font, Qt::Alignment alignment)
{
    QLabel* l = label(parent, name, text);
    if (font)
        l->setFont(*font);
    l->setAlignment(alignment | Qt::AlignTop);
    const QSize size = QFontMetrics(l->font()).size(Qt::TextSingleLine, text);
    // A right-aligned label ends at the design's right edge: left 10 and width 100 give right()
    // 109, so text 40 pixels wide starts at 109 + 1 - 40 = 70.
    const int left = (alignment & Qt::AlignRight) ? design.right() + 1 - size.width() : design.left();
    l->setGeometry(QRect(QPoint(left, design.top()), size));
    return l;
}

QLabel* fixedLabel(QWidget* parent, const char* name, const QString& text, const QRect& design)
{
    QLabel* l = label(parent, name, text);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setGeometry(design);
    return l;
}

QLineEdit* editBox(QWidget* parent, const char* name, const QString& text, const QRect& design,
                   std::optional<QFont> font)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    if (font)
        box->setFont(*font);
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setValidator(new Cp1250Validator(box));
    box->setGeometry(design);
    return box;
}

void maskWithStars(QLineEdit& box)
{
    auto* style = new StarMaskStyle;
    // As a QObject child of the box, the style is deleted together with it.
    style->setParent(&box);
    box.setStyle(style);
    box.setEchoMode(QLineEdit::Password);
}

} // namespace cc::window

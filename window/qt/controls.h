#pragma once
// Making the window's controls at their design places. Positions and sizes
// are pixels of the client area (or of the group box that holds them).

#include <QFont>
#include <QRect>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QWidget;

namespace cc::window {

// A label sized to its text in its font, as the layout's plain labels are;
// a right-aligned one keeps the design's right edge. The design size holds
// for "MS Sans Serif"; a stand-in face may be wider, and the caption is
// never cut.
QLabel* textLabel(QWidget* parent, const char* name, const QString& text, const QRect& design,
                  std::optional<QFont> font = {}, Qt::Alignment alignment = Qt::AlignLeft);

// A label of the design's size whatever its text.
QLabel* fixedLabel(QWidget* parent, const char* name, const QString& text, const QRect& design);

// A one-line edit box: no length limit, only characters Windows-1250 holds.
// Entering it by the keyboard selects its whole text (the line edit's own
// way).
QLineEdit* editBox(QWidget* parent, const char* name, const QString& text, const QRect& design,
                   std::optional<QFont> font = {});

// Shows one "*" for every character of the box's text.
void maskWithStars(QLineEdit& box);

} // namespace cc::window

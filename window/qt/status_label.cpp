#include "window/qt/status_label.h"

#include <QPainter>

namespace cc::window {

void StatusLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    // The painter clips at the widget's edge: a long text is cut, not elided.
    painter.drawText(contentsRect(), kTextFlags, text());
}

} // namespace cc::window

#include "window/qt/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace cc::window {

QImage iconImage(int size)
{
    QSvgRenderer renderer(QStringLiteral(":/codeconvert/codeconvert.svg"));
    if (!renderer.isValid() || size <= 0)
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

QIcon applicationIcon()
{
    // Drawn here rather than left to Qt's SVG icon plugin, which a program
    // does not link and so may be missing where it runs.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        if (const QImage image = iconImage(size); !image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

} // namespace cc::window

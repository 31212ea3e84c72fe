// codeconvert-icon-png SIZE FILE: writes the program's icon as a PNG of
// SIZE x SIZE pixels, for the icon theme the desktop entry looks in. The
// build draws them with the window's own code, so they match the window.

#include "window/qt/app_icon.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: codeconvert-icon-png SIZE FILE\n");
        return 2;
    }
    // Drawing needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int size = std::atoi(argv[1]);
    const QImage image = cc::window::iconImage(size);
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "codeconvert-icon-png: cannot write a %s-pixel icon to %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}

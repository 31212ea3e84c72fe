// codeconvert: the window over the conversion engine.

#include "window/fcodeconvert.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // No title, no handlers of the application's own: the message boxes take
    // their caption from the program file's name.
    QApplication application(argc, argv);
    // Closing the one window ends the event loop; the window and its
    // components go with it.
    cc::window::TForm1 Form1;
    Form1.show();
    // Showing the first window gives it the focus, also where no window
    // manager hands it over.
    Form1.activateWindow();
    application.exec();
    return 0;
}

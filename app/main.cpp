// codeconvert: the window over the conversion engine.

#include "window/qt/application.h"
#include "window/qt/fcodeconvert.h"

int main(int argc, char** argv)
{
    // No title of its own: the message boxes take their caption from the
    // program file's name. The application object shows every error that
    // leaves an event handler.
    cc::window::Application application(argc, argv);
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

// codeconvert-screenshot: draws the window into a PNG file with the
// project's own code (run it with QT_QPA_PLATFORM=offscreen where there is
// no display). With a data source name it chooses that data source from the
// list and clicks "Obdelaj" first, as a user would.
// Usage: codeconvert-screenshot OUT.png [DATA_SOURCE]

#include "window/qt/application.h"
#include "window/qt/fcodeconvert.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <iostream>

int main(int argc, char** argv)
{
    cc::window::Application application(argc, argv);
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: codeconvert-screenshot OUT.png [DATA_SOURCE]\n";
        return 2;
    }
    cc::window::TForm1 form;
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form)) {
        std::cerr << "codeconvert-screenshot: the window was never activated\n";
        return 1;
    }
    if (argc == 3) {
        auto* box = form.findChild<QComboBox*>(QStringLiteral("fDataSource"));
        const int row = box->findText(QString::fromLocal8Bit(argv[2]), Qt::MatchExactly);
        if (row < 0) {
            std::cerr << "codeconvert-screenshot: no data source " << argv[2] << " in the list\n";
            return 1;
        }
        box->setFocus();
        // With the list closed every Down chooses the next item.
        for (int i = 0; i <= row; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    }
    QApplication::processEvents();
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << "codeconvert-screenshot: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}

// The main of the window's tests: a QApplication on Qt's offscreen platform
// (unless the environment names another), and --driver=pg or --driver=sqlite
// for the tests that run against a real database (--no-data-sources: an
// empty ODBC configuration).

#include "tests/support/bench.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-data-sources") == 0) {
            // An empty configuration: the account's own ODBC files are never read.
            const std::string dir = CODECONVERT_NO_SOURCES_DIR;
            qputenv("ODBCSYSINI", dir.c_str());
            qputenv("ODBCINI", (dir + "/odbc-user.ini").c_str());
        } else if (std::strncmp(argv[i], "--driver=", 9) == 0) {
            try {
                cc::test::Bench::configure(argv[i] + 9, CODECONVERT_BENCH_DIR);
            } catch (const std::exception& e) {
                std::cerr << e.what() << "\n";
                return 2;
            }
        }
    }
    return RUN_ALL_TESTS();
}

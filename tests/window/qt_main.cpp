// The main of the window's tests: the program's application object on Qt's
// offscreen platform (unless the environment names another), and
// --driver=pg or --driver=sqlite for the tests that run against a real
// database (--no-data-sources: an empty ODBC configuration;
// --odbc-config=DIR: the configuration in DIR).

#include "tests/support/temp_folder.h"
#include "tests/support/test_bench.h"
#include "window/qt/application.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// ODBCSYSINI and ODBCINI: that configuration only, never the account's own files.
void useOdbcConfiguration(const std::string& dir)
{
    qputenv("ODBCSYSINI", dir.c_str());
    qputenv("ODBCINI", (dir + "/odbc-user.ini").c_str());
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    cc::window::Application application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-data-sources") == 0) {
            useOdbcConfiguration(CODECONVERT_NO_SOURCES_DIR);
        } else if (std::strncmp(argv[i], "--odbc-config=", 14) == 0) {
            useOdbcConfiguration(argv[i] + 14);
        }
    }
    if (!cc::test::TestBench::configureFromArguments(argc, argv, CODECONVERT_TESTBENCH_DIR))
        return 2;
    // The journals of the window's runs go to a folder of the tests' own,
    // never the account's.
    cc::test::TempFolder state;
    qputenv("XDG_STATE_HOME", state.path().string().c_str());
    return RUN_ALL_TESTS();
}

/*
 * Writes a fresh ODBC configuration into the object's temporary folder and points unixODBC at it
 * through ODBCSYSINI and ODBCINI, overwriting any values set earlier.
 */
#include "tests/support/odbc_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace cc::test {

namespace {

void write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    // The stream's state after the write shows whether opening or writing failed.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

OdbcFiles::OdbcFiles(const std::string& systemSources, const std::string& userSources)
{
    // The flag stays set for the life of the process; a second object only adds a non-fatal test
    // failure and still writes its files.
    static bool configured = false;
    if (configured)
        ADD_FAILURE() << "a second ODBC configuration in one process is not seen by unixODBC: "
                         "run one case per process (ctest does, or use --gtest_filter)";
    configured = true;

    folder_ = temp_.path().string();
    write(folder_ + "/odbc.ini", systemSources);
    write(folder_ + "/odbc-user.ini", userSources);
    write(folder_ + "/odbcinst.ini", "");
    setenv("ODBCSYSINI", folder_.c_str(), 1);
    setenv("ODBCINI", (folder_ + "/odbc-user.ini").c_str(), 1);
}

} // namespace cc::test

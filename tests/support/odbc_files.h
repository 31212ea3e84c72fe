#pragma once
// A project-local ODBC configuration written by the test itself: the system
// data sources (odbc.ini in the folder ODBCSYSINI names), the user data
// sources (the file ODBCINI names) and an empty driver list, in a new
// temporary folder that goes with the object.
//
// unixODBC takes the system folder once per process, so a process gets one
// configuration, set before its first ODBC call; ctest runs every case of
// these tests in a process of its own.

#include "tests/support/temp_folder.h"

#include <string>

namespace cc::test {

class OdbcFiles {
public:
    OdbcFiles(const std::string& systemSources, const std::string& userSources);
    OdbcFiles(const OdbcFiles&) = delete;
    OdbcFiles& operator=(const OdbcFiles&) = delete;

    const std::string& folder() const { return folder_; }

private:
    TempFolder temp_;
    std::string folder_;
};

} // namespace cc::test

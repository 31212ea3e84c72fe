#pragma once
// One setting of an ODBC configuration file (odbc.ini), read without the
// driver manager: the main process makes no ODBC call (see child.h).

#include <string>

namespace cc::bench {

// The value of `key` in [section] of the file, keys compared without regard
// to case; "" when the file, the section or the key is missing.
std::string iniValue(const std::string& file, const std::string& section, const std::string& key);

} // namespace cc::bench

#pragma once
// The runner's connection: made once, and its first failure is the one
// reported. (The window, on a change of its data source box, swallows a
// failed connect and lets the table listing try again, so that a server
// that never answers costs two login timeouts there.)

#include "convert/converter.h"

#include <string>
#include <vector>

namespace cc::cli {

// Connects the converter's database with these settings; raises the
// driver's error when it cannot.
void connectOnce(convert::Converter& converter, const std::string& dataSource, const std::string& userName,
                 const std::string& password);

// The tables the connected data source lists (type TABLE, the driver's order).
std::vector<std::string> listedTables(convert::Converter& converter);

} // namespace cc::cli

#pragma once
// A table's columns as a statement over it describes them, without reading
// a row: what the undo needs to write a journal's values back.

#include "dataset/field.h"
#include "datasource/connection.h"

#include <string>
#include <vector>

namespace cc::dataset {

// The columns of `table` (a table list's line) on an open connection, as
// the run reads them; raises the driver's error when there is no such table.
// The statement waits for another session's lock as a run's dataset does.
std::vector<Field> describeColumns(datasource::Connection& connection, const std::string& table,
                                   int lockTimeoutSeconds);

} // namespace cc::dataset

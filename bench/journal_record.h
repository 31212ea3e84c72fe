#pragma once
// The undo journal's record of a row about to be written, built as the
// runner builds it (cli::rowRecord), so that the benchmark's journal costs
// what the runner's does. The benchmark sits beside cli/, not above it, so
// it keeps its own copy of these few lines.

#include "convert/row_change.h"
#include "journal/records.h"

namespace cc::bench {

journal::RowRecord journalRecord(const convert::RowChange& change);

} // namespace cc::bench

#pragma once
// The benchmark's printed result: the machine, a table of every method's
// figures, the ratios with their goals, and memory. Goals are printed, not
// enforced.

#include "bench/engine_run.h"
#include "bench/options.h"

#include <ostream>
#include <vector>

namespace cc::bench {

void printMachine(std::ostream& out, const Options& options);
void printTables(std::ostream& out, const Options& options, const std::vector<EngineFigures>& engines);

} // namespace cc::bench

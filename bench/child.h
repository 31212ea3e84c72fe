#pragma once
// The benchmark's steps run in processes of their own: unixODBC reads its
// configuration once per process (one engine per process), and each
// measured run's peak memory is then its own.

#include <map>
#include <string>
#include <vector>

namespace cc::bench {

// What a step tells the main process: "key=value" lines on its standard output.
using StepReport = std::map<std::string, std::string>;

// In a step: one line of its report.
void report(const std::string& key, const std::string& value);

// Runs this program again with `args`; its standard error is ours. Throws
// std::runtime_error when it does not end with status 0.
StepReport runStep(const std::vector<std::string>& args);

} // namespace cc::bench

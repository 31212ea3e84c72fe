#pragma once
// The command-line runner over the long value, in a process of its own: its
// peak memory as the kernel kept it, for the modes whose memory grows with
// the shape of a value (a scan, protected spans) or with a journal (undo).

#include "bench/engines.h"

#include <string>
#include <vector>

namespace cc::bench {

// The modes, in the order they run and are shown: a plain dry run (the
// reference), --scan --no-dictionaries, --dry-run --protect markup. Apart
// from them "run" converts with a journal and "undo" reverts that run.
const std::vector<std::string>& cliModes(); // without "run" and "undo"

struct CliPeak {
    long peakKb = 0;    // the runner's peak resident memory
    long spawnerKb = 0; // this process's peak when it started the runner (the kernel may count it in)
    double seconds = 0;
};

// Runs codeconvert-cli in `mode` on `table` of the engine's quick data
// source (run and undo: with `journal`), its output thrown away. Throws
// std::runtime_error when it does not end with status 0.
CliPeak runCli(const Engine& engine, const std::string& mode, const std::string& table, const std::string& journal);

} // namespace cc::bench

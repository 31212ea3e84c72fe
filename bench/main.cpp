// codeconvert-bench: times the product's conversion of a table, written in
// groups (the runner, with and without its journal) and a row at a time
// (the window), against one hand-written UPDATE and against the cost floor
// of the row-at-a-time design (the same calls written directly against
// ODBC); PostgreSQL also through a relay that adds a network's round trip.
// It checks that all methods leave the same contents, and measures the
// runner's peak memory at N and 10 × N rows and over one long value, and
// that of the command-line runner's scan, protecting dry run and undo over
// one long value shaped like JSON or markup.
// bench/run builds it, starts the databases and runs it.

#include "bench/engine_run.h"
#include "bench/json_report.h"
#include "bench/options.h"
#include "bench/report.h"
#include "bench/steps.h"

#include <chrono>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace cc::bench;
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "codeconvert-bench: " << e.what() << "\n\n" << usageText();
        return 2;
    }
    if (!options.step.empty()) {
        try {
            return runStepHere(options);
        } catch (const std::exception& e) {
            std::cerr << "codeconvert-bench: " << options.step << ": " << e.what() << "\n";
            return 1;
        }
    }
    if (!options.json.empty()) {
        try {
            checkJsonFile(options.json);
        } catch (const std::exception& e) {
            std::cerr << "codeconvert-bench: --json: " << e.what() << "\n";
            return 2;
        }
    }

    // The main process makes no ODBC call itself: every step runs in a child.
    const auto start = std::chrono::steady_clock::now();
    printMachine(std::cout, options);
    std::vector<EngineFigures> figures;
    try {
        for (const auto& name : options.engines)
            figures.push_back(benchmarkEngine(options, engineNamed(name), std::cout));
    } catch (const std::exception& e) {
        std::cerr << "codeconvert-bench: " << e.what() << "\n";
        return 1;
    }
    printTables(std::cout, options, figures);

    bool ok = true;
    for (const auto& f : figures)
        for (const auto& problem : f.problems) {
            std::cout << "PROBLEM (" << f.engine->title << "): " << problem << "\n";
            ok = false;
        }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!options.json.empty()) {
        try {
            writeJson(options.json, options, figures, ok, total);
            std::cout << "\nFigures written to " << options.json << "\n";
        } catch (const std::exception& e) {
            std::cerr << "codeconvert-bench: --json: " << e.what() << "\n";
            ok = false;
        }
    }
    std::cout << (ok ? "\nAll methods left identical contents." : "\nThe methods did NOT agree.")
              << " Benchmark time: " << static_cast<long>(total + 0.5) << " s\n";
    return ok ? 0 : 1;
}

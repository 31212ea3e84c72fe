// codeconvert-bench: times the product's conversion of a table against the
// cost floor of its design (the same calls written directly against ODBC)
// and against one hand-written UPDATE, checks that all three leave the same
// contents, and measures the product's peak memory at N and 10 × N rows.
// bench/run builds it, starts the databases and runs it.

#include "bench/engine_run.h"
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
    std::cout << (ok ? "\nAll methods left identical contents." : "\nThe methods did NOT agree.")
              << " Benchmark time: " << static_cast<long>(total + 0.5) << " s\n";
    return ok ? 0 : 1;
}

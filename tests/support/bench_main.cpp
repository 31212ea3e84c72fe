// The main of the tests that run against a real driver: --driver=pg or
// --driver=sqlite picks the project-local ODBC configuration ./test wrote.

#include "tests/support/bench.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--driver=", 9) == 0) {
            try {
                cc::test::Bench::configure(argv[i] + 9, CODECONVERT_BENCH_DIR);
            } catch (const std::exception& e) {
                std::cerr << e.what() << "\n";
                return 2;
            }
        }
    }
    return RUN_ALL_TESTS();
}

// The main of the tests that run against a real driver: --driver=pg or
// --driver=sqlite picks the project-local ODBC configuration ./test wrote.

#include "tests/support/test_bench.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!cc::test::TestBench::configureFromArguments(argc, argv, CODECONVERT_TESTBENCH_DIR))
        return 2;
    return RUN_ALL_TESTS();
}

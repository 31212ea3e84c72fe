/*
 * Bench::get fills the bench once per process from the environment. The driver and both data
 * sources must be set and non-empty, or env throws. The state folder is optional and stays empty
 * when unset.
 */
#include "tests/support/bench.h"

#include <cstdlib>
#include <stdexcept>

namespace cc::test {

namespace {
std::string env(const char* name)
{
    const char* v = std::getenv(name);
    if (!v || !*v)
        throw std::runtime_error(std::string("test bench not configured: ") + name
                                 + " is not set (run ./test, which starts the databases)");
    return v;
}
} // namespace

const Bench& Bench::get()
{
    // A function-local static is initialised on the first call only; if the lambda throws, the
    // next call tries again.
    static const Bench bench = [] {
        Bench b;
        b.driver = env("CODECONVERT_TEST_DRIVER");
        b.dsn = env("CODECONVERT_TEST_DSN");
        b.bufferedDsn = env("CODECONVERT_TEST_DSN_BUFFERED");
        if (const char* s = std::getenv("CODECONVERT_TEST_STATE"))
            b.stateDir = s;
        return b;
    }();
    return bench;
}

} // namespace cc::test

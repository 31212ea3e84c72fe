// The product's conversion of one table, exactly as the window and the
// command-line runner start it: a data source change, then "Obdelaj" with
// the default boxes over a table list of one line.

#include "bench/method.h"
#include "bench/stopwatch.h"
#include "convert/converter.h"
#include "errors/errors.h"

#include <stdexcept>

namespace cc::bench {

namespace {

// What a front end keeps of a run, at the cost of a few stores per row.
struct Observer : convert::RunObserver {
    long long position = 0;
    long long rows = 0;
    long long changed = 0;

    void status(const std::string&) override {}
    void progress(long long p) override { position = p; }
    void message(const std::string&) override {}
    void rowDone(long long, long long, bool rowChanged) override
    {
        ++rows;
        changed += rowChanged ? 1 : 0;
    }
};

} // namespace

MethodResult runProduct(const Engine& engine, const std::string& table)
{
    try {
        convert::Converter converter;
        converter.fDataSourceChange(engine.dsn, "sa", "");
        Observer observer;
        const Stopwatch watch;
        converter.Button1Click(convert::defaultSourceBoxes(), convert::defaultTargetBoxes(), {table}, observer);
        MethodResult result;
        result.seconds = watch.wallSeconds();
        result.cpuSeconds = watch.cpuSeconds();
        result.rowsRead = observer.rows;
        result.rowsChanged = observer.changed;
        if (observer.position != 100)
            throw std::runtime_error("the run ended with the progress at " + std::to_string(observer.position));
        return result;
    } catch (const cc::Exception& e) {
        // The product's messages are Windows-1250 text; the benchmark's are ASCII.
        throw std::runtime_error("the product's run failed: " + e.message());
    }
}

} // namespace cc::bench

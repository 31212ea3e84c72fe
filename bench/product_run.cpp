// The product's conversion of one table, as the front ends start it: a
// connection to the data source, then a run of the default map over a table
// list of one line, with the run's options of the window (a row at a time)
// or of the runner (rows in groups, and a journal).

#include "journal_values/record.h"
#include "bench/method.h"
#include "bench/options.h"
#include "bench/stopwatch.h"
#include "convert/charmap.h"
#include "convert/converter.h"
#include "errors/errors.h"
#include "journal/error.h"
#include "journal/writer.h"

#include <chrono>
#include <filesystem>
#include <optional>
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

// The map of the window's default boxes, as both front ends start with.
const convert::MapText& defaultMapText()
{
    static const convert::MapText map
        = *convert::joinBoxes(convert::defaultSourceBoxes(), convert::defaultTargetBoxes());
    return map;
}

convert::CharMap defaultMap() { return convert::CharMap(defaultMapText().from, defaultMapText().to); }

journal::Header journalHeader(const Route& route)
{
    journal::Header header;
    header.dataSource = route.dsn;
    header.userName = "sa";
    header.from = defaultMapText().from;
    header.to = defaultMapText().to;
    header.started = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    header.program = "codeconvert-bench";
    return header;
}

} // namespace

MethodResult runProduct(const Route& route, const std::string& table, const ProductSettings& settings)
{
    try {
        convert::Converter converter;
        // As the front ends connect, with the relay's address over the data source's.
        converter.connect({route.dsn, "sa", "", route.attributes});

        MethodResult result;
        convert::Converter::RunOptions& options = converter.Options;
        options.batchRows = settings.batchRows;
        // The runner (rows in groups) sets the database's lock timeout per table.
        options.boundEveryLockWait = settings.batchRows > 1;
        options.rowsPerFetch = settings.batchRows > 1 ? kRunnerRowsPerFetch : 1;
        options.readCandidatesOnly = settings.readCandidatesOnly;
        long long groups = 0, syncs = 0, unsynced = 0;
        std::optional<journal::JournalWriter> journal;
        if (!settings.journal.empty()) {
            std::filesystem::remove(settings.journal);
            // The header's made and flushed before the timed part, as the runner does.
            journal.emplace(settings.journal, journalHeader(route));
            options.beforeWrite = [&](const dataset::RowChange& change) {
                journal->append(journal_values::rowRecord(change));
                ++unsynced;
                if (settings.syncEachRecord) {
                    journal->sync();
                    ++syncs;
                    unsynced = 0;
                }
            };
        }
        if (settings.listenForGroups)
            options.beforeGroupSent = [&] {
                ++groups;
                if (journal && unsynced > 0) {
                    journal->sync();
                    ++syncs;
                    unsynced = 0;
                }
            };

        Observer observer;
        const Stopwatch watch;
        converter.run(defaultMap(), {table}, observer);
        result.seconds = watch.wallSeconds();
        result.cpuSeconds = watch.cpuSeconds();
        result.roundTrips = watch.roundTrips();
        result.rowsRead = observer.rows;
        result.rowsChanged = observer.changed;
        result.groups = settings.listenForGroups ? groups : -1;
        if (journal) {
            result.journalSyncs = syncs;
            journal.reset();
            std::filesystem::remove(settings.journal);
            // Records never synced before their rows were sent: the engine
            // did not announce its groups, and the time is not the journal's.
            if (unsynced > 0)
                throw std::runtime_error(std::to_string(unsynced)
                                         + " journal records were never synced before their rows were sent");
        }
        if (observer.position != 100)
            throw std::runtime_error("the run ended with the progress at " + std::to_string(observer.position));
        return result;
    } catch (const cc::Exception& e) {
        // The product's messages are Windows-1250 text; the benchmark's are ASCII.
        throw std::runtime_error("the product's run failed: " + e.message());
    } catch (const journal::JournalError& e) {
        throw std::runtime_error(std::string("the journal failed: ") + e.what());
    }
}

} // namespace cc::bench

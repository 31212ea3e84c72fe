#pragma once
// How codeconvert-cli shows a run on standard output: per table a progress
// bar with rows done, rows per second and time left, redrawn in place on a
// terminal (at most ten times a second), or plain lines (at most one every
// ten seconds) when the output is a file or a pipe; then a closing line per
// table.

#include "cli/run_stats.h"

#include <chrono>
#include <ostream>
#include <string>

namespace cc::cli {

bool stdinIsTerminal();
bool stdoutIsTerminal();
// The terminal's width in columns; 80 when it cannot be told.
std::size_t terminalWidth();

// "m:ss", or "h:mm:ss" from an hour on.
std::string clockText(double seconds);
// The characters of code below 32 (and 127) as the visible control
// pictures U+2400..U+2421, so that a value shows on one line.
std::string showable(const std::string& utf8);
// The bar line for a table at `done` of `count` rows (count 0 or less: not
// known) after `seconds`, at most `width` columns wide.
std::string barLine(const std::string& nameUtf8, long long done, long long count, double seconds, std::size_t width);
// The same as a plain line.
std::string progressLine(const std::string& nameUtf8, long long done, long long count, double seconds);
// The closing line of a table.
std::string summaryLine(const TableStats& table, bool dryRun);
// How the engine chose to read a table: only the rows that may change, or
// every row and why (UTF-8).
std::string readLine(const TableStats& table);
// The line of a column left out for its structured type (UTF-8).
std::string skippedLine(const std::string& table, const ColumnStats& column);

class Display {
public:
    Display(std::ostream& out, bool interactive, std::size_t width = 80)
        : out_(out),
          interactive_(interactive),
          width_(width)
    {
    }
    ~Display() { endBar(); }

    void tableStarted(const std::string& name);
    void rows(long long done, long long count);
    void tableEnded(const TableStats& table, bool dryRun);
    void tableExcluded(const std::string& name);
    // The run's pace (--pause, --max-rows-per-second), shown after each
    // table's name in its progress.
    void setPace(const std::string& utf8) { pace_ = utf8; }
    // A line of its own (UTF-8), after the bar if one is shown.
    void line(const std::string& utf8);
    // Ends a bar in progress, so that another stream can write.
    void endBar();

private:
    using Clock = std::chrono::steady_clock;
    void drawBar(long long done, long long count);

    std::ostream& out_;
    bool interactive_;
    std::size_t width_;
    std::string name_; // UTF-8
    std::string pace_;
    Clock::time_point began_, lastShown_;
    bool barOpen_ = false;
    std::size_t barWidth_ = 0; // columns of the bar on screen
};

} // namespace cc::cli

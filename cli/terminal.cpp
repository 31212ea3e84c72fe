/*
 * Formats a run's progress and closing lines and draws them through Display. The free functions
 * build the text: barLine fits name, bar, rate and time left into the terminal's width,
 * progressLine gives the same figures as a plain line, and summaryLine, readLine and skippedLine
 * close a table. Display keeps the state between calls. tableStarted sets the shown name and the
 * start time, rows redraws at most every 100 ms on a terminal or writes a plain line every 10 s
 * otherwise, and tableEnded replaces an open bar with the summary and, in a dry run, the
 * per-column detail. endBar closes an open bar with a line end before other output.
 */
#include "cli/terminal.h"

#include "cli/run_checks.h"
#include "cli/scan_report.h"

#include "text/cp1250.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace cc::cli {

namespace {

constexpr auto kRedraw = std::chrono::milliseconds(100); // on a terminal
constexpr auto kPlainLine = std::chrono::seconds(10);    // otherwise
constexpr std::size_t kBarCells = 20;

// Columns a UTF-8 text takes: one per character.
std::size_t columnsOf(const std::string& utf8)
{
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx): "Čas" is 4 bytes but 3
    // columns.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The first `columns` characters of a UTF-8 text.
std::string firstColumns(const std::string& utf8, std::size_t columns)
{
    std::size_t seen = 0, i = 0;
    for (; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            // Stops at the lead byte of the character after the last one wanted, so no character
            // is split. With columns 2, "ČaS" stops at byte 3 and gives "Ča".
            if (seen == columns)
                break;
            ++seen;
        }
    }
    return utf8.substr(0, i);
}

std::string plural(long long n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string secondsText(double seconds)
{
    if (seconds >= 60)
        return clockText(seconds);
    // Works in whole hundredths, so rounding carries into the seconds: 1.999 gives 200, shown as
    // "2.00 s".
    const long long cs = std::llround(std::max(seconds, 0.0) * 100);
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, ".%02lld", cs % 100);
    return std::to_string(cs / 100) + buffer + " s";
}

std::string rateText(double perSecond)
{
    if (perSecond >= 10)
        return std::to_string(std::llround(perSecond));
    // One decimal below 10 rows/s: 3.46 rounds to 35 tenths, shown as "3.5".
    const long long tenths = std::llround(perSecond * 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// Rows per second, when enough time has passed to tell.
std::optional<double> rate(long long done, double seconds)
{
    // With no rows done, or under 50 ms, there is no rate, and so neither a speed nor a time left
    // is shown.
    if (done <= 0 || seconds < 0.05)
        return std::nullopt;
    return done / seconds;
}

} // namespace

namespace {
// On Windows a console, not just any character device (NUL counts as one
// for _isatty): the prompt reads it with ReadConsoleW and "\r" redraws the bar.
#ifdef _WIN32
bool isConsole(DWORD which)
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}
#endif
} // namespace

bool stdinIsTerminal()
{
#ifdef _WIN32
    return isConsole(STD_INPUT_HANDLE);
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

bool stdoutIsTerminal()
{
#ifdef _WIN32
    return isConsole(STD_OUTPUT_HANDLE);
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

std::size_t terminalWidth()
{
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info;
    // The width of the visible window, not of the whole screen buffer, is what the line must fit.
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info))
        return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
#else
    winsize size{};
    // A reported width of 0 falls back to 80, as a failed call does.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return 80;
}

std::string clockText(double seconds)
{
    // Negative seconds show as 0:00. For example, 125 s gives "2:05" and 3725 s gives "1:02:05".
    const long long s = std::llround(std::max(seconds, 0.0));
    char buffer[48];
    if (s >= 3600)
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld", s / 60, s % 60);
    return buffer;
}

std::string showable(const std::string& utf8)
{
    std::string out;
    for (char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            // A tab (9) becomes U+2409, written E2 90 89. Bytes from 0x80 up pass through as they
            // are, so multi-byte characters stay whole.
            const char32_t picture = b == 0x7F ? 0x2421 : 0x2400 + b; // three UTF-8 bytes: E2 90 xx
            out += '\xE2';
            out += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (picture & 0x3F));
        } else {
            out += c;
        }
    }
    return out;
}

std::string barLine(const std::string& nameUtf8, long long done, long long count, double seconds, std::size_t width)
{
    std::string figures;
    const auto perSecond = rate(done, seconds);
    // A table that yields more rows than its count said has no share to
    // show: rows and rate only, as without a count.
    if (count > 0 && done <= count) {
        // Both shares are floored: 1 of 3 rows gives 33% and 6 of the 20 cells. Since done is at
        // most count, the filled cells never exceed 20.
        const long long percent = done * 100 / count;
        const auto filled = static_cast<std::size_t>(done) * kBarCells / static_cast<std::size_t>(count);
        char pct[24];
        std::snprintf(pct, sizeof pct, "%3lld%%", percent);
        figures = " [" + std::string(filled, '#') + std::string(kBarCells - filled, '-') + "] " + pct + "  "
                  + std::to_string(done) + "/" + std::to_string(count) + " rows";
    } else {
        figures = "  " + plural(done, "row", "rows");
    }
    const std::string speed = perSecond ? "  " + rateText(*perSecond) + " rows/s" : "";
    // Time left is shown only while rows remain. At 600 of 1000 rows after 30 s the rate is 20
    // rows/s, so the 400 rows left show as "0:20 left".
    const std::string left = perSecond && count > done ? "  " + clockText((count - done) / *perSecond) + " left" : "";

    // The line stays short of the last column, so that the terminal never
    // wraps it. When it is too narrow, the rate goes first, then the time
    // left, before the name gets shorter than a few characters.
    constexpr std::size_t kShortestName = 12;
    const std::size_t nameColumns = columnsOf(nameUtf8);
    // The last column is kept free, so the cursor never wraps. A width of 0 leaves no usable
    // columns.
    const std::size_t usable = width > 0 ? width - 1 : 0;
    std::string tail = figures;
    // The first tail that still leaves room for the name, or its first 12 columns, is chosen. If
    // none fits, the bare figures stay, and the line is cut at the end.
    for (const std::string& candidate : {figures + speed + left, figures + left, figures}) {
        const std::size_t need = columnsOf(candidate) + std::min(nameColumns, kShortestName);
        if (need <= usable) {
            tail = candidate;
            break;
        }
    }
    // The name gets what the tail leaves, but never less than its own length up to 12 columns. The
    // line may then run past usable and is cut below.
    const std::size_t room
        = std::max(usable > columnsOf(tail) ? usable - columnsOf(tail) : 0, std::min(nameColumns, kShortestName));
    std::string name = nameUtf8;
    if (nameColumns > room)
        name = room >= 2 ? firstColumns(name, room - 1) + "\xE2\x80\xA6" : firstColumns(name, room);
    std::string line = name + tail;
    // Only when even the plain figures and a 12-column name are too wide; the cut can then take
    // off the end of the figures.
    if (columnsOf(line) > usable)
        line = firstColumns(line, usable);
    return line;
}

std::string progressLine(const std::string& nameUtf8, long long done, long long count, double seconds)
{
    std::string line = nameUtf8 + ": " + std::to_string(done);
    // As in barLine, more rows than the count said drop the share and show rows alone.
    if (count > 0 && done <= count)
        line += "/" + std::to_string(count) + " rows (" + std::to_string(done * 100 / count) + "%)";
    else
        line += done == 1 ? " row" : " rows";
    const auto perSecond = rate(done, seconds);
    if (perSecond)
        line += ", " + rateText(*perSecond) + " rows/s";
    if (perSecond && count > done)
        line += ", " + clockText((count - done) / *perSecond) + " left";
    return line;
}

std::string summaryLine(const TableStats& t, bool dryRun)
{
    const std::string name = text::toUtf8(t.name);
    if (t.status == TableStatus::Excluded)
        return name + ": excluded";
    if (t.status == TableStatus::NotReached)
        return name + ": not reached";
    if (t.status == TableStatus::DoneBefore)
        return name + ": done by the run resumed";
    const char* would = dryRun ? " would change" : " changed";
    std::string figures = plural(t.rowsChanged, "row", "rows") + would + ", "
                          + plural(t.valuesChanged, "value", "values") + would + " (" + secondsText(t.seconds) + ")";
    // Failed and Stopped share one wording, counting the rows read before the table ended; a dry
    // run says "would stop".
    if (t.status == TableStatus::Failed || t.status == TableStatus::Stopped)
        return name + ": " + (dryRun ? "would stop" : "stopped") + " after " + std::to_string(t.rowsRead)
               + (t.rowsRead == 1 ? " row read, " : " rows read, ") + figures;
    return name + ": " + plural(t.rowsRead, "row", "rows") + " read, " + figures;
}

std::string skippedLine(const std::string& table, const ColumnStats& column)
{
    const std::string name = text::toUtf8(column.name);
    return name + ": skipped, type " + (column.type.empty() ? "not named" : text::toUtf8(column.type))
           + " (structured; --include " + text::toUtf8(table) + "." + name + " converts it)";
}

void Display::endBar()
{
    if (!barOpen_)
        return;
    out_ << "\n" << std::flush;
    barOpen_ = false;
    barWidth_ = 0;
}

void Display::line(const std::string& utf8)
{
    endBar();
    out_ << utf8 << "\n" << std::flush;
}

void Display::tableStarted(const std::string& name)
{
    endBar();
    // The pace becomes part of the shown name, so barLine shortens it along with the name when the
    // line is narrow.
    name_ = text::toUtf8(name) + (pace_.empty() ? "" : " (" + pace_ + ")");
    // lastShown_ starts at the table's start, so the first progress after the first bar waits a
    // full interval.
    began_ = lastShown_ = Clock::now();
    if (interactive_) {
        // On a terminal an empty bar shows at once. Elsewhere the name is written on its own line,
        // and rows adds plain progress lines later.
        drawBar(0, 0);
    } else {
        out_ << name_ << "\n" << std::flush;
    }
}

void Display::drawBar(long long done, long long count)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - began_).count();
    const std::string line = barLine(name_, done, count, seconds, width_);
    const std::size_t shown = columnsOf(line);
    // Blanks wipe what a longer previous bar left.
    out_ << "\r" << line << std::string(barWidth_ > shown ? barWidth_ - shown : 0, ' ') << std::flush;
    // Kept so that the next redraw, or the summary, knows how many columns to blank.
    barWidth_ = shown;
    barOpen_ = true;
}

void Display::rows(long long done, long long count)
{
    const auto now = Clock::now();
    if (interactive_) {
        // Calls that come sooner after the last drawing draw nothing; only the call at or after
        // the interval redraws.
        if (now - lastShown_ >= kRedraw) {
            drawBar(done, count);
            lastShown_ = now;
        }
    } else if (now - lastShown_ >= kPlainLine) {
        out_ << progressLine(name_, done, count, std::chrono::duration<double>(now - began_).count()) << "\n"
             << std::flush;
        lastShown_ = now;
    }
}

std::string readLine(const TableStats& table)
{
    if (table.readFiltered)
        return "read: only the rows in which a converted column holds a source character";
    return "read: every row (" + text::toUtf8(table.readWholeBecause) + ")";
}

void Display::tableEnded(const TableStats& table, bool dryRun)
{
    const std::string summary = summaryLine(table, dryRun);
    // The summary overwrites the open bar in place, with blanks over a longer bar, and ends the
    // line itself, so the bar is closed without endBar.
    if (interactive_ && barOpen_) {
        const std::size_t shown = columnsOf(summary);
        out_ << "\r" << summary << std::string(barWidth_ > shown ? barWidth_ - shown : 0, ' ') << "\n";
        barOpen_ = false;
        barWidth_ = 0;
    } else {
        out_ << summary << "\n";
    }
    // The read line shows only when the engine chose a way of reading for this table.
    if (table.readChosen)
        out_ << "  " << readLine(table) << "\n";
    // Skipped columns show in a run too: they are left as they are.
    for (const auto& c : table.columns)
        if (c.skipped)
            out_ << "  " << skippedLine(table.name, c) << "\n";
    if (dryRun) {
        for (const auto& line : objectLines(table))
            out_ << line << "\n";
        for (const auto& line : charsetLines(table))
            out_ << line << "\n";
        std::string unchanged;
        for (const auto& c : table.columns) {
            const std::string name = text::toUtf8(c.name);
            if (c.skipped)
                continue;
            if (c.excluded) {
                out_ << "  " << name << ": excluded\n";
                continue;
            }
            // A scanned column counts the values its scan found, any other the values it would
            // change. Either way zero puts it in the one "nothing to change in" list.
            if (c.scan ? c.scan->values() == 0 : c.valuesChanged == 0) {
                unchanged += (unchanged.empty() ? "" : ", ") + name;
                continue;
            }
            // A scanned column shows its scan's lines in place of the count and the examples.
            if (c.scan) {
                for (const auto& line : scanColumnLines(table.name, c))
                    out_ << line << "\n";
                continue;
            }
            out_ << "  " << name << ": " << plural(c.valuesChanged, "value", "values") << " would change";
            if (c.protectedSpans > 0)
                out_ << ", " << plural(c.protectedSpans, "protected span", "protected spans") << " kept";
            out_ << "\n";
            for (const auto& e : c.examples)
                out_ << "    " << showable(e.before) << "  \xE2\x86\x92  " << showable(e.after) << "\n";
        }
        if (!unchanged.empty())
            out_ << "  nothing to change in: " << unchanged << "\n";
        for (const auto& line : collisionLines(table))
            out_ << line << "\n";
    }
    out_ << std::flush;
}

void Display::tableExcluded(const std::string& name)
{
    endBar();
    out_ << text::toUtf8(name) << ": excluded\n" << std::flush;
}

} // namespace cc::cli

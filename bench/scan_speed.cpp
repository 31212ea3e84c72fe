// codeconvert-scan-bench: how many rows a scan classifies per second, by
// shapes alone and with the system's dictionaries (real words as evidence),
// on the rows of the benchmark's table (the same texts and formulas as
// bench/workload.cpp, here made in memory) and on the real text of the
// classifier's evaluation (tests/classify/real/values.tsv, its columns side by side).
// The database's reading is left out: what is timed is the scan's own work
// per row, the part the dictionaries add to. Prints the figures and the
// ratio; the goal is a ratio of at most 2. The last line is one pass over
// the real text with an empty cache: each word costs a look-up in every
// dictionary once.
//   codeconvert-scan-bench [--rows N] [--real FILE]

#include "bench/workload.h"
#include "classify/dictionaries.h"
#include "cli/scan.h"
#include "text/cp1250.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace cc;
using Row = std::vector<std::pair<std::string, std::optional<std::string>>>; // column, value

// Row i of the benchmark's table with sharePercent rows holding YUSCII:
// its text columns (naziv, kraj, posta, opomba), as the server makes them.
Row workloadRow(long long i, int sharePercent)
{
    const bench::WorkloadTexts& t = bench::workloadTexts();
    const bool y = (i * 37) % 100 < sharePercent;
    Row row;
    row.emplace_back("naziv", (y ? t.yusciiNames[i % 10] : t.plainNames[i % 8]) + " " + std::to_string(i));
    row.emplace_back("kraj", y ? t.yusciiPlaces[(i / 7) % 8] : t.plainPlaces[(i / 7) % 7]);
    row.emplace_back("posta", "SI-" + (y ? t.yusciiChars[i % 10] : std::string()) + std::to_string(1000 + i % 9000));
    std::optional<std::string> note;
    if (i % 23 != 5) {
        const long long times = i % 4999 == 0 ? 600 : i % 97 == 0 ? 35 : 1 + i % 4;
        note.emplace();
        for (long long k = 0; k < times; ++k)
            *note += y ? t.yusciiNote : t.plainNote;
        *note += "#" + std::to_string(i);
    }
    row.emplace_back("opomba", note);
    return row;
}

// The evaluation's values as rows of its columns: row r holds the r-th
// value of each column (fewer columns where a column has run out).
std::vector<Row> realRows(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file);
    std::map<std::string, std::vector<std::string>> columns;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
        columns[line.substr(0, a)].push_back(text::fromUtf8(line.substr(b + 1, c - b - 1)));
    }
    std::vector<Row> rows;
    for (const auto& [name, values] : columns)
        for (std::size_t r = 0; r < values.size(); ++r) {
            if (rows.size() <= r)
                rows.resize(r + 1);
            rows[r].emplace_back(name, values[r]);
        }
    return rows;
}

// Rows per second of a scan over `rows`, repeated to at least `least` rows.
double rowsPerSecond(const std::vector<Row>& rows, long long least, const classify::Dictionaries* words)
{
    const convert::CharMap map(bench::kMapFrom, bench::kMapTo);
    cli::Scan scan(map, {}, true, nullptr, words);
    scan.beginTable("t");
    // The parts kept, mapped around as the engine does.
    std::string out;
    const std::string* current = nullptr;
    std::size_t from = 0;
    const convert::KeepPart keep = [&](std::size_t begin, std::size_t end) {
        for (; from < begin; ++from)
            out[from] = static_cast<char>(map(static_cast<unsigned char>((*current)[from])));
        from = end;
    };
    long long done = 0;
    const auto start = std::chrono::steady_clock::now();
    while (done < least) {
        for (const Row& row : rows) {
            for (const auto& [column, value] : row)
                if (value && map.changes(*value)) {
                    current = &*value;
                    out.assign(*value);
                    from = 0;
                    scan.keepText(column, *value, keep);
                    keep(value->size(), value->size());
                }
            ++done;
        }
    }
    return static_cast<double>(done) / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    long long rows = 200000;
    std::string real = CODECONVERT_REAL_TEXT;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--rows")
            rows = std::stoll(argv[i + 1]);
        else if (arg == "--real")
            real = argv[i + 1];
    }
    try {
        const auto loadStart = std::chrono::steady_clock::now();
        const classify::Dictionaries words(classify::systemDictionaries());
        const double load = std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();
        std::cout << "dictionaries: " << words.names().size() << ", loaded in " << load << " s\n";
        if (words.empty())
            std::cout << "  none found: the figures with dictionaries are those of shapes alone\n";

        std::vector<Row> workload;
        for (long long i = 1; i <= rows; ++i)
            workload.push_back(workloadRow(i, 30));
        std::vector<Row> text = realRows(real);

        std::printf("%-32s %14s %14s %7s\n", "rows", "shapes rows/s", "words rows/s", "ratio");
        for (const auto& [name, table] :
             {std::pair{"benchmark's table (30 % YUSCII)", &workload}, std::pair{"real text (the evaluation)", &text}}) {
            // The best of three rounds each, taken in turns: the machine may be
            // busy with other work now and then.
            double shapes = 0, withWords = 0;
            for (int round = 0; round < 3; ++round) {
                shapes = std::max(shapes, rowsPerSecond(*table, rows, nullptr));
                withWords = std::max(withWords, rowsPerSecond(*table, rows, &words));
            }
            std::printf("%-32s %14.0f %14.0f %7.2f\n", name, shapes, withWords, shapes / withWords);
        }
        // One pass over the real text with dictionaries fresh from the disk:
        // every word is new to the cache, as at the start of a scan.
        {
            const classify::Dictionaries fresh(classify::systemDictionaries());
            const auto count = static_cast<long long>(text.size());
            const double withWords = rowsPerSecond(text, count, &fresh);
            const double shapes = rowsPerSecond(text, count, nullptr);
            std::printf("one pass over the real text (%lld rows), every word new to the cache: %.1f ms by shapes "
                        "alone, %.1f ms with dictionaries\n",
                        count, 1000.0 * count / shapes, 1000.0 * count / withWords);
        }
        std::cout << "goal: the dictionaries make a scan at most 2x slower (ratio <= 2)\n";
    } catch (const std::exception& e) {
        std::cerr << "codeconvert-scan-bench: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// The scan on real text no one on this project wrote (real/values.tsv, built
// by real/build.py from installed catalogues, documentation, headers, HTML
// and JSON; see there for the selection and the sources): per value the
// classes' precision and recall, per column the verdict and whether the
// suggested run converts it, and what a run with exactly the suggested
// options leaves in each value. The floors are the goals of the scan; the
// figures are printed.

#include "classify/column_summary.h"
#include "classify/protect.h"
#include "cli/scan_report.h"
#include "tests/classify/sample.h"
#include "text/cp1250.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

namespace cc::test {
namespace {

using classify::ValueClass;

struct RealValue {
    int line = 0;
    std::string column;
    ValueClass label = ValueClass::Other;
    std::string value, expected; // Windows-1250
};

std::vector<RealValue> readRealText()
{
    std::ifstream in(CODECONVERT_REAL_TEXT, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " CODECONVERT_REAL_TEXT);
    std::vector<RealValue> values;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        for (std::size_t from = 0;;) {
            const std::size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        const auto label = fields.size() == 5 ? classify::classNamed(fields[1]) : std::nullopt;
        auto value = text::tryFromUtf8(fields.size() == 5 ? fields[2] : "");
        auto expected = text::tryFromUtf8(fields.size() == 5 ? fields[3] : "");
        if (!label || !value || !expected)
            throw std::runtime_error("real text line " + std::to_string(number) + ": not five fields of known label"
                                     + " and Windows-1250 text");
        values.push_back({number, fields[0], *label, value.bytes, expected.bytes});
    }
    return values;
}

// The classes a person gives a value whose signs are no letters.
bool leftAsItIs(ValueClass label) { return label != ValueClass::Yuscii && label != ValueClass::Mixed; }

struct Figures {
    std::map<ValueClass, int> truePositives, labelled, found;
    std::string misses; // a few per column
    std::map<std::string, cli::ColumnStats> columns;
    std::set<std::string> columnsToConvert; // those that hold YUSCII
};

// The system's dictionaries of the four languages, loaded once.
const classify::Dictionaries& systemWords()
{
    static const classify::Dictionaries words(classify::systemDictionaries());
    return words;
}

// Shapes alone, and with the system's dictionaries.
struct Mode {
    const char* name;
    const classify::Dictionaries* words;
};
std::vector<Mode> modes() { return {{"shapes alone", nullptr}, {"with dictionaries", &systemWords()}}; }

Figures classifyAll(const std::vector<RealValue>& values, const classify::Dictionaries* words)
{
    const classify::Classifier classifier(yusciiMap(), words);
    Figures f;
    std::vector<classify::Classification> classes;
    for (const auto& v : values) {
        classes.push_back(classifier.classify(v.value));
        cli::ColumnStats& column = f.columns[v.column];
        column.name = v.column;
        if (!column.scan)
            column.scan.emplace(classify::SpanKinds{}, classifier.usesWords());
        column.scan->add(v.value, classes.back());
        if (!leftAsItIs(v.label))
            f.columnsToConvert.insert(v.column);
    }
    // The class the scan gives a value: a code glued to digits or signs
    // takes its column's judgement ("OB^+1" in a column of YUSCII).
    std::map<std::string, int> missesShown;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const RealValue& v = values[i];
        ValueClass found = classes[i].valueClass;
        if (classes[i].glued && f.columns[v.column].scan->gluedJudgedYuscii())
            found = ValueClass::Yuscii;
        if (found != v.label && missesShown[v.column]++ < 8)
            f.misses += "  " + v.column + ": " + classify::className(v.label) + " taken for "
                        + classify::className(found) + ": " + text::toUtf8(v.value) + "\n";
        ++f.labelled[v.label];
        ++f.found[found];
        f.truePositives[v.label] += found == v.label;
    }
    return f;
}

// The least precision and recall per class, in percent. YUSCII taken for
// something else only asks for a look; something else taken for YUSCII is
// spoiled by a run that trusts it: YUSCII's precision is held highest.
struct Floor {
    ValueClass c;
    double precision, recall;
};
constexpr Floor kFloors[] = {
    {ValueClass::Yuscii, 99, 98},
    {ValueClass::Email, 98, 98},
    {ValueClass::Url, 98, 98},
    {ValueClass::Path, 95, 95},
    // Lines of code beside markup: a bracket or brace in a comment or a
    // lambda ("[this, &result]") reads as markup, C inside HTML as code.
    {ValueClass::Markup, 90, 85},
    {ValueClass::Mixed, 98, 95},
    {ValueClass::Other, 85, 90},
};

void classesPerValue(Figures f);

TEST(RealText, ClassesPerValue)
{
    ASSERT_FALSE(systemWords().empty());
    const auto values = readRealText();
    for (const Mode& mode : modes()) {
        SCOPED_TRACE(mode.name);
        std::cout << "-- " << mode.name << "\n";
        classesPerValue(classifyAll(values, mode.words));
    }
}

void classesPerValue(Figures f)
{
    std::cout << "class      labelled  found  precision  recall\n";
    for (const Floor& floor : kFloors) {
        const ValueClass c = floor.c;
        SCOPED_TRACE(classify::className(c));
        ASSERT_GT(f.labelled[c], 0) << "the real text has no value of this class";
        const double precision = f.found[c] ? 100.0 * f.truePositives[c] / f.found[c] : 0.0;
        const double recall = 100.0 * f.truePositives[c] / f.labelled[c];
        char row[100];
        std::snprintf(row, sizeof row, "%-9s %9d %6d %9.1f%% %6.1f%%\n", classify::className(c), f.labelled[c],
                      f.found[c], precision, recall);
        std::cout << row;
        EXPECT_GE(precision, floor.precision);
        EXPECT_GE(recall, floor.recall);
    }
    std::cout << "misses (at most 8 a column):\n" << f.misses;
}

// A run and a scan ask only for the spans that hold a source character;
// the finder leaves the others out as it looks. On real text that must be
// exactly the spans it finds otherwise that hold one.
TEST(RealText, SpansHoldingASourceCharacterAreThoseFoundOtherwise)
{
    const auto& map = yusciiMap();
    classify::ByteSet sources{};
    for (int b = 0; b < 256; ++b)
        sources[b] = map(static_cast<unsigned char>(b)) != static_cast<unsigned char>(b);
    for (const RealValue& v : readRealText()) {
        classify::Spans expected;
        for (const classify::Span& s : classify::findSpans(v.value))
            if (std::any_of(v.value.begin() + s.begin, v.value.begin() + s.end,
                            [&](char c) { return sources[static_cast<unsigned char>(c)]; }))
                expected.push_back(s);
        EXPECT_EQ(classify::findSpans(v.value, classify::SpanKinds::all(), sources), expected) << "line " << v.line;
    }
}

void verdictsAndRun(const std::vector<RealValue>& values, Figures f);

TEST(RealText, VerdictsAndARunWithTheSuggestedOptions)
{
    const auto values = readRealText();
    for (const Mode& mode : modes()) {
        SCOPED_TRACE(mode.name);
        std::cout << "-- " << mode.name << "\n";
        verdictsAndRun(values, classifyAll(values, mode.words));
    }
}

void verdictsAndRun(const std::vector<RealValue>& values, Figures f)
{

    cli::RunStats stats;
    stats.scan = stats.dryRun = true;
    cli::TableStats table;
    table.name = "dokumenti";
    for (const auto& [name, column] : f.columns)
        table.columns.push_back(column);
    stats.tables = {table};
    const auto options = cli::suggestedOptions(stats, {});
    std::cout << "suggested: " << cli::commandLine(options) << "\n";

    std::set<std::string> excluded;
    classify::SpanKinds protect;
    for (std::size_t i = 0; i + 1 < options.size(); i += 2) {
        if (options[i] == "--exclude")
            excluded.insert(options[i + 1].substr(options[i + 1].find('.') + 1));
        else if (options[i] == "--protect")
            protect = classify::parseKinds(options[i + 1]);
    }
    for (const auto& [name, column] : f.columns) {
        SCOPED_TRACE(name);
        const classify::Verdict v = column.scan->verdict();
        std::cout << name << ": " << classify::verdictName(v.kind) << ", " << (v.inRun ? "in" : "out") << ": "
                  << v.reason << "; " << v.runReason << "\n";
        EXPECT_EQ(!excluded.contains(name), f.columnsToConvert.contains(name));
        // With dictionaries: text yields real words, code and markup none
        // (the measure: 69-100 % against 0-0.3 %).
        const classify::ColumnSummary& s = *column.scan;
        if (s.words() && s.valuesLooked() > 0) {
            const double real = 100.0 * s.valuesWithRealWords() / s.valuesLooked();
            if (f.columnsToConvert.contains(name))
                EXPECT_GE(real, 60.0);
            else
                EXPECT_LE(real, 5.0);
        }
    }

    // The run: each value as a run with those options leaves it.
    std::map<ValueClass, int> right, total;
    std::string wrong;
    std::string out;
    for (const auto& v : values) {
        if (excluded.contains(v.column))
            out = v.value;
        else
            classify::convertProtected(yusciiMap(), v.value, protect, out);
        ++total[v.label];
        if (out == v.expected)
            ++right[v.label];
        else if (wrong.size() < 4000)
            wrong += "  line " + std::to_string(v.line) + " (" + v.column + "): " + text::toUtf8(v.value) + " -> "
                     + text::toUtf8(out) + "\n";
    }
    auto share = [&](std::initializer_list<ValueClass> classes) {
        int r = 0, t = 0;
        for (ValueClass c : classes) {
            r += right[c];
            t += total[c];
        }
        std::cout << "  " << r << " of " << t << "\n";
        return t ? 100.0 * r / t : 100.0;
    };
    std::cout << "YUSCII values restored:";
    EXPECT_GE(share({ValueClass::Yuscii}), 99.0);
    std::cout << "addresses and paths untouched:";
    EXPECT_EQ(share({ValueClass::Email, ValueClass::Url, ValueClass::Path}), 100.0);
    std::cout << "code and markup untouched:";
    EXPECT_EQ(share({ValueClass::Other, ValueClass::Markup}), 100.0);
    std::cout << "notes converted, their addresses kept:";
    EXPECT_EQ(share({ValueClass::Mixed}), 100.0);
    std::cout << "values the run leaves wrong:\n" << wrong;
}

} // namespace
} // namespace cc::test

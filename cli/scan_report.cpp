/*
 * Turns the figures of a scan into the lines of the closing summary and into the JSON of the
 * report. Names and values are Windows-1250 bytes and are made UTF-8 before they are shown. The
 * per-column lines state the verdict, how to reverse it with --exclude, and the examples of each
 * class. The per-table lines report a missing key and the key values that would collide.
 * suggestedOptions and commandLine make a shell-ready line from the verdicts, and quoted quotes an
 * argument only when it holds something other than the plain characters.
 */
#include "cli/scan_report.h"

#include "cli/terminal.h"
#include "text/cp1250.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace cc::cli {

const char* const kHeuristicNote
    = "The classes and verdicts are a heuristic: they read the shape of each value (where the signs stand, the "
      "case of the words around them), not its meaning. Check the examples before you follow them.";

namespace {

// Shown as UTF-8 passed through showable and wrapped in double quotes.
std::string shownValue(const std::string& bytes) { return "\"" + showable(text::toUtf8(bytes)) + "\""; }

std::string shownKey(const classify::Key& key)
{
    std::string out;
    for (const auto& v : key)
        out += (out.empty() ? "" : ", ") + (v ? shownValue(*v) : std::string("NULL"));
    // A single-column key is shown bare and a longer one in parentheses, for example ("Abc",
    // NULL).
    return key.size() == 1 ? out : "(" + out + ")";
}

using nlohmann::ordered_json;

ordered_json keyJson(const classify::Key& key)
{
    ordered_json j = ordered_json::array();
    for (const auto& v : key)
        j.push_back(v ? ordered_json(text::toUtf8(*v)) : ordered_json());
    return j;
}

// Quoted for the shell only where needed: POSIX single quotes, or
// cmd.exe's double quotes on Windows.
std::string quoted(const std::string& argument)
{
    // An empty argument is never plain, so it comes out as '' or "".
    bool plain = !argument.empty();
    for (unsigned char c : argument)
        plain = plain
                && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80
                    || std::string_view("._,-/=:@+").find(static_cast<char>(c)) != std::string_view::npos);
    if (plain)
        return argument;
#ifdef _WIN32
    std::string out = "\"";
    for (char c : argument)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
#else
    std::string out = "'";
    // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    for (char c : argument)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
#endif
}

} // namespace

std::vector<std::string> scanColumnLines(const std::string& table, const ColumnStats& c)
{
    std::vector<std::string> lines;
    // The caller must pass a column whose scan is set, as it is dereferenced without a check.
    const classify::ColumnSummary& s = *c.scan;
    const classify::Verdict v = s.verdict();
    lines.push_back("  " + text::toUtf8(c.name) + ": " + classify::verdictName(v.kind) + ": " + v.reason);
    const std::string exclude = "--exclude " + quoted(text::toUtf8(table + "." + c.name));
    // The second line tells how to reverse the verdict: add --exclude when the column is in the
    // run, drop it when the column is left out.
    if (v.inRun)
        lines.push_back("    in the run: " + v.runReason + "; to leave it out, add " + exclude);
    else
        lines.push_back("    left out (" + exclude + "): " + v.runReason + "; to convert it anyway, drop " + exclude
                        + " from the line");
    for (classify::ValueClass k : classify::kAllClasses) {
        // Classes with no values get no line, and the protected-span line appears only above zero.
        if (s.count(k) == 0)
            continue;
        std::string line = "    " + std::string(classify::className(k)) + " (" + std::to_string(s.count(k)) + "):";
        const auto& examples = s.examples(k);
        for (std::size_t i = 0; i < examples.size(); ++i)
            line += (i ? ", " : " ") + shownValue(examples[i]);
        lines.push_back(line);
    }
    if (c.protectedSpans > 0)
        lines.push_back("    protected spans kept: " + std::to_string(c.protectedSpans));
    return lines;
}

std::vector<std::string> collisionLines(const TableStats& t)
{
    std::vector<std::string> lines;
    // The missing-key line is shown even when there are no collisions.
    if (t.noKey)
        lines.push_back("  no key: a run cannot locate a row of this table to write it, and stops at the first row "
                        "it would change (give the table a primary key, or leave it out with --exclude)");
    if (!t.collisions || t.collisions->count() == 0)
        return lines;
    std::string columns;
    for (const auto& k : t.keyColumns)
        columns += (columns.empty() ? "" : ", ") + text::toUtf8(k);
    lines.push_back("  key values that would collide once converted (" + columns
                    + "): " + std::to_string(t.collisions->count())
                    + "; a run stops with a unique violation where it writes such a key");
    for (const auto& k : t.collisions->kept()) {
        // Collation matches are worded first, then case-insensitive ones, then exact ones.
        if (k.byCollation)
            lines.push_back("    " + shownKey(k.first) + " and " + shownKey(k.second) + " (which becomes "
                            + shownKey(k.after) + ") are equal under the key's collation");
        else if (k.ignoringCase)
            lines.push_back("    " + shownKey(k.first) + " and " + shownKey(k.second)
                            + " are equal once converted if letter case is ignored (as SQL Server's usual "
                              "collations compare)");
        else
            lines.push_back("    " + shownKey(k.first) + " and " + shownKey(k.second) + " both become "
                            + shownKey(k.after));
    }
    // Only some collisions are kept: a count of 12 with 5 kept adds "and 7 more".
    if (t.collisions->count() > static_cast<long long>(t.collisions->kept().size()))
        lines.push_back("    and "
                        + std::to_string(t.collisions->count() - static_cast<long long>(t.collisions->kept().size()))
                        + " more");
    return lines;
}

std::vector<std::string> suggestedOptions(const RunStats& stats, const std::vector<std::string>& givenExclusions)
{
    std::vector<std::string> args;
    // The user's exclusions come first, then those of every column the verdicts leave out. The
    // --protect kinds are the run's own joined with every verdict's, given once at the end.
    for (const auto& e : givenExclusions)
        args.insert(args.end(), {"--exclude", text::toUtf8(e)});
    classify::SpanKinds protect = stats.protect;
    for (const auto& t : stats.tables) {
        for (const auto& c : t.columns) {
            if (!c.scan)
                continue;
            const classify::Verdict v = c.scan->verdict();
            if (!v.inRun)
                args.insert(args.end(), {"--exclude", text::toUtf8(t.name + "." + c.name)});
            protect = protect | v.protect;
        }
    }
    if (!protect.empty())
        args.insert(args.end(), {"--protect", classify::kindList(protect)});
    return args;
}

std::string dictionariesLine(const RunStats& stats)
{
    // With no dictionaries the line gives the reason recorded by scanDictionaries.
    if (stats.dictionaries.empty())
        return "No dictionaries (" + stats.shapesAloneBecause + "): the scan judged by the shapes of the text alone.";
    std::string line = "Dictionaries the scan looked converted words up in:";
    for (std::size_t i = 0; i < stats.dictionaries.size(); ++i)
        line += (i ? ", " : " ") + stats.dictionaries[i];
    return line;
}

std::string commandLine(const std::vector<std::string>& arguments)
{
    std::string out;
    // Arguments are joined by single blanks, each quoted as needed.
    for (const auto& a : arguments)
        out += (out.empty() ? "" : " ") + quoted(a);
    return out;
}

ordered_json kindsJson(classify::SpanKinds kinds)
{
    ordered_json j = ordered_json::array();
    // Kinds are listed in kAllKinds order, and a kind not in the set is left out.
    for (classify::SpanKind k : classify::kAllKinds)
        if (kinds.has(k))
            j.push_back(classify::kindName(k));
    return j;
}

ordered_json columnScanJson(const classify::ColumnSummary& s)
{
    const classify::Verdict v = s.verdict();
    ordered_json j;
    j["valuesWithSourceCharacters"] = s.values();
    j["classes"] = ordered_json::object();
    // Every class is listed, even with a zero count, but examples appear only for classes that
    // have some.
    for (classify::ValueClass k : classify::kAllClasses)
        j["classes"][classify::className(k)] = s.count(k);
    j["examples"] = ordered_json::object();
    for (classify::ValueClass k : classify::kAllClasses) {
        if (s.examples(k).empty())
            continue;
        ordered_json& examples = j["examples"][classify::className(k)] = ordered_json::array();
        for (const auto& e : s.examples(k))
            examples.push_back(text::toUtf8(e));
    }
    j["spans"] = ordered_json::object();
    for (classify::SpanKind k : classify::kAllKinds)
        j["spans"][classify::kindName(k)] = s.spans(k);
    j["verdict"] = classify::verdictName(v.kind);
    j["reason"] = v.reason;
    j["protect"] = kindsJson(v.protect);
    // realWords is null when the summary used no dictionaries.
    j["realWords"]
        = s.words() ? ordered_json{{"valuesLooked", s.valuesLooked()}, {"valuesWithRealWords", s.valuesWithRealWords()}}
                    : ordered_json();
    j["inRun"] = v.inRun;
    j["runReason"] = v.runReason;
    return j;
}

ordered_json collisionsJson(const TableStats& t)
{
    ordered_json j;
    j["keyColumns"] = ordered_json::array();
    for (const auto& k : t.keyColumns)
        j["keyColumns"].push_back(text::toUtf8(k));
    j["noKey"] = t.noKey;
    // With no collision tracking the count is 0 and shown is empty.
    j["count"] = t.collisions ? t.collisions->count() : 0LL;
    j["shown"] = ordered_json::array();
    if (t.collisions)
        for (const auto& k : t.collisions->kept())
            j["shown"].push_back({{"first", keyJson(k.first)},
                                  {"second", keyJson(k.second)},
                                  {"after", keyJson(k.after)},
                                  {"ignoringCase", k.ignoringCase},
                                  {"byCollation", k.byCollation}});
    return j;
}

} // namespace cc::cli

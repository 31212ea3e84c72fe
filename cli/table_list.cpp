/*
 * Turns a tables file into written table names. readTablesFile reads the whole file as bytes and
 * tableLines splits it into lines. windows1250Line converts each line from UTF-8, and writtenTable
 * parses and rewrites each name; either throws UsageError naming the tables file's line.
 * fitsOnALine and escapedLineEnds go the other way: they check whether a name could be written
 * back on one line, and show its line ends in a message.
 */
#include "cli/table_list.h"

#include "cli/files.h"
#include "cli/options.h"
#include "cli/system_text.h"
#include "cli/text_file.h"
#include "text/cp1250.h"
#include "text/table_name.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace cc::cli {

std::string writtenTable(const std::string& given, const std::string& where)
{
    const auto parsed = text::parseTableName(given);
    if (!parsed.table)
        throw UsageError(where + ": " + text::toUtf8(given) + " is no table name: " + parsed.error);
    return text::writtenTableName(*parsed.table);
}

std::vector<std::string> tableLines(std::string_view utf8)
{
    utf8 = withoutByteOrderMark(utf8);
    std::vector<std::string> names;
    std::size_t start = 0;
    int number = 0;
    // The loop ends once start passes the text's end, so "a\r\nb\n" gives "a" and "b" with no
    // third, empty entry. An empty text gives none, while an empty line between others is kept as
    // an empty name for writtenTable to judge.
    while (start < utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        const bool lineEnd = end != std::string_view::npos;
        if (!lineEnd)
            end = utf8.size();
        std::string_view line = utf8.substr(start, end - start);
        // Only a CR right before an LF goes. A CR ending a last line that has no LF stays in the
        // name.
        if (lineEnd && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ++number;
        names.push_back(writtenTable(windows1250Line(line, "--tables-file", number),
                                     "--tables-file line " + std::to_string(number)));
        // After a last line with no LF, end is the text's size, so start moves past it and the
        // loop stops.
        start = end + 1;
    }
    return names;
}

bool fitsOnALine(std::string_view name) { return name.find_first_of("\r\n") == std::string_view::npos; }

std::string escapedLineEnds(std::string_view name)
{
    std::string out;
    for (char c : name) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

std::vector<std::string> readTablesFile(const std::string& path)
{
    refuseFolder("--tables-file", path);
    // Binary mode hands every CR byte to tableLines unchanged, so line ends are judged there
    // alone.
    std::ifstream in(fileName(path), std::ios::binary);
    if (!in)
        throw UsageError("cannot read the tables file " + path + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    // Only a read error is refused here; an empty file reads as an empty text and gives an empty
    // list.
    if (in.bad())
        throw UsageError("cannot read the tables file " + path);
    return tableLines(text.str());
}

} // namespace cc::cli

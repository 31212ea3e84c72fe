/*
 * Scans an INI file line by line, tracking whether the current line is inside the wanted section,
 * and returns the first matching key's trimmed value.
 */
#include "bench/ini_file.h"

#include "text/ascii.h"

#include <fstream>

namespace cc::bench {

namespace {
// The carriage return is trimmed too, so files with CRLF line endings still match.
std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}
} // namespace

std::string iniValue(const std::string& file, const std::string& section, const std::string& key)
{
    std::ifstream in(file);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[') {
            // Section names are compared exactly, case included, unlike keys.
            inSection = line == "[" + section + "]";
            continue;
        }
        const auto eq = line.find('=');
        if (inSection && eq != std::string::npos && text::equalsIgnoringAsciiCase(trimmed(line.substr(0, eq)), key))
            return trimmed(line.substr(eq + 1));
    }
    return {};
}

} // namespace cc::bench

/*
 * Reads the labelled sample, where each line is a class name, a tab and UTF-8 text stored as
 * Windows-1250 bytes, and builds the default YUSCII map once for the classifier's tests.
 */
#include "tests/classify/sample.h"

#include "tests/support/yuscii.h"
#include "text/cp1250.h"

#include <fstream>
#include <stdexcept>

namespace cc::test {

std::vector<LabelledValue> readSample()
{
    std::ifstream in(CODECONVERT_SAMPLE, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " CODECONVERT_SAMPLE);
    std::vector<LabelledValue> values;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Blank and "#" lines are skipped after being counted, so errors and each value's line
        // give the file's own line number.
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab = line.find('\t');
        const auto label = classify::classNamed(line.substr(0, tab));
        // Without a tab the whole line was taken as the label; such a line is rejected whatever
        // that label reads.
        if (tab == std::string::npos || !label)
            throw std::runtime_error("sample line " + std::to_string(number) + ": no known label before a tab");
        auto bytes = text::tryFromUtf8(line.substr(tab + 1));
        if (!bytes)
            throw std::runtime_error("sample line " + std::to_string(number) + ": " + bytes.error);
        values.push_back({number, *label, bytes.bytes});
    }
    return values;
}

const text::CharMap& yusciiMap()
{
    // Built on the first call; later calls return the same map.
    static const text::CharMap map(test::yusciiChars, test::windows1250Letters);
    return map;
}

} // namespace cc::test

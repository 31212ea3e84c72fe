#include "window/form/table_lines.h"

#include <algorithm>

namespace cc::window {

std::vector<std::string> tableLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each pass takes one line and its break; text left after the last break
    // is a line, nothing left is not.
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        lines.emplace_back(text.substr(start, std::min(end - start, kMaxTableLine)));
        if (end == text.size())
            break;
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

} // namespace cc::window

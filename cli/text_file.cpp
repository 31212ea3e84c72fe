/*
 * Reads the runner's own UTF-8 text files line by line. withoutByteOrderMark drops a leading byte
 * order mark, and windows1250Line converts one line or throws UsageError naming the option and
 * line.
 */
#include "cli/text_file.h"

#include "cli/options.h"
#include "text/cp1250.h"

#include <cstdio>

namespace cc::cli {

std::string_view withoutByteOrderMark(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return text;
}

std::string windows1250Line(std::string_view utf8, const std::string& option, int number)
{
    auto converted = text::tryFromUtf8(utf8);
    if (converted)
        return std::move(converted.bytes);
    const std::string where = option + " line " + std::to_string(number);
    if (converted.malformed) {
        char hex[8];
        // The offset of the bad byte counts from 0 and is shown from 1: offset 4 holding 0xE8
        // reads "byte 5 is 0xE8".
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(utf8[converted.position]));
        throw UsageError(where + " is not UTF-8 text (byte " + std::to_string(converted.position + 1) + " is " + hex
                         + "): " + kSaveAsUtf8);
    }
    throw UsageError(where + ": " + converted.error);
}

} // namespace cc::cli

/*
 * Maps each YUSCII character in a byte string to its Windows-1250 letter by position.
 */
#include "tests/support/yuscii.h"

namespace cc::test {

std::string converted(std::string s)
{
    for (char& c : s)
        if (const auto at = yusciiChars.find(c); at != std::string::npos)
            c = windows1250Letters[at];
    return s;
}

} // namespace cc::test

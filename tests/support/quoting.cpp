/*
 * Wraps a name in double quotes and doubles each inner one: a"b becomes "a""b".
 */
#include "tests/support/quoting.h"

namespace cc::test {

std::string quotedName(const std::string& name)
{
    std::string q = "\"";
    for (char c : name)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

} // namespace cc::test

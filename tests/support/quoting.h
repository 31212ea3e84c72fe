#pragma once
// A table or column name as SQL writes it: in double quotes, an inner
// double quote doubled (both drivers of the test bench take this form).

#include <string>

namespace cc::test {

std::string quotedName(const std::string& name);

} // namespace cc::test

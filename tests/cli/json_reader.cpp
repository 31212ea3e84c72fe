#include "tests/cli/json_reader.h"

namespace cc::test {

Json parseJson(std::string_view text)
{
    // No comments, no trailing commas, nothing after the value; a parse
    // error raises nlohmann::json::parse_error.
    return Json::parse(text.begin(), text.end(), nullptr, true, false);
}

} // namespace cc::test

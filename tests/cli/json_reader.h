#pragma once
// The runner's report read back strictly with nlohmann-json's parser
// (RFC 8259): any text that is not exactly one valid JSON value, or whose
// strings are not valid UTF-8, raises.

#include <nlohmann/json.hpp>

#include <string_view>

namespace cc::test {

using Json = nlohmann::json;

Json parseJson(std::string_view text);

} // namespace cc::test

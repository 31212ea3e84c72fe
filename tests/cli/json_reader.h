#pragma once
// A strict JSON reader (RFC 8259) for checking the runner's report: any text
// that is not exactly one valid JSON value raises std::runtime_error.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cc::test {

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string number; // as written
    std::string string; // decoded, UTF-8
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // A member of an object / an item of an array; throws when missing.
    const JsonValue& operator[](const std::string& key) const;
    const JsonValue& operator[](std::size_t index) const;
    bool has(const std::string& key) const;
    // A whole number; throws for anything else.
    long long integer() const;
    const std::string& text() const;
    bool isNull() const { return kind == Kind::Null; }
};

JsonValue parseJson(std::string_view text);

} // namespace cc::test

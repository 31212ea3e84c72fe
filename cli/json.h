#pragma once
// A small JSON writer for the run report: objects, arrays, strings, whole
// numbers, seconds and booleans, indented by two blanks.

#include <string>
#include <string_view>
#include <vector>

namespace cc::cli {

// s as a JSON string literal: quotes, backslashes and every control
// character escaped; UTF-8 kept as it is, and a byte that is not part of
// valid UTF-8 written as U+FFFD.
std::string jsonString(std::string_view utf8);

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The name of the next member of the current object.
    JsonWriter& key(std::string_view name);
    JsonWriter& value(std::string_view utf8);
    JsonWriter& value(const char* utf8) { return value(std::string_view(utf8)); }
    JsonWriter& value(long long number);
    JsonWriter& value(bool flag);
    // A time in seconds, to the millisecond.
    JsonWriter& seconds(double value);
    JsonWriter& null();

    // The text so far; complete once every object and array is ended.
    const std::string& text() const noexcept { return out_; }

private:
    void beforeValue();
    void newline();

    std::string out_;
    struct Level {
        bool object;
        bool empty = true;
    };
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

} // namespace cc::cli

#include "tests/cli/json_reader.h"

#include <stdexcept>

namespace cc::test {

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    JsonValue document()
    {
        JsonValue v = value();
        blanks();
        if (i_ != s_.size())
            fail("text after the value");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("JSON: " + what + " at byte " + std::to_string(i_));
    }
    void blanks()
    {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }
    bool take(char c)
    {
        blanks();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void expect(char c)
    {
        if (!take(c))
            fail(std::string("expected '") + c + "'");
    }
    void literal(std::string_view word)
    {
        if (s_.substr(i_, word.size()) != word)
            fail("bad literal");
        i_ += word.size();
    }

    JsonValue value()
    {
        blanks();
        if (i_ >= s_.size())
            fail("missing value");
        JsonValue v;
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            v.kind = JsonValue::Kind::Object;
            if (take('}'))
                return v;
            do {
                blanks();
                if (i_ >= s_.size() || s_[i_] != '"')
                    fail("expected a key");
                std::string key = string();
                expect(':');
                v.members.emplace_back(std::move(key), value());
            } while (take(','));
            expect('}');
        } else if (c == '[') {
            ++i_;
            v.kind = JsonValue::Kind::Array;
            if (take(']'))
                return v;
            do
                v.items.push_back(value());
            while (take(','));
            expect(']');
        } else if (c == '"') {
            v.kind = JsonValue::Kind::String;
            v.string = string();
        } else if (c == 't') {
            literal("true");
            v.kind = JsonValue::Kind::Boolean;
            v.boolean = true;
        } else if (c == 'f') {
            literal("false");
            v.kind = JsonValue::Kind::Boolean;
        } else if (c == 'n') {
            literal("null");
        } else {
            v.kind = JsonValue::Kind::Number;
            v.number = number();
        }
        return v;
    }

    std::string number()
    {
        const std::size_t start = i_;
        auto digits = [&] {
            const std::size_t from = i_;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9')
                ++i_;
            if (i_ == from)
                fail("expected a digit");
        };
        if (i_ < s_.size() && s_[i_] == '-')
            ++i_;
        if (i_ < s_.size() && s_[i_] == '0')
            ++i_;
        else
            digits();
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            digits();
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-'))
                ++i_;
            digits();
        }
        return std::string(s_.substr(start, i_ - start));
    }

    unsigned hex4()
    {
        if (i_ + 4 > s_.size())
            fail("short \\u escape");
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return v;
    }

    static void appendUtf8(std::string& out, char32_t cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Checks one UTF-8 sequence starting at i_ and copies it.
    void utf8Sequence(std::string& out)
    {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s_[k]); };
        const unsigned char c = b(i_);
        std::size_t n = 0;
        char32_t cp = 0, min = 0;
        if (c >= 0xC2 && c <= 0xDF)
            n = 2, cp = c & 0x1F, min = 0x80;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 3, cp = c & 0x0F, min = 0x800;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 4, cp = c & 0x07, min = 0x10000;
        else
            fail("invalid UTF-8");
        if (i_ + n > s_.size())
            fail("cut UTF-8");
        for (std::size_t k = 1; k < n; ++k) {
            if ((b(i_ + k) & 0xC0) != 0x80)
                fail("invalid UTF-8");
            cp = (cp << 6) | (b(i_ + k) & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            fail("invalid UTF-8");
        out.append(s_.substr(i_, n));
        i_ += n;
    }

    std::string string()
    {
        ++i_; // the opening quote
        std::string out;
        for (;;) {
            if (i_ >= s_.size())
                fail("unterminated string");
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return out;
            }
            if (c < 0x20)
                fail("raw control character in a string");
            if (c >= 0x80) {
                utf8Sequence(out);
                continue;
            }
            ++i_;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (i_ >= s_.size())
                fail("cut escape");
            const char e = s_[i_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                char32_t cp = hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (s_.substr(i_, 2) != "\\u")
                        fail("lone surrogate");
                    i_ += 2;
                    const unsigned low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail("bad surrogate pair");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    fail("lone surrogate");
                }
                appendUtf8(out, cp);
                break;
            }
            default: fail("bad escape");
            }
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

} // namespace

const JsonValue& JsonValue::operator[](const std::string& key) const
{
    if (kind != Kind::Object)
        throw std::runtime_error("JSON: not an object where member " + key + " was wanted");
    for (const auto& [k, v] : members)
        if (k == key)
            return v;
    throw std::runtime_error("JSON: no member " + key);
}

const JsonValue& JsonValue::operator[](std::size_t index) const
{
    if (kind != Kind::Array || index >= items.size())
        throw std::runtime_error("JSON: no item " + std::to_string(index));
    return items[index];
}

bool JsonValue::has(const std::string& key) const
{
    for (const auto& [k, v] : members)
        if (k == key)
            return true;
    return false;
}

long long JsonValue::integer() const
{
    if (kind != Kind::Number || number.find_first_of(".eE") != std::string::npos)
        throw std::runtime_error("JSON: not a whole number: " + number);
    return std::stoll(number);
}

const std::string& JsonValue::text() const
{
    if (kind != Kind::String)
        throw std::runtime_error("JSON: not a string");
    return string;
}

JsonValue parseJson(std::string_view text) { return Parser(text).document(); }

} // namespace cc::test

#pragma once
// The default map written out for the tests, so that a check does not lean
// on the product's own map: the ten YUSCII characters and the Windows-1250
// letters they stand for (Č Ž Š Ć Đ č ž š ć đ), in the same order.

#include <string>

namespace cc::test {

inline const std::string yusciiChars = "^@[]\\~`{}|";
inline const std::string windows1250Letters = "\xC8\x8E\x8A\xC6\xD0\xE8\x9E\x9A\xE6\xF0";

// `s` with every YUSCII character replaced by its letter.
std::string converted(std::string s);

} // namespace cc::test

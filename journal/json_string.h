#pragma once
// Text as the content of a JSON string (between its quotes), written the
// way nlohmann's dump writes it, so that a row's line made directly is the
// line the record built whole would give: '"', '\\' and the controls below
// 0x20 escaped (\b \t \n \f \r, else \u001f), every other character as its
// UTF-8 bytes.

#include <string>
#include <string_view>

namespace cc::journal {

// Windows-1250 bytes, each as its character (text/cp1250.h: a bijection).
void appendJsonCp1250(std::string& out, std::string_view windows1250);
// UTF-8 text, which is taken to be valid.
void appendJsonUtf8(std::string& out, std::string_view utf8);

} // namespace cc::journal

#pragma once
// The window's Windows-1250 bytes and the wide (UTF-16) text of the W API,
// through the project's own table: the letters show right whatever ANSI
// code page the machine runs.

#include <string>
#include <string_view>

namespace cc::window::win32 {

std::wstring toWide(std::string_view cp1250);
std::wstring wideFromUtf8(const char* utf8);
// Raises std::invalid_argument for a character Windows-1250 cannot hold
// (the boxes refuse those at input).
std::string fromWide(std::wstring_view wide);
// Whether every character has a Windows-1250 byte.
bool representable(std::wstring_view wide);

} // namespace cc::window::win32

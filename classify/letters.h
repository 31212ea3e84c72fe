#pragma once
// Letters of Windows-1250 and their case: what the case rule of YUSCII and
// the comparison of keys without regard to case need.

namespace cc::classify {

enum class LetterCase : unsigned char { None, Upper, Lower };

// The case of a Windows-1250 byte as a letter; None for anything that is not
// a letter with a case (digits, signs, controls, the micro sign).
LetterCase letterCase(unsigned char b) noexcept;

// The small letter of a capital; any other byte as it is.
unsigned char lowerLetter(unsigned char b) noexcept;

} // namespace cc::classify

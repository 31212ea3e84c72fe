#pragma once
// The shapes in which one of the ten YUSCII signs is what it looks like, a
// sign of code, markup or a terminal, and no letter: the class of a value
// that holds one is "other", never YUSCII.

#include <cstddef>
#include <string_view>

namespace cc::classify::detail {

// Whether the byte at k (one of ^ @ [ ] \ ~ ` { } |) stands for itself:
// - a backquote that opens a quote closed by an apostrophe: `word', `make all';
// - "@" of an annotation or a documentation command (@param, @brief,
//   @Override), right after ")" or "]", or right before "(", and a sigil
//   before a name in code (@_, @{$x}, my @list = ...;, @nodejs/gyp);
// - "[" of an index or a half-open range glued to a name or a number
//   (a[i], buf[LEN], [0, n)) and the "]" that closes an index;
// - empty braces "{}";
// - a sign glued to an operator or a wildcard (*.*|All Files, x=~y, $\r);
// - "^" before a capital as a control character (^C, ^M), unless the text
//   around is in capitals, where ^E may be the word ČE;
// - a backslash escape (\n, \t, \r, \0, \x1B, \u00e9): no Slovenian or
//   Croatian word has Đ before those letters.
bool standsForItself(std::string_view v, std::size_t k);

} // namespace cc::classify::detail

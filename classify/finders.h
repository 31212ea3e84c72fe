#pragma once
// The finders behind findSpans, one per shape. Each appends candidates to
// `out` in order; candidates of different finders may overlap (findSpans
// settles that).

#include "classify/spans.h"

#include <string_view>

namespace cc::classify::detail {

// local@domain.tld: ASCII local part, at least two domain labels, a
// top-level domain of two or more letters.
void findEmails(std::string_view v, Spans& out);
// http://, https://, ftp://, ftps://, file://, mailto: and www. up to a
// blank or a quote, without trailing punctuation or an unmatched closer
// (mailto: links are e-mail addresses).
void findUrls(std::string_view v, Spans& out);
// C:\..., \\server\share\..., and relative paths such as dir\file.ext.
void findPaths(std::string_view v, Spans& out);
// JSON objects and arrays that hold a string: their text outside string
// values, and the escapes inside them.
void findJson(std::string_view v, Spans& out);
// Code whose signs are structure: in a value with a LaTeX command that
// takes an argument ("\section{"), its commands, escapes, braces and
// optional arguments' brackets; in a Markdown table row ("| a | b |") or a
// value with a link, the pipes, links' brackets and targets ("[text](x)",
// "[text][ref]", "[^1]"), escapes ("\["), code spans ("`f()`") and
// handles ("@nodejs/gyp").
void findCodeMarkup(std::string_view v, Spans& out);
// XML-like tags and comments, signs alone between tags ("</a>|<a>"),
// bracketed markup ([1], [opomba], [b]), placeholders ({name}, {0},
// {{name}}), blocks of CSS ({font-family: inherit}). Markup within a span
// of `taken` (in order, not overlapping) is left out. holding: markup that
// holds none of these bytes is left out too (its candidates are in order
// and never overlap, so leaving one out changes no other).
void findMarkup(std::string_view v, Spans& out, const Spans& taken, const ByteSet* holding = nullptr);

// Byte classes the finders share.
bool isAsciiLetter(unsigned char c);
bool isAsciiDigit(unsigned char c);
bool isAsciiAlnum(unsigned char c);
// The ten YUSCII signs ^ @ [ ] \ ~ ` { } |, which stand for letters in words.
bool isYusciiSign(unsigned char c);
// A letter of Windows-1250 or a YUSCII sign: a byte that may be part of a word.
bool isWordByte(unsigned char c);
// A byte that makes a bracket or a brace right after it part of code: the
// end of a name or of a call ("a[i]", "ID_{7}", "f()[0]"). A capital is
// no such end: "MI[I]" is MIŠIĆ.
bool gluedToName(unsigned char c);
// Whether the "[" at `open` is an index glued to a name: "a[i]", not the
// closing tag of "Pozor[/b]".
bool gluedIndex(std::string_view v, std::size_t open);

} // namespace cc::classify::detail

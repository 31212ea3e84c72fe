#pragma once
// Names and values as a script's client reads them back byte for byte: the
// script is written in Windows-1250 (the bytes the run reads), and every
// byte a client would change on its way (a line end, a control character,
// a NUL, a variable reference of sqlcmd) is written as an expression of
// its code instead of itself.

#include "dataset/field.h"
#include "script/dialect.h"

#include <string>
#include <string_view>

namespace cc::script {

// A table or column name: "name" (PostgreSQL, SQLite), [name] (T-SQL).
std::string identifier(Dialect dialect, std::string_view name);
// Windows-1250 text.
std::string textLiteral(Dialect dialect, std::string_view bytes);
// Wide text as UTF-16 code units: T-SQL N'...' (NCHAR(n) for a unit the
// script's code page cannot hold); elsewhere its Windows-1250 text, and
// std::runtime_error when that cannot hold a character.
std::string wideLiteral(Dialect dialect, std::u16string_view units);
// A field's value (its value as read or its new value, in the field's C
// type): text, wide text, exact numbers as they are, floating point with
// every digit, bytes in hex, anything else as text the database converts.
std::string valueLiteral(Dialect dialect, const dataset::Field& field, const std::string& bytes);
// Text in a comment or a message: a control character as \xHH (a comment
// never ends early), and for T-SQL "$(" apart (sqlcmd's variables).
std::string commentText(Dialect dialect, std::string_view bytes);

} // namespace cc::script

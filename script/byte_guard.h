#pragma once
// A script's guard: a condition that holds only where a column holds
// exactly the given bytes, whatever the column's collation says is equal
// (case, accents, trailing blanks):
//   PostgreSQL  "c" COLLATE "C" = '...'
//   SQLite      "c" = '...' COLLATE BINARY
//   T-SQL       [c] COLLATE Slovenian_100_BIN2 = '...' AND DATALENGTH([c]) = n
// A binary collation of T-SQL still ignores trailing blanks; the length in
// bytes tells them apart. Slovenian_100_BIN2 has code page 1250, the
// column's own in a Trelun database, so no text is converted on the way.

#include "dataset/field.h"
#include "script/dialect.h"

#include <string>

namespace cc::script {

// The column (a text field) holds exactly `bytes` (in the field's C type).
std::string byteGuard(Dialect dialect, const dataset::Field& field, const std::string& bytes);
// A key column holds its value: text by its bytes as above, NULL by IS
// NULL, any other type by "=" (numbers, bytes and dates have one form).
std::string keyCondition(Dialect dialect, const dataset::Field& field, bool isNull, const std::string& bytes);

} // namespace cc::script

#pragma once
// A field's value as the journal keeps it, and back: the C type the engine
// reads a column in decides the journal's kind, so the bytes go both ways
// unchanged.

#include "dataset/field.h"
#include "dataset/row_change.h"
#include "journal/records.h"

#include <optional>
#include <string>

namespace cc::journal_values {

journal::Kind kindOf(const dataset::Field& field);
// The field's bytes (its value or its pending value) as a journal value.
journal::Value journalValue(const dataset::Field& field, const std::string& bytes, bool isNull);
// The journal's record of a row about to be written.
journal::RowRecord rowRecord(const dataset::RowChange& change);
// A journal value as the field's bytes; no value when the kinds differ
// (the column's type changed since the run).
std::optional<std::string> fieldBytes(const dataset::Field& field, const journal::Value& value);
// The same, moving text and bytes out of the value rather than copying them.
std::optional<std::string> takeFieldBytes(const dataset::Field& field, journal::Value& value);

} // namespace cc::journal_values

/*
 * Turns a row change into a journal record by giving each key and each changed column a journal
 * value of the kind its ODBC C type calls for.
 */
#include "bench/journal_record.h"

#include <cstring>

namespace cc::bench {

namespace {

// The journal's kind of a field by the C type it is read in: mirrors cli::kindOf.
journal::Kind kindOf(const convert::Field& field)
{
    switch (field.cType) {
    case SQL_C_WCHAR: return journal::Kind::Wide;
    case SQL_C_BINARY: return journal::Kind::Bytes;
    case SQL_C_DOUBLE: return journal::Kind::Double;
    default: return journal::Kind::Text;
    }
}

// Mirrors cli::journalValue.
journal::Value valueOf(const convert::Field& field, const std::string& bytes, bool isNull)
{
    const journal::Kind kind = kindOf(field);
    if (isNull)
        return journal::nullValue(kind);
    switch (kind) {
    case journal::Kind::Wide: {
        // The bytes are read as UTF-16 code units, so an odd trailing byte is dropped.
        std::u16string units(bytes.size() / sizeof(char16_t), u'\0');
        std::memcpy(units.data(), bytes.data(), units.size() * sizeof(char16_t));
        return journal::wideValue(std::move(units));
    }
    case journal::Kind::Bytes: return journal::bytesValue(bytes);
    case journal::Kind::Double: {
        double number = 0;
        // A number is read only from exactly eight bytes; anything else is journaled as 0.
        if (bytes.size() == sizeof number)
            std::memcpy(&number, bytes.data(), sizeof number);
        return journal::doubleValue(number);
    }
    case journal::Kind::Text: break;
    }
    return journal::textValue(bytes);
}

} // namespace

journal::RowRecord journalRecord(const convert::RowChange& change)
{
    journal::RowRecord record;
    record.table = change.table;
    for (std::size_t i : change.keys) {
        const convert::Field& f = change.fields[i];
        // Key fields carry their current value and its null flag.
        record.key.push_back({f.name, valueOf(f, f.value, f.isNull)});
    }
    for (std::size_t i : change.columns) {
        const convert::Field& f = change.fields[i];
        // The old value keeps the field's null flag, while the new value is never journaled as
        // null.
        record.changes.push_back({f.name, valueOf(f, f.value, f.isNull), valueOf(f, f.newValue, false)});
    }
    return record;
}

} // namespace cc::bench

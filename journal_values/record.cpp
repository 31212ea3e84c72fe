/*
 * Converts between a dataset field's bytes and the journal's Value, with the field's ODBC C type
 * choosing the kind in both directions. rowRecord applies journalValue to the key and changed
 * columns that a RowChange names by index. fieldBytes and takeFieldBytes turn a journal value back
 * into the field's bytes, refusing when the kind no longer matches. Wide text and doubles are
 * copied as their in-memory bytes.
 */
#include "journal_values/record.h"

#include <cstring>

namespace cc::journal_values {

journal::Kind kindOf(const dataset::Field& field)
{
    switch (field.cType) {
    case SQL_C_WCHAR: return journal::Kind::Wide;
    case SQL_C_BINARY: return journal::Kind::Bytes;
    case SQL_C_DOUBLE: return journal::Kind::Double;
    // Every other C type, SQL_C_CHAR included, maps to Text.
    default: return journal::Kind::Text;
    }
}

journal::Value journalValue(const dataset::Field& field, const std::string& bytes, bool isNull)
{
    const journal::Kind kind = kindOf(field);
    if (isNull)
        return journal::nullValue(kind);
    switch (kind) {
    case journal::Kind::Wide: {
        // The engine holds wide text as the bytes of its SQLWCHAR units.
        std::u16string units(bytes.size() / sizeof(char16_t), u'\0');
        // Copies whole units only: an odd last byte has no unit to go into and is left out.
        std::memcpy(units.data(), bytes.data(), units.size() * sizeof(char16_t));
        return journal::wideValue(std::move(units));
    }
    case journal::Kind::Bytes: return journal::bytesValue(bytes);
    case journal::Kind::Double: {
        double number = 0;
        // Bytes of any other length give 0.0.
        if (bytes.size() == sizeof number)
            std::memcpy(&number, bytes.data(), sizeof number);
        return journal::doubleValue(number);
    }
    case journal::Kind::Text: break;
    }
    return journal::textValue(bytes);
}

journal::RowRecord rowRecord(const dataset::RowChange& change)
{
    journal::RowRecord record;
    record.table = change.table;
    record.key.reserve(change.keys.size());
    record.changes.reserve(change.columns.size());
    for (std::size_t i : change.keys) {
        const dataset::Field& f = change.fields[i];
        record.key.push_back({f.name, journalValue(f, f.value, f.isNull)});
    }
    for (std::size_t i : change.columns) {
        const dataset::Field& f = change.fields[i];
        // The before-value keeps the field's NULL mark; the after-value is the pending newValue
        // and is never recorded as NULL.
        record.changes.push_back({f.name, journalValue(f, f.value, f.isNull), journalValue(f, f.newValue, false)});
    }
    return record;
}

std::optional<std::string> fieldBytes(const dataset::Field& field, const journal::Value& value)
{
    if (value.kind != kindOf(field))
        return std::nullopt;
    switch (value.kind) {
    case journal::Kind::Wide: {
        std::string bytes(value.units.size() * sizeof(char16_t), '\0');
        std::memcpy(bytes.data(), value.units.data(), bytes.size());
        return bytes;
    }
    case journal::Kind::Double: {
        std::string bytes(sizeof value.number, '\0');
        std::memcpy(bytes.data(), &value.number, sizeof value.number);
        return bytes;
    }
    case journal::Kind::Text:
    case journal::Kind::Bytes: break;
    }
    return value.bytes;
}

std::optional<std::string> takeFieldBytes(const dataset::Field& field, journal::Value& value)
{
    // Text and Bytes hand over their string, leaving value.bytes moved-from; other kinds are
    // copied, and their units are released.
    if (value.kind == kindOf(field) && (value.kind == journal::Kind::Text || value.kind == journal::Kind::Bytes))
        return std::move(value.bytes);
    auto bytes = fieldBytes(field, value);
    value.units.clear();
    value.units.shrink_to_fit();
    return bytes;
}

} // namespace cc::journal_values

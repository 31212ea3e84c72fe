/*
 * Checks converted copies of a table against their source on the engine's quick data source.
 * compareTables opens one TableReader per table, each reading in id order, and steps them
 * together; differing column names or row counts throw. For each row it maps the source's text
 * columns with mapInPlace to get the expected values and counts the rows the map changes. It then
 * compares every copy with the first copy and with the expected row. Only the first kShown
 * differences are written, then a count of the rest.
 */
#include "bench/compare.h"

#include "bench/odbc_link.h"
#include "bench/workload.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace cc::bench {

namespace {

// How many differences are written out; any later ones are only counted.
constexpr long long kShown = 10;

// A NULL has isNull set and empty bytes. The defaulted == compares both fields, so NULL and an
// empty string differ.
struct Value {
    bool isNull = true;
    std::string bytes;
    bool operator==(const Value&) const = default;
};

// One table in key order, a row at a time, on a connection of its own.
class TableReader {
public:
    // The table name goes into the SQL text as given, and the ORDER BY needs a column named id.
    // Each reader has its own connection, so the open cursors never share one.
    TableReader(const std::string& dsn, const std::string& table) : link_(dsn), st_(link_.handle()), table_(table)
    {
        const std::string text = "SELECT * FROM " + table + " ORDER BY id";
        st_.check(SQLExecDirect(st_.handle(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS),
                  text);
        SQLSMALLINT count = 0;
        st_.check(SQLNumResultCols(st_.handle(), &count), "result columns");
        for (SQLUSMALLINT n = 1; n <= count; ++n) {
            SQLCHAR name[256] = {};
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            st_.check(SQLDescribeCol(st_.handle(), n, name, sizeof name, &nameLength, &type, &size, &digits, &nullable),
                      "describe");
            names_.emplace_back(reinterpret_cast<char*>(name));
            // Only binary columns are read as bytes. Every other column is read as character text,
            // so numbers and dates are compared by their text form.
            binary_.push_back(type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY);
        }
        row_.resize(names_.size());
    }

    const std::string& table() const { return table_; }
    const std::vector<std::string>& names() const { return names_; }
    const std::vector<Value>& row() const { return row_; }

    // Fetches the next row and reads each column with SQLGetData in column order; false once the
    // rows are used up.
    bool next()
    {
        if (st_.check(SQLFetch(st_.handle()), "fetch " + table_) == SQL_NO_DATA)
            return false;
        for (std::size_t c = 0; c < row_.size(); ++c)
            read(static_cast<SQLUSMALLINT>(c + 1), binary_[c] ? SQL_C_BINARY : SQL_C_CHAR, row_[c]);
        return true;
    }

private:
    void read(SQLUSMALLINT column, SQLSMALLINT cType, Value& value)
    {
        // For SQL_C_CHAR the driver keeps one byte of the buffer for its terminator, so a piece
        // carries at most 32767 bytes.
        const std::size_t room = cType == SQL_C_CHAR ? buffer_.size() - 1 : buffer_.size();
        value.bytes.clear();
        value.isNull = false;
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = st_.check(SQLGetData(st_.handle(), column, cType, buffer_.data(),
                                                      static_cast<SQLLEN>(buffer_.size()), &indicator),
                                           "get data " + table_);
            // SQL_NO_DATA here means nothing of the value is left to read.
            if (rc == SQL_NO_DATA)
                return;
            if (indicator == SQL_NULL_DATA) {
                value.isNull = true;
                return;
            }
            // The indicator is the length still unread, or SQL_NO_TOTAL; a full piece is taken
            // when it exceeds room. For a 70000-byte text this gives 32767, then 32767, then 4466
            // bytes, and the last call returns SQL_SUCCESS.
            const std::size_t got = indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room
                                        ? room
                                        : static_cast<std::size_t>(indicator);
            value.bytes.append(buffer_.data(), got);
            if (rc == SQL_SUCCESS)
                return;
        }
    }

    Link link_;
    Statement st_;
    std::string table_;
    std::vector<std::string> names_;
    std::vector<bool> binary_;
    std::vector<Value> row_;
    std::array<char, 32768> buffer_{};
};

std::string mapped(std::string text)
{
    mapInPlace(text);
    return text;
}

// A value for a message: printable ASCII as it is, other bytes as \xNN, long values cut.
std::string shown(const Value& value)
{
    if (value.isNull)
        return "NULL";
    // Quotes and backslashes are shown as \xNN too, so a shown value cannot be confused with its
    // surrounding quotes. Only the first 60 bytes are shown.
    std::string out = "\"";
    for (std::size_t i = 0; i < value.bytes.size() && i < 60; ++i) {
        const auto c = static_cast<unsigned char>(value.bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    out += value.bytes.size() > 60 ? "\"... (" + std::to_string(value.bytes.size()) + " bytes)" : "\"";
    return out;
}

} // namespace

Comparison compareTables(const Engine& engine, const std::string& source, const std::vector<std::string>& copies,
                         std::ostream& out)
{
    TableReader original(engine.quickDsn, source);
    std::vector<std::unique_ptr<TableReader>> readers;
    for (const auto& table : copies) {
        readers.push_back(std::make_unique<TableReader>(engine.quickDsn, table));
        // Values are compared by position, so every copy must have the source's column names in
        // the same order.
        if (readers.back()->names() != original.names())
            throw std::runtime_error(table + " does not have the columns of " + source);
    }
    const auto& names = original.names();
    std::vector<bool> text(names.size());
    for (std::size_t c = 0; c < names.size(); ++c)
        text[c] = std::find(textColumns().begin(), textColumns().end(), names[c]) != textColumns().end();
    // idColumn equals the column count when no column is named id.
    const auto idColumn = static_cast<std::size_t>(std::find(names.begin(), names.end(), "id") - names.begin());
    if (idColumn == names.size())
        throw std::runtime_error(source + " has no column id");

    Comparison result;
    // Every difference is counted, but only the first kShown are printed.
    auto differ = [&](const std::string& what) {
        if (++result.differences <= kShown)
            out << "  " << what << "\n";
    };
    std::vector<Value> expected(names.size());
    for (;;) {
        const bool more = original.next();
        for (auto& reader : readers) {
            // A copy that ends early or has extra rows throws. "5+ rows" means the source still
            // had a row after 5 matching ones.
            if (reader->next() != more)
                throw std::runtime_error(reader->table() + " does not have the " + std::to_string(result.rows)
                                         + (more ? "+ rows" : " rows") + " of " + source);
        }
        if (!more)
            break;
        ++result.rows;
        const auto& from = original.row();
        // The key's text form is used only in messages.
        const std::string id = from[idColumn].bytes;
        bool yuscii = false;
        for (std::size_t c = 0; c < names.size(); ++c) {
            // Expected values start as the source's. A non-NULL text value is replaced by its
            // mapped form, and yuscii records whether the map changed it.
            expected[c] = from[c];
            if (text[c] && !from[c].isNull) {
                expected[c].bytes = mapped(from[c].bytes);
                yuscii = yuscii || expected[c].bytes != from[c].bytes;
            }
        }
        result.yusciiRows += yuscii ? 1 : 0;

        // The copies against each other, then each against the mapped source.
        for (std::size_t c = 0; c < names.size(); ++c) {
            // The first copy is the reference that each other copy is compared with.
            const Value& first = readers[0]->row()[c];
            for (std::size_t k = 1; k < readers.size(); ++k)
                if (readers[k]->row()[c] != first)
                    differ(readers[k]->table() + " and " + readers[0]->table() + " differ at id " + id + ", column "
                           + names[c] + ": " + shown(readers[k]->row()[c]) + " and " + shown(first));
            for (const auto& reader : readers)
                if (reader->row()[c] != expected[c])
                    differ(reader->table() + " at id " + id + ", column " + names[c] + ": " + shown(reader->row()[c])
                           + ", expected " + shown(expected[c])
                           + (text[c] ? " (the source, mapped)" : " (the source)"));
        }
    }
    // The summary says how many differences were counted but not shown.
    if (result.differences > kShown)
        out << "  ... and " << result.differences - kShown << " more\n";
    return result;
}

} // namespace cc::bench

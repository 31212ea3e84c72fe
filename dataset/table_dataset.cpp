#include "dataset/table_dataset.h"

#include "dataset/write_back.h"
#include "errors/errors.h"
#include "odbc/c_types.h"
#include "odbc/read_value.h"
#include "text/ascii.h"

#include <algorithm>
#include <cstring>

namespace cc::dataset {

namespace {

std::u16string asWide(const std::string& bytes)
{
    std::u16string out(bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(char16_t));
    return out;
}

std::string wideBytes(const std::u16string& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

} // namespace

TableDataset::TableDataset(datasource::Connection& connection) : connection_(connection) {}

TableDataset::~TableDataset() { releaseStatement(); }

void TableDataset::forget() noexcept
{
    active_ = false;
    eof_ = true;
    editing_ = false;
    restored_ = false;
    for (auto& f : fields_) {
        f.changed = false;
        f.newValue.clear();
    }
}

void TableDataset::close() noexcept
{
    if (statement_ && statement_->allocated() && active_) {
        try {
            statement_->closeCursor();
        } catch (...) {
        }
    }
    forget();
}

void TableDataset::releaseStatement() noexcept
{
    forget();
    writeBack_.reset();
    if (statement_)
        statement_->reset();
    statement_.reset();
    prepared_ = false;
    fields_.clear();
}

void TableDataset::setSql(const std::string& line)
{
    releaseStatement();
    sql_ = line + "\r\n";
    parameters_ = {};
}

void TableDataset::open()
{
    if (active_)
        return;
    connection_.connect();
    if (!statement_ || !statement_->allocated()) {
        statement_ = std::make_unique<odbc::Statement>(connection_);
        // A lost connection releases the statement: the dataset is closed
        // with it and starts afresh at the next open.
        statement_->onRelease = [this] {
            forget();
            writeBack_.reset();
            prepared_ = false;
        };
        prepared_ = false;
    }
    odbc::Statement& st = *statement_;
    if (!prepared_) {
        st.setAttribute(SQL_ATTR_CONCURRENCY, SQL_CONCUR_VALUES);
        st.setAttribute(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY);
        st.setAttribute(SQL_ATTR_ROW_ARRAY_SIZE, 1);
        if (connection_.forwardOnlyBookmarks())
            st.setAttribute(SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE);
        st.prepare(sql_);
        prepared_ = true;
    }
    parameters_.bindTo(st);
    st.execute();
    // The cursor's row count belongs to the execute's diagnostics: the first
    // fetch replaces them (SQLite then answers with the rows fetched so far).
    cursorRows_ = st.cursorRowCount().value_or(-1);
    active_ = true;
    eof_ = false;
    describe();
    bind();
    fetchRow();
}

void TableDataset::describe()
{
    odbc::Statement& st = *statement_;
    const SQLSMALLINT count = st.columnCount();

    // Without SQL_GD_ANY_COLUMN a driver reads unbound columns only after the
    // last bound one, so every column after the first unbound one is read
    // with SQLGetData as well.
    const bool anyColumn = connection_.getDataAnyColumn();
    bool unboundSeen = false;

    fields_.clear();
    fields_.reserve(static_cast<std::size_t>(std::max<SQLSMALLINT>(count, 0)));
    for (SQLUSMALLINT n = 1; n <= count; ++n) {
        Field f;
        f.number = n;
        odbc::ColumnDescription d = st.describeColumn(n);
        f.name = std::move(d.name);
        f.sqlType = d.sqlType;
        f.size = d.size;
        f.digits = d.digits;
        f.nullable = d.nullable;
        f.type = fieldTypeOf(f.sqlType);
        f.typeName = st.columnText(n, SQL_DESC_TYPE_NAME).value_or(std::string());
        f.wide = f.sqlType == SQL_WCHAR || f.sqlType == SQL_WVARCHAR || f.sqlType == SQL_WLONGVARCHAR;
        switch (f.type) {
        case FieldType::ftString:
        case FieldType::ftMemo: f.cType = f.wide ? SQL_C_WCHAR : SQL_C_CHAR; break;
        case FieldType::ftBlob:
        // A uuid travels as its text: every driver turns that back exactly.
        case FieldType::ftBytes: f.cType = f.sqlType == SQL_GUID ? SQL_C_CHAR : SQL_C_BINARY; break;
        case FieldType::ftFloat: f.cType = SQL_C_DOUBLE; break;
        default: f.cType = SQL_C_CHAR; break;
        }
        // Text and bytes are read whole with SQLGetData: a buffer of the
        // reported column size would cut a value that a driver under-reports
        // (0 for varchar(max), 255 for an SQLite blob), and the cut value
        // would be written back. Numbers, dates and times are bound.
        const bool variable = f.type == FieldType::ftString || f.type == FieldType::ftBytes;
        f.readWhole = f.type == FieldType::ftMemo || f.type == FieldType::ftBlob || variable
                      || (unboundSeen && !anyColumn && f.type != FieldType::ftUnknown);
        if (f.readWhole || f.type == FieldType::ftUnknown)
            unboundSeen = true;
        fields_.push_back(std::move(f));
    }
}

void TableDataset::bind()
{
    odbc::Statement& st = *statement_;
    for (auto& f : fields_) {
        if (f.readWhole || f.type == FieldType::ftUnknown)
            continue;
        std::size_t length = 0;
        switch (f.cType) {
        case SQL_C_DOUBLE: length = sizeof(double); break;
        default:
            // Numbers, dates and times as text: room for sign, point and fractions.
            length = std::max<std::size_t>(f.size + 3, 64) + 1;
            break;
        }
        f.buffer.assign(length, 0);
        st.bindColumn(f.number, f.cType, f.buffer.data(), f.buffer.size(), &f.indicator);
    }
}

void TableDataset::fetchRow()
{
    odbc::Statement& st = *statement_;
    editing_ = false;
    restored_ = false;
    if (!st.fetch()) {
        eof_ = true;
        return;
    }
    for (auto& f : fields_) {
        f.changed = false;
        f.newValue.clear();
        if (f.type == FieldType::ftUnknown)
            continue;
        if (f.readWhole) {
            f.isNull = !odbc::readWhole(st, f.number, f.cType, f.value);
            continue;
        }
        f.isNull = f.indicator == SQL_NULL_DATA;
        if (f.isNull) {
            f.value.clear();
            continue;
        }
        const std::size_t room = f.buffer.size() - odbc::terminatorSize(f.cType);
        if (f.cType == SQL_C_DOUBLE) {
            f.value.assign(f.buffer.data(), sizeof(double));
        } else if (f.indicator == SQL_NO_TOTAL || static_cast<std::size_t>(f.indicator) > room) {
            // Writing a cut value back would lose its end: stop instead.
            throw EDatabaseError("The value of column " + f.name + " is longer than the driver said it could be ("
                                 + std::to_string(f.size) + "); the row was not changed.");
        } else {
            f.value.assign(f.buffer.data(), static_cast<std::size_t>(f.indicator));
        }
    }
}

void TableDataset::next()
{
    if (!active_ || eof_)
        return;
    fetchRow();
}

Field& TableDataset::fieldByName(const std::string& name)
{
    for (auto& f : fields_)
        if (f.name == name)
            return f;
    for (auto& f : fields_)
        if (text::equalsIgnoringAsciiCase(f.name, name))
            return f;
    throw EDatabaseError("Field '" + name + "' not found");
}

std::string TableDataset::readText(const Field& f) const { return std::string(textView(f)); }

std::string_view TableDataset::textView(const Field& f) const
{
    if (f.isNull)
        return {};
    if (f.wide)
        throw EDatabaseError("Field '" + f.name + "' holds wide text");
    const std::string_view value = f.value;
    return f.type == FieldType::ftString ? value.substr(0, text::trimmedLength(value)) : value;
}

std::u16string TableDataset::readWideText(const Field& f) const
{
    if (f.isNull)
        return {};
    std::u16string text = asWide(f.value);
    return f.type == FieldType::ftString ? text::trimTrailing(text) : text;
}

void TableDataset::edit()
{
    if (!active_ || (eof_ && !restored_))
        throw EDatabaseError("Dataset not in edit or insert mode");
    editing_ = true;
}

void TableDataset::writeText(Field& f, const std::string& text)
{
    if (!editing_)
        throw EDatabaseError("Dataset not in edit or insert mode");
    const std::size_t body = f.type == FieldType::ftString ? text::trimmedLength(f.value) : f.value.size();
    f.newValue.assign(text);
    if (!f.isNull)
        f.newValue.append(f.value, body);
    f.changed = true;
}

void TableDataset::writeWideText(Field& f, const std::u16string& text)
{
    if (!editing_)
        throw EDatabaseError("Dataset not in edit or insert mode");
    const std::u16string original = asWide(f.value);
    const std::size_t body = f.type == FieldType::ftString ? text::trimTrailing(original).size() : original.size();
    f.newValue = wideBytes(text + (f.isNull ? std::u16string() : original.substr(body)));
    f.changed = true;
}

std::size_t TableDataset::beginWrite(const Field& f) const
{
    if (!editing_)
        throw EDatabaseError("Dataset not in edit or insert mode");
    return f.type == FieldType::ftString ? text::trimmedLength(f.value) : f.value.size();
}

void TableDataset::endWrite(Field& f, std::size_t body)
{
    f.newValue.append(f.value, body);
    f.changed = true;
}

std::string_view TableDataset::shownText(const Field& f, const std::string& bytes) const
{
    const std::string_view value = bytes;
    return f.type == FieldType::ftString ? value.substr(0, text::trimmedLength(value)) : value;
}

std::u16string TableDataset::wideText(const Field& f, const std::string& bytes) const
{
    std::u16string text = asWide(bytes);
    return f.type == FieldType::ftString ? text::trimTrailing(text) : text;
}

odbc::Statement& TableDataset::statement()
{
    if (!statement_ || !statement_->allocated())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
    return *statement_;
}

WriteBack& TableDataset::writeBack()
{
    if (!writeBack_)
        writeBack_ = std::make_unique<WriteBack>(*this, LockTimeoutSeconds);
    return *writeBack_;
}

void TableDataset::locateKeys() { writeBack().locate(); }

const std::vector<std::size_t>& TableDataset::keyFields()
{
    locateKeys();
    return writeBack().keys();
}

WriteResult TableDataset::post()
{
    if (!editing_)
        return WriteResult::Written;
    if (writeBack().write() == WriteResult::Missed)
        return WriteResult::Missed;
    editing_ = false;
    return WriteResult::Written;
}

void TableDataset::settle()
{
    for (auto& f : fields_) {
        if (f.changed) {
            // Copied, not swapped: both strings keep their room and their
            // place, so the update's bindings stay as they are.
            f.value.assign(f.newValue);
            f.isNull = false;
            f.changed = false;
            f.newValue.clear();
        }
    }
}

GroupRow TableDataset::groupRow()
{
    GroupRow row;
    row.columns = writeBack().writableChangedColumns();
    row.fields.reserve(fields_.size());
    for (const Field& f : fields_) {
        Field& g = row.fields.emplace_back();
        g.name = f.name;
        g.number = f.number;
        g.sqlType = f.sqlType;
        g.typeName = f.typeName;
        g.size = f.size;
        g.digits = f.digits;
        g.nullable = f.nullable;
        g.type = f.type;
        g.wide = f.wide;
        g.cType = f.cType;
        g.readWhole = f.readWhole;
        g.isNull = f.isNull;
        g.value = f.value;
        g.changed = f.changed;
        g.newValue = f.newValue;
    }
    return row;
}

void TableDataset::writeGroup(std::vector<GroupRow>& group) { writeBack().writeGroup(group); }

void TableDataset::commitWrites() { (writes_ ? *writes_ : static_cast<odbc::Connection&>(connection_)).commit(); }

void TableDataset::writeThrough(odbc::Connection* writes)
{
    if (writes == writes_)
        return;
    writeBack_.reset(); // its statements belong to the other connection
    writes_ = writes;
}

void TableDataset::restoreRow(const std::vector<Field>& row)
{
    editing_ = false;
    restored_ = true;
    for (std::size_t i = 0; i < fields_.size() && i < row.size(); ++i) {
        Field& f = fields_[i];
        f.isNull = row[i].isNull;
        f.value = row[i].value;
        f.changed = row[i].changed;
        f.newValue = row[i].newValue;
        editing_ = editing_ || f.changed;
    }
}

void TableDataset::reread()
{
    writeBack().reread();
    editing_ = false;
}

std::string TableDataset::writeTable() const { return writeBack_ ? writeBack_->table() : TableLine; }

std::string TableDataset::keyText() const { return writeBack_ ? writeBack_->keyText() : std::string(); }

} // namespace cc::dataset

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

// A block of rows fetched at once holds about this many bytes of values at
// most: the next block asks for fewer rows while the rows are long. The
// first block of a table asks for no more than kFirstBlockRows, so that a
// table of long values never has more of them in memory than that.
constexpr std::size_t kBlockBytes = std::size_t{8} << 20;
constexpr std::size_t kFirstBlockRows = 100;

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
    readAhead_.reset();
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
    readAhead_.reset(); // before the cursor closes under it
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
    forget(); // the reading thread first: it uses the statement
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
        blockRoom_ = RowsPerFetch > 1 && connection_.getDataBlock() ? RowsPerFetch : 1;
        rowStatus_.assign(blockRoom_, SQL_ROW_SUCCESS);
        if (blockRoom_ > 1) {
            st.setPointerAttribute(SQL_ATTR_ROWS_FETCHED_PTR, &fetched_);
            st.setPointerAttribute(SQL_ATTR_ROW_STATUS_PTR, rowStatus_.data());
        }
        if (connection_.forwardOnlyBookmarks())
            st.setAttribute(SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE);
        st.prepare(sql_);
        prepared_ = true;
    }
    blockRows_ = std::min(blockRoom_, kFirstBlockRows);
    st.setAttribute(SQL_ATTR_ROW_ARRAY_SIZE, blockRows_);
    fetched_ = 0;
    position_ = 0;
    blockBytes_ = 0;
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
        // Column-wise: the block's values of a column lie side by side.
        f.width = length;
        f.buffer.assign(length * blockRoom_, 0);
        f.indicators.assign(blockRoom_, 0);
        st.bindColumn(f.number, f.cType, f.buffer.data(), f.width, f.indicators.data());
    }
}

bool TableDataset::nextRowOfBlock()
{
    if (blockRoom_ == 1) {
        position_ = 0;
        return statement_->fetch();
    }
    if (position_ + 1 < fetched_) {
        ++position_;
        return true;
    }
    if (!statement_->fetch())
        return false;
    position_ = 0;
    return fetched_ > 0;
}

// The next block asks for as many rows as fit kBlockBytes at the size of
// the rows of this one.
void TableDataset::sizeNextBlock(std::size_t bytes)
{
    const std::size_t rows = std::max<std::size_t>(static_cast<std::size_t>(fetched_), 1);
    const std::size_t fit = bytes == 0 ? blockRoom_ : rows * kBlockBytes / bytes;
    blockRows_ = std::clamp<std::size_t>(fit, 1, blockRoom_);
    statement_->setAttribute(SQL_ATTR_ROW_ARRAY_SIZE, blockRows_);
}

bool TableDataset::readRow(RowValues& row)
{
    odbc::Statement& st = *statement_;
    if (!nextRowOfBlock())
        return false;
    const bool block = blockRoom_ > 1;
    if (block && rowStatus_[position_] == SQL_ROW_ERROR)
        throw EDatabaseError("The driver could not read row " + std::to_string(position_ + 1)
                             + " of the rows it fetched; nothing of it was changed.");
    bool positioned = false;
    row.values.resize(fields_.size());
    row.bytes = 0;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const Field& f = fields_[i];
        RowValues::Value& v = row.values[i];
        if (f.type == FieldType::ftUnknown)
            continue;
        if (f.readWhole) {
            // SQLGetData reads the row the cursor is positioned on; a block
            // leaves it on the block's first.
            if (block && !positioned) {
                st.position(static_cast<SQLSETPOSIROW>(position_ + 1));
                positioned = true;
            }
            v.isNull = !odbc::readWhole(st, f.number, f.cType, v.bytes);
            row.bytes += v.bytes.size();
            continue;
        }
        const SQLLEN indicator = f.indicators[position_];
        const char* data = f.buffer.data() + position_ * f.width;
        v.isNull = indicator == SQL_NULL_DATA;
        if (v.isNull)
            continue;
        row.bytes += f.width;
        const std::size_t room = f.width - odbc::terminatorSize(f.cType);
        if (f.cType == SQL_C_DOUBLE) {
            v.bytes.assign(data, sizeof(double));
        } else if (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room) {
            // Writing a cut value back would lose its end: stop instead.
            throw EDatabaseError("The value of column " + f.name + " is longer than the driver said it could be ("
                                 + std::to_string(f.size) + "); the row was not changed.");
        } else {
            v.bytes.assign(data, static_cast<std::size_t>(indicator));
        }
    }
    blockBytes_ += row.bytes;
    if (block && position_ + 1 == fetched_) {
        sizeNextBlock(blockBytes_);
        blockBytes_ = 0;
    }
    return true;
}

void TableDataset::fetchRow()
{
    editing_ = false;
    restored_ = false;
    // The values change places with the fields': their buffers are used
    // again for the next row read here.
    RowValues& row = taken_;
    if (!(readAhead_ ? readAhead_->next(row) : readRow(row))) {
        eof_ = true;
        return;
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        Field& f = fields_[i];
        f.changed = false;
        f.newValue.clear();
        if (f.type == FieldType::ftUnknown)
            continue;
        f.isNull = row.values[i].isNull;
        f.value.swap(row.values[i].bytes);
        if (f.isNull)
            f.value.clear();
    }
}

void TableDataset::next()
{
    if (!active_ || eof_)
        return;
    if (ReadsAhead && !readAhead_ && writeBack_ && writeBack_->located())
        readAhead_ = std::make_unique<ReadAhead>([this](RowValues& row) { return readRow(row); }, 2 * blockRoom_,
                                                 2 * kBlockBytes);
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
    const std::size_t body = beginWrite(f);
    f.newValue.assign(text);
    endWrite(f, body);
}

void TableDataset::writeText(Field& f, std::string&& text)
{
    const std::size_t body = beginWrite(f);
    // A swap: a long value is not copied, and the text's string keeps the
    // room the pending value had, for the next value.
    f.newValue.swap(text);
    endWrite(f, body);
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

void TableDataset::showChange(Field& f, std::string&& before, std::string&& after)
{
    if (!editing_)
        throw EDatabaseError("Dataset not in edit or insert mode");
    f.value = std::move(before); // gives back the room of a long value
    f.newValue = std::move(after);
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
        writeBack_ = std::make_unique<WriteBack>(*this, LockTimeoutSeconds, QueryTimeoutSeconds);
    return *writeBack_;
}

void TableDataset::locateKeys() { writeBack().locate(); }

std::vector<std::size_t> TableDataset::writableChangedColumns() { return writeBack().writableChangedColumns(); }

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

void TableDataset::announceGroup(const std::vector<GroupRow>& group) { writeBack().announceGroup(group); }

void TableDataset::sendAnnounced(std::vector<GroupRow>& group) { writeBack().sendAnnounced(group); }

void TableDataset::commitWrites()
{
    if (!GroupTransaction)
        writeConnection().commit();
}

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

#include "convert/write_back.h"

#include "convert/table_dataset.h"
#include "errors/errors.h"
#include "odbc/check.h"
#include "odbc/read_value.h"
#include "text/ascii.h"

#include <algorithm>

namespace cc::convert {

namespace {

bool isLong(const Field& f) { return f.type == FieldType::ftMemo || f.type == FieldType::ftBlob; }

// A text attribute of the first result column, byte for byte; no value
// when the call fails.
std::optional<std::string> columnText(odbc::Statement& st, SQLUSMALLINT field) { return st.columnText(1, field); }

} // namespace

std::vector<std::string> WriteBack::keyNames(const std::string& schema)
{
    auto st = std::make_unique<odbc::Statement>(dataset_.connection_);
    st->makeReadOnlyForwardOnly();
    auto text = [&st](SQLUSMALLINT column) { return odbc::readWhole(*st, column, SQL_C_CHAR).value_or(std::string()); };

    std::vector<std::string> names;
    st->specialColumns(schema, table_);
    while (st->fetch()) {
        const auto pseudo = st->readShort(8);
        if (!pseudo || *pseudo != SQL_PC_PSEUDO)
            names.push_back(text(2));
    }
    if (names.empty()) {
        st->closeCursor();
        st->primaryKeys(schema, table_);
        while (st->fetch())
            names.push_back(text(4));
    }
    return names;
}

void WriteBack::locate()
{
    if (located_)
        return;
    odbc::Statement& table = *dataset_.statement_;
    const std::string schema = columnText(table, SQL_DESC_SCHEMA_NAME).value_or(std::string());
    auto name = columnText(table, SQL_DESC_TABLE_NAME);
    if (name && name->empty())
        name = dataset_.TableLine;
    if (!name || name->empty())
        throw EODBCExpress("Unable to determine table name:  set TargetTable property.");
    table_ = *name;

    keys_.clear();
    for (const auto& key : keyNames(schema)) {
        auto& fields = dataset_.fields_;
        // The exact name first: a table may hold both "ID" and "id".
        auto it = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.name == key; });
        if (it == fields.end())
            it = std::find_if(fields.begin(), fields.end(),
                              [&](const Field& f) { return text::equalsIgnoringAsciiCase(f.name, key); });
        if (it == fields.end())
            throw EODBCExpress("Identifier " + key + " not found in result set.");
        keys_.push_back(static_cast<std::size_t>(it - fields.begin()));
    }
    std::sort(keys_.begin(), keys_.end());
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
    if (keys_.empty())
        throw EODBCExpress("Unable to determine primary columns:  set PrimaryCols property.");
    located_ = true;
}

// The columns to set, asked of the driver at every written row. Columns of
// a type the dataset does not know are left out: their values were never
// read, so they keep what they hold.
void WriteBack::askUpdatable(std::vector<std::size_t>& columns)
{
    odbc::Statement& table = *dataset_.statement_;
    columns.clear();
    for (std::size_t i = 0; i < dataset_.fields_.size(); ++i) {
        const Field& f = dataset_.fields_[i];
        const SQLLEN updatable = table.columnNumber(f.number, SQL_DESC_UPDATABLE);
        if (updatable != SQL_ATTR_READONLY && f.type != FieldType::ftUnknown)
            columns.push_back(i);
    }
}

void WriteBack::prepare(const std::vector<std::size_t>& setColumns)
{
    std::string text = "UPDATE " + text::delimited(table_) + " SET ";
    for (std::size_t n = 0; n < setColumns.size(); ++n)
        text += (n ? ", " : "") + text::delimited(dataset_.fields_[setColumns[n]].name) + " = ?";
    text += " WHERE ";
    for (std::size_t n = 0; n < keys_.size(); ++n)
        text += (n ? " AND " : "") + text::delimited(dataset_.fields_[keys_[n]].name) + " = ?";

    update_.reset();
    parameters_.clear();
    update_ = std::make_unique<odbc::Statement>(dataset_.connection_);
    update_->makeReadOnlyForwardOnly();
    update_->prepare(text);
    setColumns_ = setColumns;
    // First one per SET column, then one per key column, as the question
    // marks stand. The indicators' addresses stay put from here on.
    parameters_.resize(setColumns_.size() + keys_.size());
    for (std::size_t n = 0; n < parameters_.size(); ++n) {
        const std::size_t i = n < setColumns_.size() ? setColumns_[n] : keys_[n - setColumns_.size()];
        parameters_[n].field = i;
    }
}

void WriteBack::write()
{
    locate();
    askUpdatable(updatable_);
    if (!update_ || !update_->allocated() || updatable_ != setColumns_)
        prepare(updatable_);
    bindParameters();

    const bool noData = !execute();
    if (noData || update_->rowCount() == 0)
        update_->check(SQL_NO_DATA);
}

// SET parameters carry the pending value where the column changed, else the
// value as read; key parameters always carry the key as read, so that the
// row is found even when its key text was converted.
void WriteBack::bindParameters()
{
    const bool atExecution = dataset_.connection_.needLongDataLength();
    for (std::size_t n = 0; n < parameters_.size(); ++n) {
        Parameter& p = parameters_[n];
        const Field& f = dataset_.fields_[p.field];
        const bool fresh = n < setColumns_.size() && f.changed;
        p.value = fresh ? &f.newValue : &f.value;
        const bool isNull = !fresh && f.isNull;
        p.atExecution = atExecution && isLong(f);
        const auto length = static_cast<SQLLEN>(p.value->size());
        p.indicator = isNull ? SQL_NULL_DATA : p.atExecution ? SQL_LEN_DATA_AT_EXEC(length) : length;

        SQLSMALLINT sqlType = f.sqlType;
        if (f.type == FieldType::ftMemo)
            sqlType = f.wide ? SQL_WLONGVARCHAR : SQL_LONGVARCHAR;
        else if (f.type == FieldType::ftBlob)
            sqlType = SQL_LONGVARBINARY;
        else if (f.sqlType == SQL_GUID)
            sqlType = SQL_VARCHAR; // the uuid's text; a driver may mangle it as SQL_GUID
        // No driver may cut a value: the described size is at least its length.
        SQLULEN size = f.size;
        if (isText(f.type) || f.type == FieldType::ftBytes || f.type == FieldType::ftBlob) {
            const SQLULEN units = f.wide ? p.value->size() / sizeof(SQLWCHAR) : p.value->size();
            size = isLong(f) ? units : std::max(size, units);
        }
        size = std::max<SQLULEN>(size, 1);
        const void* buffer = p.atExecution ? nullptr : p.value->data();
        // Bound again whenever the length changes too: SQLite's driver takes
        // a binary value's length when it is bound, not at the execute.
        if (p.bound && p.boundBuffer == buffer && p.boundType == sqlType && p.boundSize == size
            && p.boundLength == length)
            continue;
        p.bound = false;
        const auto number = static_cast<SQLUSMALLINT>(n + 1);
        if (p.atExecution)
            update_->bindParameterAtExecution(number, f.cType, sqlType, size, f.digits, length, &p.indicator);
        else
            update_->bindParameter(number, f.cType, sqlType, size, f.digits, buffer, length, &p.indicator);
        p.bound = true;
        p.boundBuffer = buffer;
        p.boundType = sqlType;
        p.boundSize = size;
        p.boundLength = length;
    }
}

// Executes the update, sending long values in pieces when the driver wants
// them at execution time. False when the driver answered that no row matched.
bool WriteBack::execute()
{
    odbc::Executed result = update_->execute();
    while (result == odbc::Executed::NeedData) {
        const auto request = update_->nextParameter();
        result = request.executed;
        if (result == odbc::Executed::NeedData) {
            const std::size_t n = request.parameter;
            if (n == 0 || n > parameters_.size())
                throw EODBCExpress("The driver asked for an unknown parameter.");
            const std::string& value = *parameters_[n - 1].value;
            std::size_t sent = 0;
            do {
                const std::size_t piece = std::min(odbc::kPieceSize, value.size() - sent);
                update_->putData(value.data() + sent, piece);
                sent += piece;
            } while (sent < value.size());
        }
    }
    return result != odbc::Executed::NoData;
}

} // namespace cc::convert

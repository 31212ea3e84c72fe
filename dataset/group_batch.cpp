#include "dataset/group_batch.h"

#include "errors/errors.h"
#include "odbc/connection.h"

#include <algorithm>
#include <utility>

namespace cc::dataset {

namespace {

// Each database whose driver sends a text of several statements to the
// server as one, and what joins them.
// - PostgreSQL, psqlODBC 13.02 (measured, UseDeclareFetch=1 and 0): a
//   prepared text of several statements is not prepared on the server; at
//   the execute the driver puts the parameters into the text as literals
//   (escaped as the session's standard_conforming_strings wants, followed
//   when it changes) and sends it as one query, with its own BEGIN in front
//   (a SAVEPOINT later in a transaction): one round trip. Each statement's
//   RETURNING rows are a result of their own, read in turn with
//   SQLMoreResults; SQLExecute answers SQL_NO_DATA when the first returns
//   none. A statement that fails (a refusal, a lock timeout, a lost
//   connection) fails the SQLExecute with its own diagnostics, the driver
//   rolls back, and no result of the statements before it is given. A text
//   of one statement the driver prepares on the server instead, and then
//   sends BEGIN and each statement's SAVEPOINT as round trips of their own.
struct Together {
    const char* dbmsName;
    const char* separator;
};

const Together kTogether[] = {
    {"PostgreSQL", ";\n"},
};

} // namespace

std::unique_ptr<GroupBatch> GroupBatch::make(odbc::Connection& connection, const std::string& dbmsName,
                                             int queryTimeoutSeconds)
{
    const auto way = std::find_if(std::begin(kTogether), std::end(kTogether),
                                  [&](const Together& t) { return dbmsName == t.dbmsName; });
    if (way == std::end(kTogether))
        return nullptr;
    return std::make_unique<GroupBatch>(connection, way->separator, queryTimeoutSeconds);
}

GroupBatch::GroupBatch(odbc::Connection& connection, std::string separator, int queryTimeoutSeconds)
    : connection_(connection),
      separator_(std::move(separator)),
      queryTimeoutSeconds_(queryTimeoutSeconds)
{
}

bool GroupBatch::prepare(const std::vector<Part>& parts)
{
    std::string text;
    for (const Part& part : parts)
        text += (text.empty() ? "" : separator_) + part.update->text();
    if (statement_ && statement_->allocated() && text == text_)
        return true;
    text_.clear();
    try {
        statement_ = prepareGroupStatement(connection_, text, queryTimeoutSeconds_);
    } catch (const EODBC& e) {
        statement_.reset();
        if (e.connectionLost())
            throw;
        return false;
    }
    text_ = std::move(text);
    return true;
}

std::vector<std::vector<SQLLEN>> GroupBatch::execute(const std::vector<Part>& parts)
{
    odbc::Statement& st = *statement_;
    std::vector<std::string> literals;
    for (const Part& part : parts)
        for (std::string& array : part.update->arrays(part.rows))
            literals.push_back(std::move(array));
    std::vector<SQLLEN> indicators;
    bindArrays(st, literals, indicators);
    std::vector<std::vector<SQLLEN>> counts;
    for (const Part& part : parts)
        counts.emplace_back(part.rows.size(), 0);
    const bool firstHasRows = st.execute() != odbc::Executed::NoData;
    for (std::size_t n = 0; n < parts.size(); ++n) {
        if (n && !st.moreResults())
            throw EODBCExpress("The database answered " + std::to_string(n) + " results for "
                               + std::to_string(parts.size()) + " statements sent together.");
        if (n || firstHasRows)
            countReturnedPlaces(st, counts[n]);
    }
    if (st.moreResults())
        throw EODBCExpress("The database answered more results than the " + std::to_string(parts.size())
                           + " statements sent together.");
    st.closeCursor();
    return counts;
}

void GroupBatch::close() noexcept
{
    try {
        if (statement_ && statement_->allocated())
            statement_->closeCursor();
    } catch (const std::exception& e) {
        odbc::releaseError(e);
    }
}

} // namespace cc::dataset

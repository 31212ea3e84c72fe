#include "odbc/error.h"

#include <algorithm>

namespace cc {

namespace {
std::string firstMessage(const std::vector<TErrorRec>& records)
{
    return records.empty() ? std::string() : records.front().Message;
}
} // namespace

EODBC::EODBC(HandleKind kind, odbc::ConnectionRef connection, std::int16_t returnCode, std::vector<TErrorRec> records)
    : EODBCExpress(firstMessage(records)),
      kind_(kind),
      connection_(std::move(connection)),
      returnCode_(returnCode),
      records_(std::move(records))
{
}

bool EODBC::hasStateClass(std::string_view stateClass) const noexcept
{
    return std::any_of(records_.begin(), records_.end(),
                       [&](const TErrorRec& r) { return r.SqlState.compare(0, stateClass.size(), stateClass) == 0; });
}

bool EODBC::connectionLost() const noexcept { return hasStateClass("08"); }

} // namespace cc

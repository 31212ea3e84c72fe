/*
 * Tells a lost deadlock from any other failure: it counts only for an EODBC error with a 40P01
 * record, or a 40001 record whose native error is 1205.
 */
#include "dataset/deadlock.h"

#include "odbc/error.h"

namespace cc::dataset {

bool isDeadlock(const std::exception& error) noexcept
{
    const auto* e = dynamic_cast<const EODBC*>(&error);
    if (!e)
        return false;
    for (const TErrorRec& r : e->records())
        if (r.SqlState == "40P01" || (r.SqlState == "40001" && r.NativeError == 1205))
            return true;
    return false;
}

} // namespace cc::dataset

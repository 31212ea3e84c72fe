#pragma once
// The one place where an ODBC return code becomes success or an EODBC.
// Three idioms, one per kind of call:
// - a call that must succeed goes through check() and raises;
// - a call that may fail (an optional attribute, a driver that lacks an
//   answer) tests succeeded() and yields an optional value;
// - what a driver lacks is asked once and its answer recorded by the caller
//   (see Connection's answers).

#include "odbc/api.h"
#include "odbc/error.h"

#include <vector>

namespace cc::odbc {

inline bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The diagnostic records of a failed call with return code rc; never empty.
std::vector<TErrorRec> diagnosticRecords(SQLRETURN rc, HandleKind kind, SQLHANDLE handle);

// Returns rc when it counts as success (warnings are not read), raises EODBC
// with the handle's records otherwise.
SQLRETURN check(SQLRETURN rc, HandleKind kind, SQLHANDLE handle, const ConnectionRef& connection);

// Like check, but SQL_NO_DATA is an expected answer (the end of a fetch).
// Returns true for data, false for SQL_NO_DATA.
bool checkData(SQLRETURN rc, HandleKind kind, SQLHANDLE handle, const ConnectionRef& connection);

} // namespace cc::odbc

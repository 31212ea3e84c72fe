#pragma once
// A write chosen as a deadlock's victim: the database ended its transaction
// (PostgreSQL: SQLSTATE 40P01; SQL Server: error 1205, SQLSTATE 40001, the
// transaction rolled back). Nothing of it stays written, so the same group
// can be sent once more as it was (write_back.cpp).

#include <exception>

namespace cc::dataset {

bool isDeadlock(const std::exception& error) noexcept;

// How often a group that lost a deadlock is sent again before the run stops.
inline constexpr int kDeadlockRetries = 1;

} // namespace cc::dataset

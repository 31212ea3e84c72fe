#pragma once
// Whether a failure while reverting one row is that row's own (a conflict:
// the undo goes on with the rest) or stops the undo.

#include "dataset/lock_wait.h"

#include <exception>
#include <optional>
#include <string>

namespace cc::undo {

// Why the row cannot be reverted, in plain UTF-8 words with the database's
// own text: its table or a column gone (dropped or renamed since the run),
// its column's type changed, a constraint the value before now breaks (its
// key taken by another row), a key that names more than one row. No value
// for what stops the undo: a lost connection, a lock wait, and anything
// else the database answers, as a failure of the database as a whole.
std::optional<std::string> rowFailure(const std::exception& error);

// A lock wait, told as a run tells it: raises the same error with the
// table, the key and the seconds waited in front of the driver's text.
[[noreturn]] void throwLockWait(const std::exception& error, const std::string& table, const std::string& keyUtf8,
                                const dataset::LockClock& clock);

} // namespace cc::undo

/*
 * Runs the action at most once: it is moved out and cleared before the call, so a rowDone raised
 * from inside it finds none.
 */
#include "tests/support/row_hook.h"

#include <utility>

namespace cc::test {

void RowHook::rowDone(long long w, long long, bool)
{
    if (w != row || !action)
        return;
    auto once = std::move(action);
    action = nullptr;
    once();
}

} // namespace cc::test

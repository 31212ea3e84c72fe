/*
 * Turns a conflict into the plain words a front end shows: a fixed text for each kind, with
 * Changed adding what the column holds now.
 */
#include "undo/outcome.h"

namespace cc::undo {

std::string conflictText(const Conflict& c)
{
    switch (c.kind) {
    case Conflict::Kind::Changed: return "changed since the run, holds " + c.now;
    case Conflict::Kind::RowGone: return "the row is gone (deleted since the run)";
    case Conflict::Kind::NotLocated:
        return "the row cannot be located by its key (no row answers to it, but a key of approximate numbers may "
               "miss its row: it may be there still)";
    case Conflict::Kind::ColumnGone: return "the column is not there any more (dropped or renamed since the run)";
    // NotReverted leaves the switch for the line below, which puts its reason after a fixed
    // prefix.
    case Conflict::Kind::NotReverted: break;
    }
    return "cannot be reverted: " + c.reason;
}

} // namespace cc::undo

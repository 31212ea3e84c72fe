/*
 * Rounds w × 100 / v in integers, with halves going to the even neighbour.
 */
#include "convert/progress.h"

namespace cc::convert {

long long progressPosition(long long w, long long v)
{
    if (v <= 0)
        return 100;
    const long long q = w * 100 / v;
    const long long twice = 2 * (w * 100 % v);
    // For w = 3 and v = 8, q is 37 and twice is 8, equal to v, and 37 is odd, so this gives 38.
    if (twice > v || (twice == v && q % 2 != 0))
        return q + 1;
    return q;
}

} // namespace cc::convert

// The progress bar's position.
#include "convert/progress.h"

#include <gtest/gtest.h>

namespace {

using namespace cc::convert;

TEST(ProgressPosition, NearestWholePercentHalvesToEven)
{
    struct Case {
        long long w, v, position;
    };
    const Case cases[] = {
        // Eight rows: 12.5 -> 12, 37.5 -> 38, 62.5 -> 62, 87.5 -> 88.
        {1, 8, 12},
        {2, 8, 25},
        {3, 8, 38},
        {4, 8, 50},
        {5, 8, 62},
        {6, 8, 75},
        {7, 8, 88},
        {8, 8, 100},
        // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
        {1, 200, 0},
        {3, 200, 2},
        {5, 200, 2},
        // Not halves: to the nearest.
        {1, 3, 33},
        {2, 3, 67},
        {1, 6, 17},
        {1, 201, 0},
        {3, 199, 2},
        {0, 5, 0},
        {5, 5, 100},
        // No row count: the bar is full.
        {0, 0, 100},
        {7, 0, 100},
        // More rows than counted.
        {3, 2, 150},
        {9, 8, 112},
        // Counts far beyond 32 bits.
        {1'000'000'000'000LL, 2'000'000'000'000LL, 50},
        {5'000'000'001LL, 10'000'000'000LL, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "w=" << c.w << " v=" << c.v);
        EXPECT_EQ(progressPosition(c.w, c.v), c.position);
    }
}

} // namespace

#pragma once

namespace cc::convert {

// The bar's position after row w of v: w × 100 / v to the nearest whole
// number, halves to the even neighbour (v = 8 gives 12, 25, 38, 50, 62, 75,
// 88, 100). With no row count the share has no value; the bar shows 100.
long long progressPosition(long long w, long long v);

} // namespace cc::convert

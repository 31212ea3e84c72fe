#pragma once

namespace cc::bench {

// The peak resident memory of this process so far, in KiB.
long peakResidentKb();

} // namespace cc::bench

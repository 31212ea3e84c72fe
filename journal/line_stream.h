#pragma once
// One journal line read from a stream piece by piece (internal to journal/),
// so that a line holding a long value is never held whole: the digits of
// each value's "hex" are taken out as they come (decoded on the side, or
// only checked), its "readable" text is passed over, the checksum is
// computed on the way, and the JSON parser gets the rest, which is small.

#include "journal/line_format.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace cc::journal {

struct LineRead {
    bool any = false;        // there was a line (not the end of the stream)
    bool complete = false;   // it ended in '\n'
    std::uint64_t bytes = 0; // its length, its '\n' included
    // The decoded size of each value's "hex", in the order of the line.
    std::vector<std::size_t> valueSizes;
};

// Reads the line that `in` is at, up to and with its '\n', and returns its
// record; raises BadRecord as parseLine does (a checksum that does not
// match, content that is no record). keepValues: the values' bytes are
// decoded into the record; otherwise they are only checked, and the record's
// values are empty. sizes: the decoded sizes from an earlier reading of the
// line, reserved at once. `read` tells what was there, also when it raises.
Record readLine(std::istream& in, LineRead& read, bool keepValues, const std::vector<std::size_t>* sizes = nullptr);

} // namespace cc::journal

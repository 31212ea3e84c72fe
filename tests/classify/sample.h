#pragma once
// The labelled sample (tests/classify/sample.txt) and the default map,
// shared by the classifier's tests.

#include "classify/value_class.h"
#include "text/char_map.h"

#include <string>
#include <vector>

namespace cc::test {

struct LabelledValue {
    int line = 0;
    classify::ValueClass label = classify::ValueClass::Other;
    std::string value; // Windows-1250
};

// Reads the sample; throws std::runtime_error naming the line of a bad label
// or of a value Windows-1250 cannot hold.
std::vector<LabelledValue> readSample();

// The default YUSCII map, written out here rather than taken from the
// product's box defaults.
const text::CharMap& yusciiMap();

} // namespace cc::test

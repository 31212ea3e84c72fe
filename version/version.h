#pragma once
// The version of codeconvert, as its programs report it.

namespace cc {

// What a program reports as its version: the project's version, followed by
// "+" and the source control description (git describe --always --dirty)
// when it was built from a checkout: "1.1.0+6f0a213", "1.1.0+6f0a213-dirty".
// Built from an archive it is the project's version alone.
const char* programVersion();

} // namespace cc

#include "version/version.h"

// Generated at configure time. Only this file includes it, so a new commit
// recompiles one file, not every file that asks for the version.
#include "version_info.h"

namespace cc {

const char* programVersion() { return CODECONVERT_PROGRAM_VERSION; }

} // namespace cc

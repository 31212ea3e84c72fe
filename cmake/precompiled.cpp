// The one source of the targets that only hold a precompiled header for
// others to reuse (cmake/header_only.cmake, tests/CMakeLists.txt).

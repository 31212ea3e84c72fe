# Cross-compiles the engine and codeconvert-cli for 64-bit Windows with
# Debian's MinGW-w64 (package g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-win --toolchain cmake/mingw-w64-x86_64.cmake
# ODBC comes from the Windows import library odbc32, as on Windows itself.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The "posix" thread model: GCC 12's "win32" model has no std::mutex or
# std::thread, so code using them would build on Linux and fail only here.
# MSYS2's native MinGW compilers use the posix model too.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Headers and libraries from the MinGW sysroot only, never the host's
# (unixODBC's sql.h must not stand in for Windows').
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in: the .exe runs without the
# compiler's DLLs beside it and loads only system DLLs (odbc32, kernel32,
# msvcrt, ...). FindODBC's odbc32 comes wrapped in -Bstatic/-Bdynamic, which
# would leave the compiler's own libraries after it dynamic: the link line
# has to end static.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_LINK_SEARCH_END_STATIC ON)

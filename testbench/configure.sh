#!/usr/bin/env bash
# Configures a build folder the way ./run and ./test build: Ninja and ccache
# when the machine has them (testbench/deps.sh installs both), the make
# program and the plain compiler otherwise. A folder made earlier with
# another generator is configured afresh (CMake refuses to switch one).
#   testbench/configure.sh BUILD_DIR [CMAKE_ARGUMENTS...]
set -euo pipefail
build=${1:?usage: testbench/configure.sh BUILD_DIR [CMAKE_ARGUMENTS...]}
shift
cd "$(dirname "$0")/.."

args=()
generator="Unix Makefiles"
if command -v ninja >/dev/null; then
  generator=Ninja
fi
args+=(-G "$generator")
if command -v ccache >/dev/null; then
  # The sloppiness lets ccache cache the files compiled with a precompiled
  # header; without it each of them is compiled anew every time. Paths are
  # taken relative to the checkout, so that another clone of it (a CI run's)
  # finds what this one compiled.
  args+=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_SLOPPINESS=pch_defines,time_macros;CCACHE_BASEDIR=$PWD;CCACHE_NOHASHDIR=true;ccache")
fi

cache=$build/CMakeCache.txt
if [[ -f $cache ]] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$cache"; then
  echo "configure.sh: $build was made by another generator; configuring it afresh" >&2
  rm -rf "$cache" "$build/CMakeFiles"
fi
exec cmake -S . -B "$build" "${args[@]}" "$@"

#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the demo need.
# Quiet and without network access when everything is already installed.
set -euo pipefail

packages=(
  build-essential cmake pkg-config libgtest-dev    # build and unit tests
  ninja-build ccache                               # fast rebuilds (testbench/configure.sh, CMakePresets.json)
  libcli11-dev nlohmann-json3-dev                  # the runner's options and its JSON report
  libhunspell-dev                                  # the scan's real words
  hunspell-sl hunspell-hr hunspell-bs hunspell-sr  # and its dictionaries (tests of the scan)
  zlib1g-dev                                       # the journal test's reference CRC-32
  libssl-dev                                       # SHA-256 of long values (OpenSSL)
  unixodbc unixodbc-dev odbcinst                   # ODBC driver manager
  odbc-postgresql libsqliteodbc tdsodbc            # drivers the tests stand in for "SQL Server"
  postgresql sqlite3                               # test and demo databases
  qt6-base-dev qt6-svg-dev libgl-dev               # the window and its icon
  xvfb xauth                                       # window tests without a real display
  git                                              # the version's source description
  dpkg-dev file                                    # the Debian package (cpack, dpkg-shlibdeps)
  man-db desktop-file-utils                        # checks of the manual page and the desktop entry
)

. "$(dirname "$0")/apt-packages.sh"
mapfile -t missing < <(missing_packages "${packages[@]}")
((${#missing[@]} == 0)) && exit 0
install_packages deps.sh -- "${missing[@]}"

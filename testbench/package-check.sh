#!/usr/bin/env bash
# Makes the Debian package of a build (cpack -G DEB), checks its files and
# its metadata, installs it on this machine, runs the installed programs and
# removes the package again, also when a check fails.
#   testbench/package-check.sh BUILD_DIR
# BUILD_DIR is a finished build with the tests' ODBC configurations
# (odbc-config.sh); installing needs root.
set -euo pipefail
build=$(realpath "${1:?usage: testbench/package-check.sh BUILD_DIR}")

fail() {
  echo "package-check.sh: $*" >&2
  exit 1
}

rm -f "$build"/codeconvert_*.deb
(cd "$build" && cpack -G DEB) >"$build/cpack-deb.log" 2>&1 || {
  cat "$build/cpack-deb.log" >&2
  fail "cpack -G DEB failed"
}
debs=("$build"/codeconvert_*.deb)
[[ -f ${debs[0]} && ${#debs[@]} == 1 ]] || fail "no single codeconvert_*.deb in $build"
deb=${debs[0]}

# Exactly these files, nothing of the build or the tests besides.
dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort >"$build/deb-files.txt"
{
  printf '%s\n' ./usr/bin/codeconvert ./usr/bin/codeconvert-cli \
    ./usr/share/applications/codeconvert.desktop ./usr/share/doc/codeconvert/README.md \
    ./usr/share/doc/codeconvert/user-guide.md \
    ./usr/share/icons/hicolor/scalable/apps/codeconvert.svg ./usr/share/man/man1/codeconvert-cli.1
  for size in 16 24 32 48 64 128 256; do
    echo "./usr/share/icons/hicolor/${size}x$size/apps/codeconvert.png"
  done
} | sort >"$build/deb-files-expected.txt"
diff -u "$build/deb-files-expected.txt" "$build/deb-files.txt" >&2 || fail "the package's files differ from the expected ones (above)"

# The metadata: the version of the build, and dependencies that
# dpkg-shlibdeps found in the programs' libraries.
version=$("$build/codeconvert-cli" --version)
version=${version#codeconvert-cli }
version=${version%%+*}
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == codeconvert ]] || fail "Package is $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version is $(field Version), the build's is $version"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is $(field Architecture)"
depends=$(field Depends)
for library in 'libodbc[0-9]+' 'libssl[0-9]+' libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libc6 'libstdc\+\+6'; do
  [[ $depends =~ (^|, )$library( |,|$) ]] || fail "Depends does not name $library: $depends"
done

if ((EUID != 0)); then
  fail "installing the package needs root; $deb is built and checked, not installed"
fi

# One package test on the machine at a time: other checkouts run it too.
exec 9>/run/lock/codeconvert-package-check.lock
flock -w 1800 9 || fail "another package check holds /run/lock/codeconvert-package-check.lock"
status=$(dpkg-query -W -f='${db:Status-Abbrev}' codeconvert 2>/dev/null || true)
[[ $status != ii* ]] || fail "codeconvert $(dpkg-query -W -f='${Version}' codeconvert) is installed on this machine;" \
  "this check would replace and remove it: remove it first (apt-get purge codeconvert)"

# dpkg and apt may be busy with another installation: wait for their lock.
apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"
}
remove() {
  apt_get purge codeconvert >"$build/deb-remove.log" 2>&1 || {
    cat "$build/deb-remove.log" >&2
    echo "package-check.sh: apt-get purge codeconvert failed" >&2
    return 1
  }
}
trap remove EXIT
apt_get install --no-install-recommends "$deb" >"$build/deb-install.log" 2>&1 || {
  cat "$build/deb-install.log" >&2
  fail "apt-get install $deb failed"
}

for program in codeconvert codeconvert-cli; do
  [[ $(command -v "$program") == /usr/bin/$program ]] || fail "$program is not /usr/bin/$program"
  missing=$(ldd "/usr/bin/$program" | grep 'not found' || true)
  [[ -z $missing ]] || fail "/usr/bin/$program misses libraries: $missing"
  file "/usr/bin/$program" | grep -q ', stripped' || fail "/usr/bin/$program carries its debugging information"
done

[[ $(/usr/bin/codeconvert-cli --version) == $("$build/codeconvert-cli" --version) ]] ||
  fail "the installed codeconvert-cli --version says $(/usr/bin/codeconvert-cli --version)"

# The data sources of the tests' PostgreSQL configuration, as the build's
# own program lists them.
export ODBCSYSINI=$build/testbench/pg ODBCINI=$build/testbench/pg/odbc-user.ini
sources=$(/usr/bin/codeconvert-cli --list-sources) || fail "the installed codeconvert-cli --list-sources failed"
[[ $sources == *CodeconvertPg* && $sources == $("$build/codeconvert-cli" --list-sources) ]] ||
  fail "the installed codeconvert-cli --list-sources says: $sources"

[[ $(man -w codeconvert-cli) == /usr/share/man/man1/codeconvert-cli.1* ]] ||
  fail "man does not find the page codeconvert-cli"

# The window starts from the installation (its libraries and Qt's plugins
# found) and keeps running until it is stopped.
code=0
QT_QPA_PLATFORM=offscreen timeout 10 /usr/bin/codeconvert >"$build/deb-window.log" 2>&1 || code=$?
((code == 124)) || {
  cat "$build/deb-window.log" >&2
  fail "the installed codeconvert ended with $code instead of running"
}

trap - EXIT
remove || exit 1
[[ ! -e /usr/bin/codeconvert-cli ]] || fail "/usr/bin/codeconvert-cli is still there after the package was removed"
echo "package-check.sh: $(basename "$deb") built, checked, installed, run and removed"

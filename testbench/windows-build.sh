#!/usr/bin/env bash
# Cross-compiles the engine, the undo journal, codeconvert-cli and the window
# codeconvert for 64-bit Windows with MinGW-w64 against Windows' own ODBC
# (odbc32) and the Win32 API, warnings as errors, packs the Windows archive
# (cpack: a .zip holding both programs, the README, the user guide, the
# Windows notes, the journal's format and the runner's manual as text) and
# the installer made of the same files (wixl: codeconvert-VERSION-win64.msi)
# and checks their contents, then runs
# codeconvert-cli.exe under Wine: --help, --version of the one from the
# archive, and a run against a data source that does not exist, with a
# report whose file name is not ASCII (the command line and the file name
# reach the program as UTF-8). The journal's own check, journal-smoke.exe,
# runs there too. Their work on real databases: testbench/windows-test.sh.
#   testbench/windows-build.sh BUILD_DIR
set -euo pipefail
build=$(realpath -m "${1:?usage: testbench/windows-build.sh BUILD_DIR}")
cd "$(dirname "$0")/.."

# Without recommends: Wine's would add some 70 packages (fonts, sound,
# GStreamer) that a console program does not need.
packages=(
  g++-mingw-w64-x86-64-posix   # the compiler, Windows' headers and import libraries
  wine64                       # runs the .exe
  nlohmann-json3-dev           # header-only JSON of the undo journal
  groff-base                   # the runner's manual as text for the archive
  wixl                         # the .msi installer (msitools), and msiinfo to check it
  msitools
)
. testbench/apt-packages.sh
mapfile -t missing < <(missing_packages "${packages[@]}")
if ((${#missing[@]} > 0)); then
  install_packages windows-build.sh --no-install-recommends -- "${missing[@]}"
fi

testbench/configure.sh "$build" --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build "$build" -j2 --target codeconvert codeconvert-cli codeconvert-cli-manual archive-docs journal-smoke
exe=$build/codeconvert-cli.exe

fail() {
  echo "windows-build.sh: $*" >&2
  exit 1
}

# The compiler's run-time is linked in: each .exe loads only DLLs that every
# Windows has.
system_dlls='^(kernel32|user32|gdi32|comctl32|msvcrt|odbc32|advapi32|shell32|ole32|ws2_32|bcrypt)\.dll$'
for program in "$exe" "$build/codeconvert.exe"; do
  others=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | grep -vE "$system_dlls" || true)
  [[ -z $others ]] || fail "$(basename "$program") needs DLLs that Windows does not have: $others"
done

# The archive: one folder with the programs and their texts, nothing else.
rm -rf "$build"/codeconvert-*.zip "$build/unpacked"
(cd "$build" && cpack -G ZIP) >"$build/cpack-zip.log" 2>&1 || { cat "$build/cpack-zip.log" >&2; fail "cpack -G ZIP failed"; }
zips=("$build"/codeconvert-*-win64.zip)
[[ -f ${zips[0]} && ${#zips[@]} == 1 ]] || fail "no single codeconvert-*-win64.zip in $build"
zip=${zips[0]}
top=$(basename "$zip" .zip)
contents=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' "$top/README.md" "$top/codeconvert-cli.exe" "$top/codeconvert-cli.txt" "$top/codeconvert.exe" "$top/journal-format.md" "$top/user-guide.md" "$top/windows.md" | sort)
[[ $contents == "$expected" ]] || fail "$(basename "$zip") holds"$'\n'"$contents"$'\n'"instead of"$'\n'"$expected"
mkdir "$build/unpacked"
(cd "$build/unpacked" && cmake -E tar xf "$zip")
grep -q -- '--dry-run' "$build/unpacked/$top/codeconvert-cli.txt" || fail "the archive's manual holds no --dry-run"
# Its documents are the checkout's, each relative link pointed at a file
# the archive holds (cmake/archive_docs.cmake), and every such link finds one.
for doc in README.md docs/user-guide.md docs/windows.md docs/journal-format.md; do
  shipped=$build/unpacked/$top/$(basename "$doc")
  [[ $(wc -l <"$shipped") == $(wc -l <"$doc") ]] || fail "the archive's $(basename "$doc") is not the checkout's"
  grep -q "$(head -1 "$doc")" "$shipped" || fail "the archive's $(basename "$doc") is not the checkout's"
  while read -r target; do
    target=${target%%#*}
    [[ -z $target || $target =~ ^[a-z]+: || -f $build/unpacked/$top/$target ]] \
      || fail "the archive's $(basename "$doc") links to $target, which the archive does not hold"
  done < <(grep -oE '\]\([^)]*\)' "$shipped" | sed 's/^](//; s/)$//')
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ $top == codeconvert-$version-win64 ]] || fail "the archive is named $top, the project's version is $version"

# The installer, from the very files of the archive (cmake/codeconvert.wxs;
# wixl takes its sources relative to the current folder).
msi=$build/$top.msi
rm -f "$build"/codeconvert-*-win64.msi
wxs=$PWD/cmake/codeconvert.wxs
(cd "$build/unpacked" && wixl -a x64 -D Version="$version" -D SourceDir="$top" -o "$msi" "$wxs") >"$build/wixl.log" 2>&1 \
  || { cat "$build/wixl.log" >&2; fail "wixl could not build $(basename "$msi")"; }
msi_files=$(msiinfo export "$msi" File | tr -d '\r' | tail -n +4 | cut -f3 | sed 's/.*|//' | sort)
zip_files=$(printf '%s\n' "$contents" | sed "s|^$top/||" | sort)
[[ $msi_files == "$zip_files" ]] || fail "$(basename "$msi") holds"$'\n'"$msi_files"$'\n'"the archive"$'\n'"$zip_files"
msiinfo export "$msi" Property | tr -d '\r' | grep -qx "ProductVersion"$'\t'"$version" || fail "$(basename "$msi") is not of version $version"

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
if [[ ! -x $wine ]]; then
  echo "windows-build.sh: no Wine here; codeconvert-cli.exe built, not run" >&2
  exit 0
fi

# A prefix of its own, quiet, without a display (a console program). Wine
# turns the command line into UTF-16 through the locale's character set.
export WINEPREFIX=$build/wine WINEDEBUG=-all LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
trap '"$wineserver" -k 2>/dev/null || true' EXIT
cd "$build"
rm -f smoke-*.txt report-*.json

code=0
timeout 300 "$wine" "$exe" --help </dev/null >smoke-help.txt 2>smoke-wine.txt || code=$?
((code == 0)) || { cat smoke-wine.txt >&2; fail "codeconvert-cli.exe --help exited with $code under Wine"; }
grep -q '^  codeconvert-cli --help' smoke-help.txt || fail "codeconvert-cli.exe --help printed no usage"
# The Windows build reads no dictionaries and refuses --dictionary: its help
# does not offer it.
! grep -q -- '--dictionary' smoke-help.txt || fail "codeconvert-cli.exe --help offers --dictionary, which it refuses"

code=0
timeout 300 "$wine" "unpacked/$top/codeconvert-cli.exe" --version </dev/null >smoke-version.txt 2>smoke-wine.txt || code=$?
((code == 0)) || { cat smoke-wine.txt >&2; fail "codeconvert-cli.exe --version from the archive exited with $code under Wine"; }
grep -qE "^codeconvert-cli $version(\+[^ ]+)?"$'\r'"?\$" smoke-version.txt || fail "--version printed: $(cat smoke-version.txt)"

report='report-Trelun-č.json'
code=0
timeout 300 "$wine" "$exe" --dsn codeconvert-no-such-source --report "$report" </dev/null \
  >smoke-run.txt 2>smoke-run-err.txt || code=$?
((code == 1)) || { cat smoke-run-err.txt >&2; fail "a run without its data source exited with $code, not 1"; }
grep -q '"result": "failed"' "$report" || fail "no report $report of the failed run"

code=0
timeout 300 "$wine" "$build/journal-smoke.exe" </dev/null >smoke-journal.txt 2>&1 || code=$?
((code == 0)) || { cat smoke-journal.txt >&2; fail "journal-smoke.exe exited with $code under Wine"; }
echo "windows-build.sh: codeconvert-cli.exe and journal-smoke.exe run under Wine; $(basename "$zip") holds both programs, the README, the user guide, the Windows notes, the journal's format and the manual, linking only to each other; $(basename "$msi") holds the same"

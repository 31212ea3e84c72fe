#!/usr/bin/env bash
# Takes docs/window-windows.png: codeconvert.exe's window under Wine after a
# run over the demo database (testbench/demo-db.sh), inside Wine's virtual
# desktop on Xvfb, which draws the window's frame and caption bar (Xvfb has no
# window manager). The window is the one of window/win32, made and driven by
# codeconvert-window-test.exe; the picture is taken from the X screen.
#   testbench/windows-screenshot.sh WIN_BUILD_DIR [OUT.png]
# (after testbench/windows-build.sh WIN_BUILD_DIR)
set -euo pipefail
build=$(realpath -m "${1:?usage: testbench/windows-screenshot.sh WIN_BUILD_DIR [OUT.png]}")
out=$(realpath -m "${2:-docs/window-windows.png}")
cd "$(dirname "$0")/.."
fail() {
  echo "windows-screenshot.sh: $*" >&2
  exit 1
}
command -v import >/dev/null || fail "needs imagemagick (import, convert)"
cmake --build "$build" -j2 --target codeconvert-window-test >/dev/null
work=$build/screenshot
rm -rf "$work"
mkdir -p "$work"
testbench/demo-db.sh "$work/demo" >/dev/null

export WINEPREFIX=$build/wine WINEDEBUG=-all LC_ALL=C.UTF-8
export ODBCSYSINI=$work/demo/odbc ODBCINI=$work/demo/odbc/odbc-user.ini
xvfb_pid=
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  [[ -z $xvfb_pid ]] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display.txt" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display.txt ]] && break; sleep 0.1; done
[[ -s $work/display.txt ]] || fail "Xvfb did not start"
DISPLAY=:$(<"$work/display.txt")
export DISPLAY

/usr/lib/wine/wine64 explorer /desktop=codeconvert,1024x768 "$build/codeconvert-window-test.exe" screenshot TrelunDemo 6 \
  >"$work/run.out" 2>"$work/run.err" &
program=$!
place=
for _ in $(seq 300); do
  place=$(sed -n 's/^window //p' "$work/run.out")
  [[ -n $place ]] && break
  sleep 0.1
done
[[ -n $place ]] || { cat "$work/run.out" "$work/run.err" >&2; fail "the window did not come up"; }
grep -q '^FAIL' "$work/run.out" && { cat "$work/run.out" >&2; fail "the run on the demo database failed"; }
read -r x y w h <<<"$place"
sleep 1 # painted
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out"
wait "$program" || true
echo "windows-screenshot.sh: $out (${w} × ${h})"

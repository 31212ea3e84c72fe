#!/usr/bin/env bash
# The Windows programs at work under Wine, against the test bench's databases:
# both .exe are taken from the Windows archive that testbench/windows-build.sh
# built and unpacked, and reach PostgreSQL (and FreeTDS for an unreachable
# server) through Wine's odbc32, which hands the calls to the host's unixODBC
# and its drivers. Every result is checked from the host with psql.
#
#   codeconvert-cli.exe  a run checked byte for byte, --dry-run and --scan
#                        (nothing written), --undo restoring byte for byte,
#                        a connection lost in the middle of a run, and a
#                        journal and a report whose file names hold "č"
#   codeconvert.exe      its window, under Xvfb: driven in-process by
#                        codeconvert-window-test.exe (see its header for why),
#                        and the program itself closed by a click on "Konec"
#   the .msi             msiexec /i, the installed programs at work, msiexec /x
#
# Lean on purpose: one Wine prefix (the build's), one wineserver kept running
# for all the programs, one X server.
#   testbench/windows-test.sh WIN_BUILD_DIR BUILD_DIR PG_STATE_DIR
# (BUILD_DIR: where testbench/odbc-config.sh wrote the bench's ODBC files)
set -euo pipefail
usage="usage: testbench/windows-test.sh WIN_BUILD_DIR BUILD_DIR PG_STATE_DIR"
[[ $# == 3 ]] || { echo "$usage" >&2; exit 2; }
build=$(realpath -m "$1")
bench=$(realpath -m "$2/testbench")
pg_state=$(realpath -m "$3")
cd "$(dirname "$0")/.."
fail() {
  echo "windows-test.sh: $*" >&2
  exit 1
}

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[[ -x $wine ]] || fail "no Wine here (testbench/windows-build.sh installs it)"
. testbench/apt-packages.sh
mapfile -t missing < <(missing_packages xvfb xdotool)
if ((${#missing[@]} > 0)); then
  install_packages windows-test.sh --no-install-recommends -- "${missing[@]}" >/dev/null
fi

zips=("$build"/codeconvert-*-win64.zip)
top=$(basename "${zips[0]}" .zip)
dir=$build/unpacked/$top
[[ -f $dir/codeconvert.exe && -f $dir/codeconvert-cli.exe ]] || fail "no unpacked archive in $build/unpacked"
cmake --build "$build" -j2 --target codeconvert-window-test >"$build/window-test-build.log" 2>&1 \
  || { cat "$build/window-test-build.log" >&2; fail "codeconvert-window-test.exe did not build"; }
cli=$dir/codeconvert-cli.exe
gui=$dir/codeconvert.exe

port=$(<"$pg_state/port")
psql_sa() { psql -X -q -At -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U sa -d w1250 "$@"; }
# The table's text column as the hex of its Windows-1250 bytes, by id.
hex_of() { psql_sa -c "SELECT id || ' ' || coalesce(encode(convert_to(t, 'WIN1250'), 'hex'), 'NULL') FROM $1 ORDER BY id"; }

# Wine's data sources: the bench's PostgreSQL ones registered as "SQL
# Server", and one through the same driver under its own name, which the
# window must not offer.
odbc=$build/wine-odbc
mkdir -p "$odbc"
{ cat "$bench/pg/odbcinst.ini"; printf '[PostgreSQL]\nDriver=%s\n' "$(sed -n 's/^Driver=//p' "$bench/pg/odbcinst.ini")"; } >"$odbc/odbcinst.ini"
{ cat "$bench/pg/odbc.ini"; sed -n '/^\[CodeconvertPg\]/,/^$/p' "$bench/pg/odbc.ini" \
  | sed 's/^\[CodeconvertPg\]/[CodeconvertPgOtherDriver]/; s/^Driver=SQL Server$/Driver=PostgreSQL/'; } >"$odbc/odbc.ini"
: >"$odbc/odbc-user.ini"

# Under Wine the ANSI code page follows the locale: C.UTF-8 gives 1252, so
# these runs also show that a driver that does not translate text (as the
# bench's do not) converts byte for byte on a Windows whose code page is not
# 1250, and is not refused there.
export WINEPREFIX=$build/wine WINEDEBUG=-all LC_ALL=C.UTF-8 ODBCSYSINI=$odbc ODBCINI=$odbc/odbc-user.ini
unset WAYLAND_DISPLAY
work=$build/wine-test
rm -rf "$work"
mkdir -p "$work"
cd "$work"
xvfb_pid=
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  [[ -z $xvfb_pid ]] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
# An X server of its own for the window, up before Wine's first program: the
# prefix's desktop process, started with that program, keeps the display it
# found. Its display number comes back on fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display.txt 2>xvfb.log &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s display.txt ]] && break; sleep 0.1; done
[[ -s display.txt ]] || fail "Xvfb did not start: $(cat xvfb.log)"
DISPLAY=:$(<display.txt)
export DISPLAY
"$wineserver" -p # stays up between the programs: each starts in a second

# Each case: input bytes, then the bytes a run must leave (hex). A NULL stays.
cases=(
  "1 4b6f7e65766a65 4b6fe865766a65"                                 # Ko~evje
  "2 5b6b6f666a61204c6f6b61 8a6b6f666a61204c6f6b61"                 # [kofja Loka
  "3 40454c455a4e494e41205c55524f204b4e45404556495d 8e454c455a4e494e4120d055524f204b4e458e455649c6"
  "4 606976696c61207b756d7c 9e6976696c61209a756df0"                 # `ivila {um|
  "5 706c61696e2074657874 706c61696e2074657874"                     # plain text
  "6 c86173205e c8617320c8"                                         # Čas ^ (half converted)
  "7 NULL NULL"
)
make_table() {
  local sql="DROP TABLE IF EXISTS $1; CREATE TABLE $1 (id int PRIMARY KEY, t varchar(60));"
  local c id in
  for c in "${cases[@]}"; do
    read -r id in _ <<<"$c"
    if [[ $in == NULL ]]; then sql+="INSERT INTO $1 VALUES ($id, NULL);"
    else sql+="INSERT INTO $1 VALUES ($id, convert_from('\\x$in'::bytea, 'WIN1250'));"; fi
  done
  psql_sa -c "SET client_min_messages = warning; $sql"
}
expected() { local c; for c in "${cases[@]}"; do read -r id _ out <<<"$c"; echo "$id $out"; done; }
original() { local c; for c in "${cases[@]}"; do read -r id in _ <<<"$c"; echo "$id $in"; done; }
run_cli() { # run_cli EXPECTED_CODE NAME ARGS...: the output in NAME.out/.err
  local want=$1 name=$2 code=0
  shift 2
  timeout 300 "$wine" "$cli" "$@" </dev/null >"$name.out" 2>"$name.err" || code=$?
  ((code == want)) || { cat "$name.out" "$name.err" >&2; fail "codeconvert-cli.exe ($name) exited with $code, not $want"; }
}

# A run, and the undo of its journal. The journal's and the report's names
# hold "č": Wine hands the program its command line as UTF-16.
make_table wine_cli
journal='journal-Trelun-č.jsonl' report='report-Trelun-č.json'
run_cli 0 run --dsn CodeconvertPg --table wine_cli --journal "$journal" --report "$report"
[[ $(hex_of wine_cli) == "$(expected)" ]] || fail "the run left"$'\n'"$(hex_of wine_cli)"$'\n'"instead of"$'\n'"$(expected)"
[[ -s $journal ]] || fail "no journal named $journal"
grep -q '"result": "done"' "$report" || fail "no report of a finished run named $report"
run_cli 0 undo --undo "$journal" --report "undo-$report"
grep -q '"result": "done"' "undo-$report" || fail "no report of a finished undo named undo-$report"
[[ $(hex_of wine_cli) == "$(original)" ]] || fail "--undo left"$'\n'"$(hex_of wine_cli)"$'\n'"instead of"$'\n'"$(original)"

# A long value (over 32 KiB) is put back by comparing SHA-256 digests: the
# program's, from Windows' own bcrypt, must agree with the database's.
psql_sa -c "SET client_min_messages = warning; DROP TABLE IF EXISTS wine_long;
  CREATE TABLE wine_long (id int PRIMARY KEY, t text); INSERT INTO wine_long VALUES (1, repeat('Ko~evje ', 5000));"
long_before=$(psql_sa -c "SELECT md5(t) FROM wine_long")
run_cli 0 long-run --dsn CodeconvertPg --table wine_long --journal long.jsonl
[[ $(psql_sa -c "SELECT md5(t) FROM wine_long") != "$long_before" ]] || fail "the run left the long value as it was"
run_cli 0 long-undo --undo long.jsonl
[[ $(psql_sa -c "SELECT md5(t) FROM wine_long") == "$long_before" ]] || fail "--undo did not put the long value back: $(cat long-undo.out)"

# A dry run and a scan read and report, and write nothing.
run_cli 0 dry --dsn CodeconvertPg --table wine_cli --dry-run
grep -q 'wine_cli' dry.out || fail "--dry-run named no table: $(cat dry.out)"
run_cli 0 scan --dsn CodeconvertPg --table wine_cli --scan
grep -qi 'yuscii' scan.out || fail "--scan sorted nothing as YUSCII: $(cat scan.out)"
[[ $(hex_of wine_cli) == "$(original)" ]] || fail "--dry-run or --scan changed the table"

# The console. Wine makes a console of a pseudo-terminal (its code page
# 437, which has no č): the dry run's preview with č and → shows right only
# through the console's wide API. Redirected to a file it is UTF-8.
psql_sa -c "SET client_min_messages = warning; DROP TABLE IF EXISTS wine_console;
  CREATE TABLE wine_console (id int PRIMARY KEY, t varchar(20)); INSERT INTO wine_console VALUES (1, 'Ko~evje');"
run_cli 0 console-file --dsn CodeconvertPg --table wine_console --dry-run
# The pseudo-terminal is standard input too: the empty password keeps the
# runner from asking for one.
CODECONVERT_PASSWORD= timeout 300 script -qec "$wine $cli --dsn CodeconvertPg --table wine_console --dry-run" /dev/null \
  </dev/null >console-tty.out \
  || { cat console-tty.out >&2; fail "the dry run in a console failed"; }
for shown in console-file console-tty; do
  grep -q 'Ko~evje  →  Kočevje' "$shown.out" || { cat "$shown.out" >&2; fail "$shown: the preview is garbled"; }
done
echo "windows-test.sh: codeconvert-cli.exe showed č and → in a console and wrote them as UTF-8 to a file"

# A connection lost in the middle of a run: another session holds the
# table locked, so the run waits on its first statement there; its server
# process is then ended.
make_table wine_lost
psql_sa -c "BEGIN; LOCK TABLE wine_lost IN ACCESS EXCLUSIVE MODE; SELECT pg_sleep(120);" >/dev/null 2>&1 &
locker=$!
# The lock is held before the run starts, and the run waits for it longer
# than this test does (a run's lock waits are bounded: 30 s by default).
locked=
for _ in $(seq 300); do
  locked=$(psql_sa -c "SELECT 1 FROM pg_locks l JOIN pg_class c ON c.oid = l.relation WHERE c.relname = 'wine_lost' AND l.mode = 'AccessExclusiveLock' AND l.granted LIMIT 1")
  [[ -n $locked ]] && break
  sleep 0.1
done
[[ -n $locked ]] || fail "the table wine_lost was never locked"
code=0
timeout 300 "$wine" "$cli" --dsn CodeconvertPg --table wine_lost --no-journal --report lost.json --lock-timeout 240 \
  </dev/null >lost.out 2>lost.err &
runner=$!
waiting=
for _ in $(seq 300); do
  waiting=$(psql_sa -c "SELECT pid FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND query LIKE '%wine_lost%' LIMIT 1")
  [[ -n $waiting ]] && break
  sleep 0.1
done
[[ -n $waiting ]] || fail "the run never waited on the locked table"
psql_sa -c "SELECT pg_terminate_backend($waiting)" >/dev/null
wait "$runner" || code=$?
kill "$locker" 2>/dev/null || true
wait "$locker" 2>/dev/null || true
psql_sa -c "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE query LIKE '%pg_sleep(120)%' AND pid <> pg_backend_pid()" >/dev/null
((code == 1)) || { cat lost.out lost.err >&2; fail "a run that lost its connection exited with $code, not 1"; }
grep -q '"result": "failed"' lost.json || fail "the report of the lost run does not say failed"
[[ $(hex_of wine_lost) == "$(original)" ]] || fail "the lost run changed the table"
echo "windows-test.sh: codeconvert-cli.exe converted, undid, previewed, scanned and lost its connection as it should"


# The window.
make_table wine_window
window_test() { # window_test NAME ARGS...
  local name=$1 code=0
  shift
  timeout 300 "$wine" "$build/codeconvert-window-test.exe" "$@" </dev/null >"$name.out" 2>"$name.err" || code=$?
  ((code == 0)) || { cat "$name.out" "$name.err" >&2; fail "the window's test ($name) failed"; }
}
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Local/codeconvert
window_test window run CodeconvertPg wine_window CodeconvertPg CodeconvertPgBuffered CodeconvertPgLatin2
[[ $(hex_of wine_window) == "$(expected)" ]] || fail "\"Obdelaj\" left"$'\n'"$(hex_of wine_window)"
# "Obdelaj" journaled its rows in %LOCALAPPDATA%\codeconvert\journals, and
# the runner undoes that run from it.
window_journals=("$WINEPREFIX"/drive_c/users/*/AppData/Local/codeconvert/journals/codeconvert-*-CodeconvertPg.journal.jsonl)
[[ -f ${window_journals[0]} && ${#window_journals[@]} == 1 ]] \
  || fail "\"Obdelaj\" left no single journal in %LOCALAPPDATA%\\codeconvert\\journals: ${window_journals[*]}"
window_journal=${window_journals[0]}
run_cli 0 window-undo --undo "Z:${window_journal//\//\\}"
[[ $(hex_of wine_window) == "$(original)" ]] || fail "--undo of the window's journal left"$'\n'"$(hex_of wine_window)"
ODBCSYSINI=$bench/tds ODBCINI=$bench/tds/odbc-user.ini window_test unreachable unreachable CodeconvertUnreachable
echo "windows-test.sh: codeconvert.exe's window listed, converted (journaled, and undone by the runner), refused a bad map and showed the driver's error once per change as it should"

# A program's window comes up under its caption, and a click on "Konec"
# ends it with exit code 0.
#   start_window PROGRAM WHAT
start_window() {
  local program=$1 what=$2 pid id= code=0
  timeout 120 "$wine" "$program" </dev/null >gui.out 2>gui.err &
  pid=$!
  for _ in $(seq 300); do
    id=$(xdotool search --name '^Code converter$' 2>/dev/null | head -1 || true)
    [[ -n $id ]] && break
    sleep 0.1
  done
  [[ -n $id ]] || fail "$what showed no window \"Code converter\""
  sleep 1 # its first paint
  eval "$(xdotool getwindowgeometry --shell "$id")"
  # "Konec" is at 232, 400 (75 × 25) in the client area, which is the whole X
  # window here: Xvfb has no window manager to add a frame.
  xdotool mousemove $((X + 232 + 37)) $((Y + 400 + 12)) click 1
  wait "$pid" || code=$?
  ((code == 0)) || { cat gui.out gui.err >&2; fail "$what ended with $code after \"Konec\", not 0"; }
}

# The program itself, from the archive.
start_window "$gui" "codeconvert.exe"
echo "windows-test.sh: codeconvert.exe from $top ended with 0 after \"Konec\""

# The installer: msiexec /i puts both programs into Program Files with their
# Start-menu entries and an entry in Programs and Features of the project's
# version; the installed runner converts a table and the installed window
# starts; msiexec /x takes all of it away again.
msis=("$build"/codeconvert-*-win64.msi)
[[ -f ${msis[0]} ]] || fail "no installer in $build (testbench/windows-build.sh makes it)"
msi=${msis[0]}
msi_win="Z:${msi//\//\\}"
version=${top#codeconvert-}
version=${version%-win64}
installed="$WINEPREFIX/drive_c/Program Files/codeconvert"
menu_entries() { find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/codeconvert/*.lnk' 2>/dev/null | sed 's|.*/||' | sort; }
uninstall_keys() { "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r'; }
code=0
timeout 300 "$wine" msiexec /i "$msi_win" /qn </dev/null >msi-install.out 2>&1 || code=$?
((code == 0)) || { cat msi-install.out >&2; fail "msiexec /i $(basename "$msi") exited with $code"; }
for f in codeconvert.exe codeconvert-cli.exe codeconvert-cli.txt README.md user-guide.md windows.md journal-format.md; do
  cmp -s "$installed/$f" "$dir/$f" || fail "msiexec /i left no $f from the archive in Program Files\\codeconvert"
done
[[ $(menu_entries) == $'Code converter.lnk\ncodeconvert user guide.lnk' ]] \
  || fail "the Start menu's codeconvert folder holds"$'\n'"$(menu_entries)"
uninstall_keys >uninstall.txt
grep -qE 'DisplayName +REG_SZ +codeconvert$' uninstall.txt && grep -qE "DisplayVersion +REG_SZ +$version\$" uninstall.txt \
  || fail "Programs and Features has no codeconvert $version: $(grep -iE 'DisplayName|DisplayVersion' uninstall.txt)"
make_table wine_msi
cli="$installed/codeconvert-cli.exe" run_cli 0 msi-run --dsn CodeconvertPg --table wine_msi --no-journal
[[ $(hex_of wine_msi) == "$(expected)" ]] || fail "the installed runner left"$'\n'"$(hex_of wine_msi)"
start_window "$installed/codeconvert.exe" "the installed codeconvert.exe"
code=0
timeout 300 "$wine" msiexec /x "$msi_win" /qn </dev/null >msi-remove.out 2>&1 || code=$?
((code == 0)) || { cat msi-remove.out >&2; fail "msiexec /x $(basename "$msi") exited with $code"; }
[[ ! -e $installed/codeconvert.exe && ! -e $installed/codeconvert-cli.exe ]] || fail "msiexec /x left the programs in Program Files"
[[ -z $(menu_entries) ]] || fail "msiexec /x left the Start-menu entries"$'\n'"$(menu_entries)"
! uninstall_keys | grep -qE 'DisplayName +REG_SZ +codeconvert$' || fail "msiexec /x left codeconvert in Programs and Features"
echo "windows-test.sh: $(basename "$msi") installed both programs with their Start-menu entries, the installed runner converted, the installed window started, and msiexec /x removed them"

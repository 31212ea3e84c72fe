#!/usr/bin/env bash
# The long-run options measured on the test bench's PostgreSQL: the pace held
# (--max-rows-per-second over at least 30 s, its rate per 5 s window as the
# database saw the rows arrive), the deadline that ends the paced part, the
# resume of the rest, the journal's size per row, what reading a journal's
# end costs a resume, and --verify per 100,000 rows. Prints figures; checks
# nothing. docs/benchmark.md extrapolates them.
# Usage: bench/long_run.sh BUILD [ROWS] [RATE] [BATCH]
#   BUILD: a build with codeconvert-cli whose test bench runs
#   (testbench/pg-start.sh BUILD/testbench/pg-state && testbench/odbc-config.sh BUILD BUILD/testbench/pg-state)
set -euo pipefail
build=$(cd "$1" && pwd) rows=${2:-100000} rate=${3:-2000} batch=${4:-50}
cli=$build/codeconvert-cli
port=$(cat "$build/testbench/pg-state/port")
export ODBCSYSINI=$build/testbench/pg ODBCINI=$build/testbench/pg/odbc-user.ini
sql() { psql -X -q -t -A -h 127.0.0.1 -p "$port" -U sa -d w1250 -c "$1"; }
work=$(mktemp -d)
trap 'rm -rf "$work"; sql "DROP TABLE IF EXISTS bench_long_run" >/dev/null' EXIT
table=bench_long_run
seconds() { date +%s.%N; }

sql "DROP TABLE IF EXISTS $table" >/dev/null
sql "CREATE TABLE $table (id int primary key, name varchar(60), note varchar(200))" >/dev/null
sql "INSERT INTO $table SELECT i, 'Kova~ d.o.o. ' || i, 'Pla~ilo ra~una ' || i || ', dostava v Ko~evje' FROM generate_series(1, $rows) AS s(i)" >/dev/null
converted() { sql "SELECT count(*) FROM $table WHERE name NOT LIKE '%~%'"; }
echo "long_run: $rows rows to change in one table; --max-rows-per-second $rate, --batch $batch, --max-duration 35s"

# The paced part, with the database's count every 5 s beside it.
journal=$work/run.journal.jsonl
start=$(seconds)
"$cli" --dsn CodeconvertPg --table $table --journal "$journal" --batch "$batch" \
  --max-rows-per-second "$rate" --max-duration 35s --report "$work/pace.json" >"$work/pace.out" &
pid=$!
last=0 t0=$start windows=()
while kill -0 $pid 2>/dev/null; do
  sleep 5
  now=$(seconds) n=$(converted)
  windows+=("$(awk -v a="$last" -v b="$n" -v s="$t0" -v e="$now" 'BEGIN { printf "%.0f", (b - a) / (e - s) }')")
  last=$n t0=$now
done
status=0
wait $pid || status=$?
paced=$(jq '.tables[0].rowsChanged' "$work/pace.json")
elapsed=$(jq '.elapsedSeconds' "$work/pace.json")
awk -v r="$paced" -v s="$elapsed" -v want="$rate" -v code="$status" 'BEGIN {
  held = r / s
  printf "pace: %d rows in %.1f s (exit %d, %s): %.0f rows/s held against %d asked (%+.1f %%)\n",
    r, s, code, code == 3 ? "stopped at the deadline" : "not the deadline", held, want, (held - want) * 100 / want }'
echo "pace per 5 s window as the database counted (rows/s; the last window is partial): ${windows[*]}"

# The rest at full speed, written on in the same journal.
start=$(seconds)
"$cli" --resume "$journal" --batch 500 --report "$work/rest.json" >/dev/null
end=$(seconds)
rest=$(jq '.tables[0].rowsChanged' "$work/rest.json")
awk -v r="$rest" -v a="$start" -v b="$end" 'BEGIN { printf "resumed: the other %d rows in %.2f s (%.0f rows/s, %.3f ms a row)\n", r, b - a, r / (b - a), (b - a) * 1000 / r }'
bytes=$(stat -c %s "$journal")
lines=$(($(wc -l <"$journal") - 1))
awk -v b="$bytes" -v n="$lines" 'BEGIN { printf "journal: %d rows recorded in %.1f MB, %.0f bytes a row\n", n, b / 1e6, b / n }'

# What a resume costs before its first row: reading the journal to its end
# (and the table it stopped in again, here with nothing left to convert).
start=$(seconds)
"$cli" --resume "$journal" >/dev/null
end=$(seconds)
awk -v a="$start" -v b="$end" -v m="$bytes" 'BEGIN { printf "resume point: %.2f s for a %.1f MB journal with nothing left (%.0f MB/s)\n", b - a, m / 1e6, m / 1e6 / (b - a) }'

# Verify: every row of the journal read by its key, then the table as a dry run.
start=$(seconds)
status=0
"$cli" --verify "$journal" --report "$work/verify.json" >/dev/null || status=$?
end=$(seconds)
awk -v a="$start" -v b="$end" -v n="$lines" 'BEGIN { printf "verify: %d rows in %.2f s, %.2f s per 100,000 rows\n", n, b - a, (b - a) * 100000 / n }'
echo "verify's exit status $status and counts:"
jq -c '{result, journalRows: [.journalRows[] | {asWritten, changedSince, gone, notWritten, recordedAgain}], stillToConvert: .stillToConvert.totals.rowsChanged}' "$work/verify.json"

#!/usr/bin/env bash
# Checks that the data sources written by odbc-config.sh answer as the tests
# expect, so that a broken test bench fails here with a clear message instead
# of inside the tests.
# Usage: odbc-check.sh BUILD_DIR PG_STATE_DIR
set -euo pipefail

[[ $# == 2 ]] || { echo "usage: $0 BUILD_DIR PG_STATE_DIR" >&2; exit 2; }
tb=$(cd "$1" && pwd -P)/testbench
state=$(cd "$2" && pwd -P)
failed=0

# expect FOLDER DSN SQL EXPECTED [isql arguments...]: runs SQL through isql
# with the folder's configuration and wants EXPECTED as the whole output.
expect() {
  local folder=$1 dsn=$2 sql=$3 want=$4 got
  shift 4
  got=$(echo "$sql" | ODBCSYSINI=$tb/$folder ODBCINI=${ODBCINI_OVERRIDE:-$tb/$folder/odbc-user.ini} \
        isql -v -b -d'|' "$dsn" "$@" 2>&1) || true
  if [[ $got != "$want" ]]; then
    echo "odbc-check.sh: $dsn ($folder) answered:" >&2
    echo "$got" >&2
    echo "odbc-check.sh: expected: $want" >&2
    failed=1
  fi
}

for dsn in CodeconvertPg CodeconvertPgBuffered; do
  expect pg "$dsn" "SELECT current_user, current_setting('client_encoding')" "sa|WIN1250" sa
done

# pwuser: isql takes a password only on its command line, so the login goes
# into a private user data source (mode 600) that psqlODBC reads instead.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(
  umask 077
  sed -n '/^\[CodeconvertPg\]$/,/^$/{/^$/d;s/^\[CodeconvertPg\]$/[CodeconvertPgLogin]/;p}' "$tb/pg/odbc.ini"
  echo "Username=pwuser"
  printf 'Password=%s\n' "$(<"$state/pwuser.password")"
) >"$tmp/odbc-user.ini"
ODBCINI_OVERRIDE=$tmp/odbc-user.ini expect pg CodeconvertPgLogin "SELECT current_user" "pwuser"

for dsn in CodeconvertSqlite CodeconvertSqliteBuffered CodeconvertBenchmarkSqlite CodeconvertBenchmarkSqliteSync; do
  expect sqlite "$dsn" "SELECT count(*) FROM sqlite_master" "0" sa
done

# The unreachable server must fail at once with a network error.
got=$(echo "SELECT 1" | ODBCSYSINI=$tb/tds ODBCINI=$tb/tds/odbc-user.ini \
      timeout 20 isql -v -b CodeconvertUnreachable sa 2>&1) && status=0 || status=$?
if [[ $status != 1 || $got != *"[08S01]"* ]]; then
  echo "odbc-check.sh: CodeconvertUnreachable (tds) should fail with 08S01, got status $status:" >&2
  echo "$got" >&2
  failed=1
fi

exit "$failed"

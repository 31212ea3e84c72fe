#!/usr/bin/env bash
# Writes the project-local ODBC configurations the tests use. Each folder has
# odbcinst.ini (a driver named "SQL Server", as the product expects), odbc.ini
# (system data sources) and an empty odbc-user.ini (user data sources); a test
# process uses one by ODBCSYSINI=<folder> ODBCINI=<folder>/odbc-user.ini.
# Usage: odbc-config.sh BUILD_DIR PG_STATE_DIR
#
#   BUILD_DIR/testbench/pg/      CodeconvertPg (streaming), CodeconvertPgBuffered,
#                                CodeconvertPgLatin2 (streaming, on the LATIN2 database)
#   BUILD_DIR/testbench/sqlite/  CodeconvertSqlite (streaming), CodeconvertSqliteBuffered,
#                                both on BUILD_DIR/testbench/sqlite/test.sqlite (new and empty);
#                                CodeconvertBenchmarkSqlite (streaming, no disk sync) and
#                                CodeconvertBenchmarkSqliteSync (streaming, default sync) on benchmark.sqlite
#   BUILD_DIR/testbench/tds/     CodeconvertUnreachable (SQL Server driver, nobody listens)
set -euo pipefail

[[ $# == 2 ]] || { echo "usage: $0 BUILD_DIR PG_STATE_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd -P)
[[ -s $2/port ]] || { echo "odbc-config.sh: no $2/port: is the server started (pg-start.sh)?" >&2; exit 1; }
pg_port=$(<"$2/port")
drivers=/usr/lib/x86_64-linux-gnu/odbc

# Writes DIR/odbcinst.ini naming LIBRARY the "SQL Server" driver, and an empty
# DIR/odbc-user.ini so that the account's own ~/.odbc.ini is never read.
write_driver() {
  mkdir -p "$1"
  printf '[SQL Server]\nDriver=%s\n' "$2" >"$1/odbcinst.ini"
  : >"$1/odbc-user.ini"
}

# PostgreSQL. Client encoding WIN1250 makes text travel as raw Windows-1250
# bytes whatever the locale. UseDeclareFetch=1 reads through a server cursor
# (like SQL Server's driver does); 0 holds the whole result on the client.
# No login in the data source: the product passes UID and PWD.
pg=$build/testbench/pg
write_driver "$pg" "$drivers/psqlodbca.so"
pg_source() {
  cat <<INI
[$1]
Driver=SQL Server
Servername=127.0.0.1
Port=$pg_port
Database=${3:-w1250}
SSLmode=disable
ConnSettings=SET client_encoding TO 'WIN1250'
UseDeclareFetch=$2
INI
  [[ $2 == 1 ]] && echo "Fetch=100"
  echo
}
# CodeconvertPgLatin2: the same client encoding on a LATIN2 database.
{ pg_source CodeconvertPg 1; pg_source CodeconvertPgBuffered 0; pg_source CodeconvertPgLatin2 1 latin2; } >"$pg/odbc.ini"

# SQLite. StepAPI=1 steps through the result; 0 reads it whole first.
# NoCreat=1: a wrong path fails instead of creating a new empty database.
# Timeout=5000: a lock that a test forgot to release fails in seconds, not minutes.
sq=$build/testbench/sqlite
write_driver "$sq" "$drivers/libsqlite3odbc.so"
db=$sq/test.sqlite
rm -f "$db" "$db-journal" "$db-wal" "$db-shm"
sqlite3 "$db" 'PRAGMA user_version = 0; VACUUM;'
sqlite_source() {
  printf '[%s]\nDriver=SQL Server\nDatabase=%s\nStepAPI=%s\nNoCreat=1\nTimeout=5000\n\n' "$1" "$db" "$2"
}
{ sqlite_source CodeconvertSqlite 1; sqlite_source CodeconvertSqliteBuffered 0; } >"$sq/odbc.ini"

# The benchmark's own database, through two sources. CodeconvertBenchmarkSqliteSync
# keeps the driver's default disk sync, as an installation has it: the
# benchmark times its methods there, commits included. CodeconvertBenchmarkSqlite
# (SyncPragma=OFF) makes, copies and compares its tables and runs the memory
# runs, where a sync per commit would only cost time.
benchmark_db=$sq/benchmark.sqlite
rm -f "$benchmark_db" "$benchmark_db-journal" "$benchmark_db-wal" "$benchmark_db-shm"
sqlite3 "$benchmark_db" 'PRAGMA user_version = 0; VACUUM;'
printf '[CodeconvertBenchmarkSqlite]\nDriver=SQL Server\nDatabase=%s\nStepAPI=1\nSyncPragma=OFF\nNoCreat=1\nTimeout=5000\n\n' \
  "$benchmark_db" >>"$sq/odbc.ini"
printf '[CodeconvertBenchmarkSqliteSync]\nDriver=SQL Server\nDatabase=%s\nStepAPI=1\nNoCreat=1\nTimeout=5000\n\n' \
  "$benchmark_db" >>"$sq/odbc.ini"

# FreeTDS, the SQL Server driver, pointed at a loopback port where nothing
# listens: a connection fails at once with the driver's own message.
tds=$build/testbench/tds
write_driver "$tds" "$drivers/libtdsodbc.so"
tds_port=$("$here/free-port.sh" "$pg_port")
cat >"$tds/odbc.ini" <<INI
[CodeconvertUnreachable]
Driver=SQL Server
Server=127.0.0.1
Port=$tds_port
TDS_Version=7.4
ClientCharset=CP1250
INI

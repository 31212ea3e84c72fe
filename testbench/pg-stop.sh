#!/usr/bin/env bash
# Stops the server that pg-start.sh started in STATE_DIR. Does nothing when
# none runs there; fails when one runs and does not stop.
# Usage: pg-stop.sh STATE_DIR
set -euo pipefail

[[ $# == 1 ]] || { echo "usage: $0 STATE_DIR" >&2; exit 2; }
[[ -d $1 ]] || exit 0
state=$(cd "$1" && pwd -P)
data=$state/data
# The server files of a run as root may live elsewhere (see pg-start.sh).
if [[ -f $state/server-dir ]]; then
  data=$(cat "$state/server-dir")/data
fi
pgbin=/usr/lib/postgresql/15/bin

# A live postgres process: a pid file left by a crashed server may name a pid
# that another program now uses, and an ended server that nobody reaped yet
# (a zombie) has no executable any more.
server_alive() {
  [[ $(readlink "/proc/$1/exe" 2>/dev/null || true) == "$pgbin/postgres" ]]
}

# The first line of postmaster.pid is the server's process id.
pid=$(head -n 1 "$data/postmaster.pid" 2>/dev/null || true)
if [[ $pid =~ ^[0-9]+$ ]] && server_alive "$pid"; then
  if ((EUID == 0)); then
    (cd / && runuser -u postgres -- "$pgbin/pg_ctl" -D "$data" -m fast -w -t 60 -s stop) || true
  else
    (cd / && "$pgbin/pg_ctl" -D "$data" -m fast -w -t 60 -s stop) || true
  fi
  # pg_ctl fails when the server account cannot reach the data directory any
  # more; SIGINT is the same fast shutdown.
  if server_alive "$pid"; then
    kill -INT "$pid" 2>/dev/null || true
    for _ in {1..60}; do
      server_alive "$pid" || break
      sleep 1
    done
  fi
  if server_alive "$pid"; then
    echo "pg-stop.sh: server $pid in $data did not stop" >&2
    exit 1
  fi
fi
rm -f "$state/port"
# The private server folder of a run as root goes with the server.
if [[ -f $state/server-dir ]]; then
  server_dir=$(cat "$state/server-dir")
  [[ $server_dir == /tmp/codeconvert-pg.* ]] && rm -rf "$server_dir"
  rm -f "$state/server-dir"
fi

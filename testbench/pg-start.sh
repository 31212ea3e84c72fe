#!/usr/bin/env bash
# Starts a private PostgreSQL 15 server for the tests.
# Usage: pg-start.sh STATE_DIR
#
# STATE_DIR afterwards holds:
#   data/            the cluster (owned by the server account)
#   sock/            the server's unix socket (admin use only, mode 0700)
#   server.log       the server's log
#   port             the TCP port on 127.0.0.1
#   pwuser.password  password of role pwuser (mode 600, no trailing newline)
#
# Database w1250 (Windows-1250, C collation) has two login roles:
#   sa      no password (trust on loopback), owner of the database and of its public schema
#   pwuser  password (scram-sha-256) containing ";" and "}", may create in public
# Database latin2 (ISO 8859-2, C collation) is sa's alone.
set -euo pipefail

[[ $# == 1 ]] || { echo "usage: $0 STATE_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
pgbin=/usr/lib/postgresql/15/bin

mkdir -p "$1"
state=$(cd "$1" && pwd -P)
data=$state/data
sock=$state/sock
log=$state/server.log

# The server refuses to run as root: as root, run it as the "postgres" system
# account of the Debian package; otherwise as the calling user.
if ((EUID == 0)); then
  getent passwd postgres >/dev/null || { echo "pg-start.sh: no 'postgres' account (is postgresql installed?)" >&2; exit 1; }
  as_server() { (cd / && runuser -u postgres -- "$@"); }
  server_owner=postgres:postgres
else
  as_server() { (cd / && "$@"); }
  server_owner=$(id -un):$(id -gn)
fi

"$here/pg-stop.sh" "$state"
rm -rf "$data" "$sock" "$log" "$state/port" "$state/pwuser.password" "$state/server-dir"

# As root, the server account may not be able to reach STATE_DIR (under
# /root, say). Rather than opening up the folders above it, the server's own
# files go to a private folder of the server account under /tmp, named in
# STATE_DIR/server-dir for pg-stop.sh; STATE_DIR keeps the port and the
# credentials.
if ((EUID == 0)) && ! runuser -u postgres -- test -x "$state"; then
  server_dir=$(mktemp -d /tmp/codeconvert-pg.XXXXXX)
  chown postgres:postgres "$server_dir"
  chmod 700 "$server_dir"
  echo "$server_dir" >"$state/server-dir"
  data=$server_dir/data
  sock=$server_dir/sock
  log=$server_dir/server.log
fi

install -d -m 700 -o "${server_owner%:*}" -g "${server_owner#*:}" "$data" "$sock"
install -m 600 -o "${server_owner%:*}" -g "${server_owner#*:}" /dev/null "$log"

if ! as_server "$pgbin/initdb" -D "$data" -U postgres -E UTF8 --locale=C --auth=trust --no-sync \
    >"$state/initdb.log" 2>&1; then
  cat "$state/initdb.log" >&2
  exit 1
fi

# A throwaway cluster: durability settings off for speed.
cat >>"$data/postgresql.conf" <<CONF

listen_addresses = '127.0.0.1'
unix_socket_directories = '$sock'
unix_socket_permissions = 0700
fsync = off
synchronous_commit = off
full_page_writes = off
password_encryption = 'scram-sha-256'
include_if_exists = 'port.conf'
CONF

# Socket: only the server account and root can reach it, so trust is safe there.
# TCP: sa without password, pwuser with its password, nobody else.
cat >"$data/pg_hba.conf" <<'HBA'
# TYPE  DATABASE  USER      ADDRESS        METHOD
local   all       all                      trust
host    all       sa        127.0.0.1/32   trust
host    all       pwuser    127.0.0.1/32   scram-sha-256
HBA

# Another process may take the probed port before the server binds it: retry.
started=
for _ in 1 2 3; do
  port=$("$here/free-port.sh")
  socket_file=$sock/.s.PGSQL.$port
  if ((${#socket_file} > 107)); then
    echo "pg-start.sh: socket path too long for a unix socket: $socket_file" >&2
    exit 1
  fi
  echo "port = $port" >"$data/port.conf"
  if as_server "$pgbin/pg_ctl" -D "$data" -l "$log" -w -t 60 -s start; then
    started=1
    break
  fi
done
if [[ -z $started ]]; then
  echo "pg-start.sh: server did not start; log follows" >&2
  cat "$log" >&2
  exit 1
fi

psql_admin() {
  as_server "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 -h "$sock" -p "$port" -U postgres "$@"
}

psql_admin -d postgres <<'SQL'
CREATE ROLE sa LOGIN;
CREATE ROLE pwuser LOGIN;
-- Lets tests end other sessions (a lost connection) without being superuser.
GRANT pg_signal_backend TO sa;
CREATE DATABASE w1250 OWNER sa ENCODING 'WIN1250' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
-- An encoding that lacks a letter a map may write (ISO 8859-2 has no euro
-- sign), reached with client encoding WIN1250 as w1250 is.
CREATE DATABASE latin2 OWNER sa ENCODING 'LATIN2' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
SQL

# PostgreSQL 15 gives CREATE on public to the database owner only (sa via
# pg_database_owner). pwuser gets it explicitly, and each role may work on the
# other's tables, so a test may create as one and convert as the other.
psql_admin -d w1250 <<'SQL'
GRANT USAGE, CREATE ON SCHEMA public TO pwuser;
ALTER DEFAULT PRIVILEGES FOR ROLE sa IN SCHEMA public GRANT ALL ON TABLES TO pwuser;
ALTER DEFAULT PRIVILEGES FOR ROLE sa IN SCHEMA public GRANT ALL ON SEQUENCES TO pwuser;
ALTER DEFAULT PRIVILEGES FOR ROLE pwuser IN SCHEMA public GRANT ALL ON TABLES TO sa;
ALTER DEFAULT PRIVILEGES FOR ROLE pwuser IN SCHEMA public GRANT ALL ON SEQUENCES TO sa;
SQL

# A fresh random password with ";" and "}" in the middle, so tests see whether
# it reaches the driver whole. Built from base64 letters and digits only, so it
# needs no quoting in SQL besides the surrounding quotes.
raw=$(head -c 24 /dev/urandom | base64 | tr -d '/+=\n')
password="${raw:0:8};${raw:8:8}}${raw:16:8}"
(umask 077 && printf '%s' "$password" >"$state/pwuser.password")

# The password travels on psql's standard input only (printf is a shell builtin,
# so it never shows in a process list). The session stops the server from
# logging the statement text should it fail.
{
  echo "SET log_statement = 'none';"
  echo "SET log_min_error_statement = 'panic';"
  printf "ALTER ROLE pwuser PASSWORD '%s';\n" "$password"
} | psql_admin -d postgres
unset password raw

echo "$port" >"$state/port"
echo "pg-start.sh: PostgreSQL listening on 127.0.0.1:$port (state in $state)" >&2

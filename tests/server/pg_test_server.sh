#!/bin/sh
# The tests' throw-away PostgreSQL server: "start DIR" makes a new cluster in DIR and
# starts it on a free local port, writing the admin's connection string to DIR/conninfo;
# "stop DIR" stops it and removes it. PostgreSQL refuses to run as root, so as root the
# server runs under the postgres account.
set -eu
action=$1
dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL is not installed (scripts/install-deps.sh test)" >&2; exit 1; }

as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_server "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  [ -f "$dir/socket" ] && rm -rf "$(cat "$dir/socket")"
  rm -rf "$dir"
}

case $action in
start)
  stop
  mkdir -p "$dir"
  # The socket's folder is short: its path must fit in 107 bytes wherever the build is.
  socket=$(mktemp -d /tmp/zatrax-pg.XXXXXX)
  echo "$socket" >"$dir/socket"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir" "$socket"; fi
  as_server "$bin/initdb" -D "$dir/data" -U zatrax_admin -A trust --auth-host=scram-sha-256 -E UTF8 \
    --locale=C >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $port -k $socket -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null ||
    { cat "$dir/server.log" >&2; exit 1; }
  echo "host=$socket port=$port user=zatrax_admin dbname=postgres" >"$dir/conninfo"
  # The office's roles are the whole cluster's: made once here, before tests in many
  # databases at once would make them.
  psql -q "$(cat "$dir/conninfo")" -c "CREATE ROLE zatrax_prosmotr NOLOGIN; CREATE ROLE zatrax_buhgalter NOLOGIN;
    CREATE ROLE zatrax_glavbuh NOLOGIN; GRANT zatrax_prosmotr TO zatrax_buhgalter;
    GRANT zatrax_buhgalter TO zatrax_glavbuh" >/dev/null
  echo "PostgreSQL on port $port, socket $socket"
  ;;
restart)
  # As a server restarted by its administrator: every session is ended.
  as_server "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 restart >/dev/null
  ;;
stop) stop ;;
*) echo "usage: $0 start|restart|stop DIR" >&2; exit 2 ;;
esac

#!/bin/sh
# A throw-away PostgreSQL cluster for the database client's tests and benchmark.
#   pg_cluster.sh start STATE   stops any cluster STATE still records, then initialises a new one
#                               in a fresh directory under /tmp and starts it (Unix socket in that
#                               directory, no TCP); STATE/dir and STATE/user record where it is
#                               and its superuser.
#   pg_cluster.sh stop STATE    stops the cluster STATE records and removes its directory.
# Run as root, the server runs as the unprivileged user nobody. The cluster has the database
# fdxtest, owned by the role fdxuser with the password fdxsecret (checked: scram-sha-256); the
# superuser logs in without a password.
set -u
cmd=${1:-}
state=${2:-}
bin=/usr/lib/postgresql/15/bin
[ -n "$state" ] || { echo "usage: $0 start|stop STATE" >&2; exit 2; }
mkdir -p "$state" && state=$(cd "$state" && pwd) || exit 1
# The server's user may not be able to enter the caller's directory (a build tree under /root).
cd /tmp || exit 1

if [ "$(id -u)" -eq 0 ]; then
  super=nobody
  as_owner() { runuser -u nobody -- "$@"; }
else
  super=$(id -un)
  as_owner() { "$@"; }
fi

stop_cluster() {
  [ -f "$state/dir" ] || return 0
  dir=$(cat "$state/dir")
  case "$dir" in /tmp/fdx-pg.*) ;; *) rm -f "$state/dir" "$state/user"; return 0 ;; esac
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 20 stop >/dev/null 2>&1 ||
      kill -9 "$(head -n 1 "$dir/data/postmaster.pid")" 2>/dev/null
  fi
  rm -rf "$dir"
  rm -f "$state/dir" "$state/user"
}

case "$cmd" in
  stop)
    stop_cluster
    exit 0 ;;
  start)
    stop_cluster
    dir=$(mktemp -d /tmp/fdx-pg.XXXXXX) || exit 1
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
    echo "$dir" >"$state/dir"
    echo "$super" >"$state/user"
    if ! as_owner "$bin/initdb" -D "$dir/data" -A trust -U "$super" -E UTF8 --locale=C \
        >"$dir/initdb.log" 2>&1; then
      cat "$dir/initdb.log" >&2
      exit 1
    fi
    cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$dir'
port = 5432
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 100
shared_buffers = 64MB
CONF
    printf 'local all %s trust\nlocal all all scram-sha-256\n' "$super" >"$dir/data/pg_hba.conf"
    if ! as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null; then
      cat "$dir/server.log" >&2
      exit 1
    fi
    "$bin/psql" -q -h "$dir" -U "$super" -d postgres -v ON_ERROR_STOP=1 \
      -c "CREATE ROLE fdxuser LOGIN PASSWORD 'fdxsecret'" \
      -c "CREATE DATABASE fdxtest OWNER fdxuser" >/dev/null || exit 1
    exit 0 ;;
  *)
    echo "usage: $0 start|stop STATE" >&2
    exit 2 ;;
esac

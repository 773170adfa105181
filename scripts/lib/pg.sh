# A throw-away PostgreSQL 15 cluster for the database tests: initdb in a
# temporary directory as an unprivileged user, listening only on a Unix socket
# inside that directory, stopped by its pid. Source this file, then:
#   pg_start   -> exports KORVEX_TEST_PG_URL
#   pg_stop
PG_BIN="${PG_BIN:-/usr/lib/postgresql/15/bin}"

_pg_as() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

pg_start() {
  [ -x "$PG_BIN/initdb" ] || { echo "[pg] $PG_BIN/initdb not found (postgresql-15 missing)" >&2; return 1; }
  PG_TMP="$(mktemp -d /tmp/korvex-pg.XXXXXX)"
  if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || { echo "[pg] no 'postgres' user to run the cluster as" >&2; return 1; }
    chown postgres: "$PG_TMP"
  fi
  chmod 700 "$PG_TMP"
  _pg_as "$PG_BIN/initdb" -D "$PG_TMP/data" -U korvex --auth=trust -E UTF8 --locale=C.UTF-8 >"$PG_TMP/initdb.log" 2>&1 \
    || { cat "$PG_TMP/initdb.log" >&2; return 1; }
  _pg_as "$PG_BIN/pg_ctl" -D "$PG_TMP/data" -l "$PG_TMP/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$PG_TMP' -c fsync=off -c full_page_writes=off" start >/dev/null \
    || { cat "$PG_TMP/server.log" >&2; return 1; }
  PG_PID="$(head -n1 "$PG_TMP/data/postmaster.pid")"
  _pg_as "$PG_BIN/createdb" -h "$PG_TMP" -U korvex korvex_test
  export KORVEX_TEST_PG_URL="postgresql://korvex@/korvex_test?host=$PG_TMP"
}

pg_stop() {
  [ -n "${PG_TMP:-}" ] || return 0
  if [ -n "${PG_PID:-}" ] && kill -0 "$PG_PID" 2>/dev/null; then
    kill -INT "$PG_PID" 2>/dev/null || true   # fast shutdown
    for _ in $(seq 1 100); do kill -0 "$PG_PID" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$PG_PID" 2>/dev/null || true
  fi
  rm -rf "$PG_TMP"
  unset PG_TMP PG_PID KORVEX_TEST_PG_URL
}

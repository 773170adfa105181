#!/usr/bin/env bash
# Code generation through HTTP: one rule, 64 connections issuing codes at
# once, on SQLite and on a throw-away PostgreSQL. Prints codes per second,
# the latency of one generation (p50/p99), and checks that every code is
# distinct and that the serials have no gap.
#
#   bench/coding/bench.sh [codes, default 20000] [sqlite|postgres|both, default both] [connections, default 64]
# Uses the korvex-server of KORVEX_BUILD_DIR (default build/); build it first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
bench_init coding
codes="${1:-20000}"
which="${2:-both}"
connections="${3:-64}"

run_one() {  # name storage-args...
  local name="$1"; shift
  echo "== $name, $codes codes over $connections connections"
  "$server" demo "$@" --password "$password" >/dev/null
  "$server" serve "$@" --listen 127.0.0.1:0 --quiet ${KORVEX_BENCH_WORKERS:+--workers "$KORVEX_BENCH_WORKERS"} >"$tmp/server.out" 2>"$tmp/server.err" &
  spid=$!
  for _ in $(seq 100); do grep -q listening "$tmp/server.out" && break; sleep 0.1; done
  local origin
  origin=$(grep -o 'http://[^ ]*' "$tmp/server.out")
  node "$root/bench/coding/generate.mjs" "$origin" "$password" "$codes" "$connections"
  kill "$spid"; wait "$spid" 2>/dev/null || true; spid=""
}

if [ "$which" = sqlite ] || [ "$which" = both ]; then
  run_one "SQLite" --data "$tmp/sqlite"
fi
if [ "$which" = postgres ] || [ "$which" = both ]; then
  # shellcheck source=../../scripts/lib/pg.sh
  source "$root/scripts/lib/pg.sh"
  pg_start
  # Without a data directory the server takes its signing key from the environment.
  KORVEX_JWT_SECRET="$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')" run_one "PostgreSQL" --db "$KORVEX_TEST_PG_URL"
fi

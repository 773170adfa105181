#!/usr/bin/env bash
# Vouchers at a million lines: the demo enterprise (`korvex-server demo`), then
# posted vouchers of four lines each written straight into the accounting
# tables until there are LINES lines; then through HTTP (p50/p99): the voucher
# list (page 1, with and without filters), the entries list, saving a voucher,
# and posting 1,000 reviewed vouchers in one batch.
#
#   bench/accounting/bench.sh [lines, default 1000000] [sqlite|postgres|both, default sqlite]
# Uses the korvex-server of KORVEX_BUILD_DIR (default build/); build it first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
bench_init acc
lines="${1:-1000000}"
which="${2:-sqlite}"

vouchers=$((lines / 4))

sql_sqlite() {
  python3 -c 'import sys, sqlite3
c = sqlite3.connect(sys.argv[1])
c.executescript(sys.stdin.read())
c.execute("ANALYZE")
c.commit()' "$tmp/sqlite/korvex.db"
}
# VACUUM as autovacuum would on a live database: it sets the visibility map
# that lets PostgreSQL answer from an index alone.
sql_postgres() {
  psql -q -v ON_ERROR_STOP=1 "$KORVEX_TEST_PG_URL" && psql -q "$KORVEX_TEST_PG_URL" -c "VACUUM ANALYZE"
}

run_one() {  # name sql-runner storage-args...
  local name="$1" runner="$2"; shift 2
  echo "== $name, $lines generated lines"
  "$server" demo "$@" --password "$password" --scale 1 >/dev/null
  local t0 t1
  t0=$(date +%s.%N)
  sed "s/:vouchers/$vouchers/g" "$root/bench/accounting/generate.sql" | $runner
  t1=$(date +%s.%N)
  python3 -c "print(f'generated in {$t1-$t0:.1f} s')"
  "$server" serve "$@" --listen 127.0.0.1:0 --quiet >"$tmp/server.out" 2>"$tmp/server.err" &
  spid=$!
  for _ in $(seq 100); do grep -q listening "$tmp/server.out" && break; sleep 0.1; done
  local origin
  origin=$(grep -o 'http://[^ ]*' "$tmp/server.out")
  node "$root/bench/accounting/vouchers.mjs" "$origin" "$password"
  kill "$spid"; wait "$spid" 2>/dev/null || true; spid=""
}

if [ "$which" = sqlite ] || [ "$which" = both ]; then
  run_one "SQLite" sql_sqlite --data "$tmp/sqlite"
fi
if [ "$which" = postgres ] || [ "$which" = both ]; then
  # shellcheck source=../../scripts/lib/pg.sh
  source "$root/scripts/lib/pg.sh"
  pg_start
  KORVEX_JWT_SECRET="$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')" \
    run_one "PostgreSQL" sql_postgres --db "$KORVEX_TEST_PG_URL"
fi

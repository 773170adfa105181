#!/usr/bin/env bash
# The settlement reports at scale: `korvex-server demo --scale N` into a
# temporary SQLite file and a throw-away PostgreSQL cluster, the number of
# settlement lines it wrote, then the latency (p50/p99 through HTTP) of the
# overview of a year, the summary page 1 by SKU and by month, and the
# transaction list page 1 with and without a search.
#
#   bench/commerce/reports.sh [scale, default 55: about a million settlement lines] [sqlite|postgres|both, default both]
# Uses the korvex-server of KORVEX_BUILD_DIR (default build/); build it first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
bench_init commerce-reports
scale="${1:-55}"
which="${2:-both}"

run_one() {  # name storage-args...
  local name="$1"; shift
  echo "== $name, scale $scale"
  local t0 t1
  t0=$(date +%s.%N)
  "$server" demo "$@" --password "$password" --scale "$scale" >/dev/null
  t1=$(date +%s.%N)
  python3 -c "print(f'demo load: {$t1-$t0:.1f} s')"
  "$server" serve "$@" --listen 127.0.0.1:0 --quiet >"$tmp/server.out" 2>"$tmp/server.err" &
  spid=$!
  for _ in $(seq 100); do grep -q listening "$tmp/server.out" && break; sleep 0.1; done
  local origin token
  origin=$(grep -o 'http://[^ ]*' "$tmp/server.out")
  token=$(curl -s -X POST "$origin/api/v1/auth/headless-login" -H 'Content-Type: application/json' \
    -d "{\"companyName\":\"Demo Trading\",\"username\":\"demo\",\"password\":\"$password\",\"productId\":\"finance\"}" |
    python3 -c 'import sys,json; print(json.load(sys.stdin)["access_token"])')
  node "$root/bench/commerce/reports.mjs" "$origin" "$token" 60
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

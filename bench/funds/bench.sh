#!/usr/bin/env bash
# The funds journal at scale: `korvex-server demo --scale N` (about 5,000
# journal entries per unit, 20 accounts from scale 200) into a temporary
# SQLite file and a throw-away PostgreSQL cluster; then the latency of the day
# list, day detail and statistics through HTTP (p50/p99), and an export of
# about 100,000 entries with its time and the server's peak memory.
#
#   bench/funds/bench.sh [scale, default 200] [sqlite|postgres|both, default both]
# Uses the korvex-server of KORVEX_BUILD_DIR (default build/); build it first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
bench_init funds
scale="${1:-200}"
which="${2:-both}"

kb() { awk -v k="$1" '$1==k":" {print $2}' /proc/"$spid"/status; }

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
  node "$root/bench/funds/journal.mjs" "$origin" "$token" 60

  # An export of about 100,000 entries: the latest days of all accounts.
  local range
  range=$(curl -s -X POST "$origin/api/v1/finance/erp/journal/list" -H "Authorization: Bearer $token" \
    -H 'Content-Type: application/json' -d '{"page":1,"limit":1000}' |
    python3 -c '
import sys, json
d = json.load(sys.stdin)["records"]
print(d[36]["createtime"], d[0]["createtime"])')
  set -- $range
  local before_rss before_hwm t2 t3 size
  before_rss=$(kb VmRSS); before_hwm=$(kb VmHWM)
  t2=$(date +%s.%N)
  curl -s -X POST "$origin/api/v1/finance/erp/journal/downExcelDate" -H "Authorization: Bearer $token" \
    -H 'Content-Type: application/json' -d "{\"fromDate\":\"$1\",\"toDate\":\"$2\"}" -o "$tmp/export.xlsx"
  t3=$(date +%s.%N)
  size=$(stat -c %s "$tmp/export.xlsx")
  local rows
  rows=$(unzip -p "$tmp/export.xlsx" xl/worksheets/sheet1.xml | grep -o '<row ' | wc -l)
  echo "export $1 .. $2 (all accounts):"
  python3 -c "print(f'  {$rows - 2} entries, {$size/1e6:.1f} MB in {$t3-$t2:.2f} s')"
  echo "server memory: RSS before export $((before_rss / 1024)) MB, peak before $((before_hwm / 1024)) MB, peak after $(($(kb VmHWM) / 1024)) MB"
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

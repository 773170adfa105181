#!/usr/bin/env bash
# The books of a large enterprise: 1,000,000 posted voucher lines (or LINES)
# over 150 subjects and 12 periods (generate.sql writes them straight into the
# accounting tables of a fresh database, then recomputes the period balances);
# then the latency through HTTP (p50/p99) of the trial balance, the general
# ledger page, a detail ledger page of the busiest subject and the two
# statements, on SQLite and PostgreSQL; and, for comparison, Debian's
# ledger-cli balance report over the same entries in its journal format.
#
#   bench/books/bench.sh [sqlite|postgres|both, default both] [LINES, default 1000000]
# LINES is rounded down to whole vouchers of 4 lines (a small size is for
# comparing two builds quickly; the aims are judged at a million).
# Uses the korvex-server of KORVEX_BUILD_DIR (default build/); build it first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
bench_init books
which="${1:-both}"
lines="${2:-1000000}"
[[ "$lines" =~ ^[0-9]+$ ]] && [ "$lines" -ge 400 ] || { echo "LINES must be a number >= 400" >&2; exit 1; }
vouchers=$((lines / 4))

# run_one NAME SQL-RUNNER storage-args...
run_one() {
  local name="$1" runner="$2"; shift 2
  echo "== $name"
  "$server" create-enterprise "$@" --name "Books Bench" >/dev/null
  "$server" add-user "$@" --company "Books Bench" --user bench --password "$password" \
    --scopes "launcher:finance:read finance:read finance:write" >/dev/null
  local t0 t1
  t0=$(date +%s.%N)
  "$runner" "$@"
  t1=$(date +%s.%N)
  python3 -c "print(f'generated {$vouchers * 4:,} lines and their balances in {$t1-$t0:.0f} s')"
  "$server" serve "$@" --listen 127.0.0.1:0 --quiet >"$tmp/server.out" 2>"$tmp/server.err" &
  spid=$!
  for _ in $(seq 100); do grep -q listening "$tmp/server.out" && break; sleep 0.1; done
  local origin login token org
  origin=$(grep -o 'http://[^ ]*' "$tmp/server.out")
  login=$(curl -s -X POST "$origin/api/v1/auth/headless-login" -H 'Content-Type: application/json' \
    -d "{\"companyName\":\"Books Bench\",\"username\":\"bench\",\"password\":\"$password\",\"productId\":\"finance\"}")
  token=$(python3 -c 'import sys,json; print(json.loads(sys.argv[1])["access_token"])' "$login")
  org=$(python3 -c 'import sys,json; print(json.loads(sys.argv[1])["org_id"])' "$login")
  node "$root/bench/books/books.mjs" "$origin" "$token" "$org" 60
  kill "$spid"; wait "$spid" 2>/dev/null || true; spid=""
}

eid_sql="SELECT id FROM enterprises WHERE name = 'Books Bench'"

sqlite_gen() {  # --data DIR
  local db="$2/korvex.db" eid
  eid=$(sqlite3 "$db" "$eid_sql")
  sed -e "s/:eid/$eid/g" -e "s/:vouchers/$vouchers/g" "$root/bench/books/generate.sql" | sqlite3 "$db"
  sqlite3 "$db" "ANALYZE"
}

pg_gen() {  # --db URL
  local eid
  eid=$(psql -qtA "$2" -c "$eid_sql")
  sed -e "s/:eid/$eid/g" -e "s/:vouchers/$vouchers/g" "$root/bench/books/generate.sql" | psql -q -v ON_ERROR_STOP=1 "$2" >/dev/null
  psql -q "$2" -c "VACUUM ANALYZE" >/dev/null  # as autovacuum would on a live database
}

if [ "$which" = sqlite ] || [ "$which" = both ]; then
  "$server" migrate --data "$tmp/sqlite" >/dev/null
  run_one "SQLite" sqlite_gen --data "$tmp/sqlite"

  # The same entries as a ledger-cli journal: one transaction per voucher.
  echo "== ledger-cli (Debian's ledger) over the same entries"
  python3 - "$tmp/sqlite/korvex.db" "$tmp/journal.dat" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
eid = db.execute("SELECT id FROM enterprises WHERE name = 'Books Bench'").fetchone()[0]
rows = db.execute("""
  SELECT v.id, v.voucher_date, v.summary, s.code, l.debit, l.credit
  FROM acc_voucher_lines l JOIN acc_vouchers v ON v.id = l.voucher_id
  JOIN acc_subjects s ON s.id = l.subject_id
  WHERE l.enterprise_id = ? AND v.status = 3 ORDER BY v.voucher_date, v.id, l.line_no""", (eid,))
with open(sys.argv[2], "w") as out:
    last = None
    for vid, date, summary, code, debit, credit in rows:
        if vid != last:
            out.write(f"\n{date.replace('-', '/')} {summary}\n")
            last = vid
        cents = debit - credit
        out.write(f"    A:{code[:4]}:{code}  {cents // 100 if cents >= 0 else -((-cents) // 100)}.{abs(cents) % 100:02d} CNY\n")
PY
  for _ in 1 2 3; do
    /usr/bin/time -f "ledger -f journal.dat balance: %e s, peak %M KB" ledger -f "$tmp/journal.dat" balance >/dev/null
  done
fi
if [ "$which" = postgres ] || [ "$which" = both ]; then
  # shellcheck source=../../scripts/lib/pg.sh
  source "$root/scripts/lib/pg.sh"
  pg_start
  "$server" migrate --db "$KORVEX_TEST_PG_URL" >/dev/null
  # Without a data directory the server takes its signing key from the environment.
  KORVEX_JWT_SECRET="$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')" \
    run_one "PostgreSQL" pg_gen --db "$KORVEX_TEST_PG_URL"
fi

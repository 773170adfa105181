#!/usr/bin/env bash
# Compares two builds of korvex-server on the books of one PostgreSQL
# database (generate.sql at LINES lines): both servers run at once and the
# calls alternate between them, so a busy machine slows both alike. Also
# checks that both give the same answers (as JSON values).
#
#   bench/books/compare.sh SERVER_A SERVER_B [LINES, default 200000]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
bench_init books-compare
A="$1"; B="$2"; lines="${3:-200000}"
[ -x "$A" ] && [ -x "$B" ] || { echo "usage: compare.sh SERVER_A SERVER_B [LINES]" >&2; exit 1; }
# shellcheck source=../../scripts/lib/pg.sh
source "$root/scripts/lib/pg.sh"
pg_start
url="$KORVEX_TEST_PG_URL"
"$B" migrate --db "$url" >/dev/null
"$B" create-enterprise --db "$url" --name "Books Bench" >/dev/null
"$B" add-user --db "$url" --company "Books Bench" --user bench --password "$password" \
  --scopes "launcher:finance:read finance:read finance:write" >/dev/null
eid=$(psql -qtA "$url" -c "SELECT id FROM enterprises WHERE name = 'Books Bench'")
sed -e "s/:eid/$eid/g" -e "s/:vouchers/$((lines / 4))/g" "$root/bench/books/generate.sql" |
  psql -q -v ON_ERROR_STOP=1 "$url" >/dev/null
psql -q "$url" -c "VACUUM ANALYZE" >/dev/null
export KORVEX_JWT_SECRET="$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')"
"$A" serve --db "$url" --listen 127.0.0.1:0 --quiet >"$tmp/a.out" 2>"$tmp/a.err" &
pa=$!
"$B" serve --db "$url" --listen 127.0.0.1:0 --quiet >"$tmp/b.out" 2>"$tmp/b.err" &
spid=$!
for _ in $(seq 100); do grep -q listening "$tmp/a.out" && grep -q listening "$tmp/b.out" && break; sleep 0.1; done
login() {
  curl -s -X POST "$1/api/v1/auth/headless-login" -H 'Content-Type: application/json' \
    -d "{\"companyName\":\"Books Bench\",\"username\":\"bench\",\"password\":\"$password\",\"productId\":\"finance\"}"
}
field() { python3 -c 'import sys,json; print(json.loads(sys.argv[1])[sys.argv[2]])' "$1" "$2"; }
oa=$(grep -o 'http://[^ ]*' "$tmp/a.out"); ob=$(grep -o 'http://[^ ]*' "$tmp/b.out")
la=$(login "$oa"); lb=$(login "$ob")
echo "== A: $A"
echo "== B: $B"
node "$root/bench/books/compare.mjs" "$oa" "$(field "$la" access_token)" "$ob" \
  "$(field "$lb" access_token)" "$(field "$la" org_id)"
kill "$pa"; wait "$pa" 2>/dev/null || true

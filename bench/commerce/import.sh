#!/usr/bin/env bash
# Settlement import throughput: one Amazon flat file of about a million rows
# (bench/commerce/make_settlement.py) imported by `korvex-server
# import-settlement` into the demo enterprise, on SQLite and on a throw-away
# PostgreSQL cluster, in one transaction. Prints lines per second and the
# importer's peak memory (which must not grow with the file), then imports
# the same file again (recognised, nothing written) and with --replace.
#
#   bench/commerce/import.sh [lines, default 1000000] [sqlite|postgres|both, default both]
# Uses the korvex-server of KORVEX_BUILD_DIR (default build/); build it first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
bench_init commerce
lines="${1:-1000000}"
which="${2:-both}"

file="$tmp/settlement-$lines.txt"
python3 "$root/bench/commerce/make_settlement.py" "$lines" "$file" >/dev/null
small="$tmp/settlement-100000.txt"
python3 "$root/bench/commerce/make_settlement.py" 100000 "$small" 9900000002 >/dev/null
echo "file: $(wc -l <"$file") lines, $(($(stat -c %s "$file") / 1048576)) MB"

timed_import() {  # label file storage-args...
  local label="$1" f="$2"; shift 2
  local t0 t1 rows rss
  t0=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$tmp/rss" "$server" import-settlement "$@" --company "Demo Trading" "$f" \
    >"$tmp/import.out" 2>/dev/null || { cat "$tmp/import.out"; return 1; }
  t1=$(date +%s.%N)
  rss=$(tail -1 "$tmp/rss")
  rows=$(grep -o '[0-9]* rows' "$tmp/import.out" | head -1 | cut -d' ' -f1)
  python3 -c "print(f'  {\"$label\":<26} {$rows:>9} rows  {$t1-$t0:7.1f} s  {$rows/($t1-$t0):>9,.0f} lines/s  peak {$rss/1024:.0f} MB  ($(head -1 "$tmp/import.out" | sed 's/.*: //'))')"
}

run_one() {  # name storage-args...
  local name="$1"; shift
  echo "== $name"
  "$server" demo "$@" --password "$password" >/dev/null
  timed_import "100,000 rows" "$small" "$@"
  timed_import "$lines rows" "$file" "$@"
  timed_import "same file again" "$file" "$@"
}

if [ "$which" = sqlite ] || [ "$which" = both ]; then
  run_one "SQLite" --data "$tmp/sqlite"
fi
if [ "$which" = postgres ] || [ "$which" = both ]; then
  # shellcheck source=../../scripts/lib/pg.sh
  source "$root/scripts/lib/pg.sh"
  pg_start
  run_one "PostgreSQL" --db "$KORVEX_TEST_PG_URL"
fi

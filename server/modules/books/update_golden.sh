#!/usr/bin/env bash
# Rewrites the golden files of the books test (testdata/) from what the
# server answers now, after a deliberate change of a ledger, the trial
# balance or a statement. Never part of the test command: the test only
# compares. Review the difference (git diff) before committing it.
#
#   server/modules/books/update_golden.sh
# Uses server_books_test of KORVEX_BUILD_DIR (default build/); build it first.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
test_bin="${KORVEX_BUILD_DIR:-$root/build}/server/server_books_test"
[ -x "$test_bin" ] || { echo "no server_books_test at $test_bin: build it first" >&2; exit 1; }
out="$(mktemp -d /tmp/korvex-books-golden.XXXXXX)"
trap 'rm -rf "$out"' EXIT
# The SQLite run writes every golden text; failures are the differences.
KORVEX_GOLDEN_OUT="$out" "$test_bin" --gtest_filter='*Sqlite*' >"$out/run.log" 2>&1 || true
shopt -s nullglob
files=("$out"/*.txt)
[ ${#files[@]} -gt 0 ] || { tail -n 40 "$out/run.log" >&2; echo "the test wrote nothing" >&2; exit 1; }
cp "${files[@]}" "$here/testdata/"
echo "wrote ${#files[@]} golden files; review them:"
git -C "$root" diff --stat -- "$here/testdata"

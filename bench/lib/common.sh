# What the module benchmarks share; source it from a bench script after
# `set -euo pipefail`:
#   source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
#   bench_init NAME
# sets root (the repository), server (the korvex-server of KORVEX_BUILD_DIR,
# default build/), tmp (a temporary folder removed at exit), password, and
# spid (the pid of a server the script starts: stopped at exit, as is a
# PostgreSQL cluster started with scripts/lib/pg.sh).
bench_init() {
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  server="${KORVEX_BUILD_DIR:-$root/build}/server/korvex-server"
  [ -x "$server" ] || { echo "no korvex-server at $server" >&2; exit 1; }
  tmp="$(mktemp -d "/tmp/korvex-$1-bench.XXXXXX")"
  chmod 755 "$tmp"
  password="bench-password-1"
  spid=""
  trap bench_cleanup EXIT
}

bench_cleanup() {
  [ -n "$spid" ] && kill "$spid" 2>/dev/null || true
  wait 2>/dev/null || true
  if declare -F pg_stop >/dev/null; then pg_stop || true; fi
  rm -rf "$tmp"
}

#!/usr/bin/env bash
# Desktop host start-up benchmark under Xvfb; see startup.mjs.
#   bench/host/startup.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export KORVEX_BUILD_DIR="${KORVEX_BUILD_DIR:-$root/build}"
exec xvfb-run -a -s "-screen 0 1920x1080x24" \
  node --experimental-websocket "$root/bench/host/startup.mjs" "$@"

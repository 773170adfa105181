#!/usr/bin/env bash
# HTTP throughput on loopback: korvex-server's users/me (a signed-in request
# that reads the database) against a static 200-byte file served by nginx in
# the same run; then 1,000 open notification streams and the server's memory
# and thread count while they are held.
#
#   bench/server/http_load.sh [seconds per run, default 10]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
secs="${1:-10}"
"$root/scripts/bootstrap" --bench
KORVEX_SKIP_BOOTSTRAP=1 "$root/scripts/build" >/dev/null
server="$root/build/server/korvex-server"
tmp="$(mktemp -d /tmp/korvex-bench.XXXXXX)"
chmod 755 "$tmp"
cleanup() { kill "${spid:-}" "${npid:-}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT

password="bench-password-1"
"$server" demo --data "$tmp/data" --password "$password" >/dev/null
"$server" serve --data "$tmp/data" --listen 127.0.0.1:0 --quiet >"$tmp/server.out" 2>"$tmp/server.err" &
spid=$!
for _ in $(seq 50); do grep -q listening "$tmp/server.out" && break; sleep 0.1; done
origin=$(grep -o 'http://[^ ]*' "$tmp/server.out")
token=$(curl -s -X POST "$origin/api/v1/auth/headless-login" -H 'Content-Type: application/json' \
  -d "{\"companyName\":\"Demo Trading\",\"username\":\"demo\",\"password\":\"$password\"}" |
  python3 -c 'import sys,json; print(json.load(sys.stdin)["access_token"])')

# nginx serving a 200-byte file on a free port
mkdir -p "$tmp/www"
head -c 200 /dev/zero | tr '\0' 'x' >"$tmp/www/static.txt"
nport=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$tmp/nginx.conf" <<CONF
worker_processes 2;
daemon off;
pid $tmp/nginx.pid;
error_log $tmp/nginx.err warn;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $tmp/nb; proxy_temp_path $tmp/np; fastcgi_temp_path $tmp/nf; uwsgi_temp_path $tmp/nu; scgi_temp_path $tmp/ns;
  server { listen 127.0.0.1:$nport; root $tmp/www; }
}
CONF
nginx -c "$tmp/nginx.conf" -e "$tmp/nginx.err" &
npid=$!
sleep 0.5

run_wrk() {  # name url [header]
  local out
  if [ -n "${3:-}" ]; then out=$(wrk -t2 -c64 -d"${secs}s" --latency -H "$3" "$2"); else out=$(wrk -t2 -c64 -d"${secs}s" --latency "$2"); fi
  local rps p99
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p99=$(awk '$1=="99%" {print $2}' <<<"$out")
  printf '%-28s %12s req/s   p99 %s\n' "$1" "$rps" "$p99" >&2
  echo "$rps"
}
echo "== HTTP on loopback, 64 connections, ${secs}s each (2 cores shared with the load generator)" >&2
k=$(run_wrk "korvex-server users/me" "$origin/api/v1/users/me" "Authorization: Bearer $token")
n=$(run_wrk "nginx static 200 B" "http://127.0.0.1:$nport/static.txt")
python3 -c "print(f'ratio korvex/nginx: {$k/$n:.2f}')" >&2

echo "== 1,000 open notification streams" >&2
rss() { awk '/VmRSS/ {print $2}' /proc/"$spid"/status; }
threads() { awk '/Threads/ {print $2}' /proc/"$spid"/status; }
before_rss=$(rss); before_threads=$(threads)
node --experimental-websocket "$root/bench/server/streams.mjs" "$origin" "$token" 1000 "$spid" >&2

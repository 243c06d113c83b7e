#!/bin/sh
# Requests per second of the preview server (`orivex-studio serve`) against
# nginx serving the same folder on loopback, measured with wrk in the same run.
# Files: one 4 MB picture and one 1 MB HTML page, as in an exported package.
#   bench/preview_server.sh [SECONDS] [CONNECTIONS]
# Needs wrk and nginx (Debian packages) and a built build/orivex-studio
# (ORIVEX_BINARY overrides). Every request is sent with "Connection: close":
# the preview server answers one request per connection, so nginx is measured
# on the same footing; a second table shows nginx with keep-alive for scale.
# BENCH_SMOKE=1 measures 1 s each; BENCH_OUT moves the work folder (default
# bench/out). A run fails when a server answers no request or with an error.
set -eu
cd "$(dirname "$0")/.."
if [ "${BENCH_SMOKE:-}" = 1 ]; then default_seconds=1; else default_seconds=10; fi
seconds=${1:-$default_seconds}
connections=${2:-8}
binary=${ORIVEX_BINARY:-build/orivex-studio}
work=${BENCH_OUT:-$(pwd)/bench/out}/preview
site=$work/site
mkdir -p "$site/assets"
[ -f "$site/assets/panorama.jpg" ] || head -c 4194304 /dev/urandom > "$site/assets/panorama.jpg"
[ -f "$site/index.html" ] || python3 -c "
import random
random.seed(1)
words = ['scene','tour','panorama','hotspot','<div class=\"viewer\">','</div>','lobby','floor','const','function']
out = []
size = 0
while size < 1048576:
    w = random.choice(words) + ' '
    out.append(w); size += len(w)
open('$site/index.html','w').write(('<!doctype html>' + ''.join(out))[:1048576])
"

# The preview server picks its own port and prints its address; nginx gets a
# port the system has just handed out as free.
nginx_port=$(python3 -c "import socket; s = socket.socket(); s.bind(('127.0.0.1', 0)); print(s.getsockname()[1])")
cat > "$work/nginx.conf" <<CONF
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  types { text/html html; image/jpeg jpg; }
  server {
    listen 127.0.0.1:$nginx_port;
    root $site;
    add_header Cache-Control no-store;
  }
}
CONF
nginx -c "$work/nginx.conf" -g 'daemon off;' &
nginx_pid=$!
"$binary" serve "$site" > "$work/serve.out" &
ours_pid=$!
trap 'kill $nginx_pid $ours_pid 2>/dev/null || true' EXIT
# Ready when each answers its page: the preview server once it printed its address.
ours=""
tries=0
until [ -n "$ours" ] && curl -sf -o /dev/null "${ours}index.html" && curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/index.html"; do
  tries=$((tries + 1))
  [ "$tries" -le 100 ] || { echo "a server did not start; nginx: $(cat "$work/nginx-error.log")" >&2; exit 1; }
  sleep 0.1
  ours=$(head -n 1 "$work/serve.out")
done
: > "$work/wrk.log"
: > "$work/failures"

# URL [extra wrk arguments] -> requests per second; wrk's report goes to wrk.log in the work folder.
# An answer other than 2xx, or no answer at all, is a failure (noted in failures, the run fails at
# its end); socket errors (time-outs on a busy machine) are only warned about.
rate() {
  wrk -t2 -c"$connections" -d"${seconds}s" "$@" > "$work/wrk.last" || echo "wrk failed for $1" >> "$work/failures"
  cat "$work/wrk.last" >> "$work/wrk.log"
  if grep -q "Non-2xx" "$work/wrk.last"; then
    echo "$1: $(grep "Non-2xx" "$work/wrk.last")" >> "$work/failures"
  fi
  if grep -q "Socket errors" "$work/wrk.last"; then
    echo "warning: $1: $(grep "Socket errors" "$work/wrk.last")" >&2
  fi
  if ! awk '/Requests\/sec/ && $2 > 0 { found = 1 } END { exit !found }' "$work/wrk.last"; then
    echo "$1: no request answered" >> "$work/failures"
    echo 0
    return
  fi
  awk '/Requests\/sec/ {print $2}' "$work/wrk.last"
}

printf '%-16s %14s %14s %8s\n' file "preview req/s" "nginx req/s" ratio
for file in assets/panorama.jpg index.html; do
  ours_rate=$(rate "${ours}$file" -H "Connection: close")
  theirs_rate=$(rate "http://127.0.0.1:$nginx_port/$file" -H "Connection: close")
  printf '%-16s %14s %14s %8s\n' "$file" "$ours_rate" "$theirs_rate" "$(awk -v a="$ours_rate" -v b="$theirs_rate" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
done
echo
echo "nginx with keep-alive (not comparable: the preview server closes every connection):"
for file in assets/panorama.jpg index.html; do
  printf '%-16s %14s\n' "$file" "$(rate "http://127.0.0.1:$nginx_port/$file")"
done
if [ -s "$work/failures" ]; then
  echo "failed:" >&2
  cat "$work/failures" >&2
  exit 1
fi

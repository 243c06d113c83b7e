#!/bin/sh
# Requests per second of the preview server (`orivex-studio serve`) against
# nginx serving the same folder on loopback, measured with wrk in the same run.
# Files: one 4 MB picture and one 1 MB HTML page, as in an exported package.
#   bench/preview_server.sh [SECONDS] [CONNECTIONS]
# Needs wrk and nginx (Debian packages) and a built build/orivex-studio
# (ORIVEX_BINARY overrides). Every request is sent with "Connection: close":
# the preview server answers one request per connection, so nginx is measured
# on the same footing; a second table shows nginx with keep-alive for scale.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-10}
connections=${2:-8}
binary=${ORIVEX_BINARY:-build/orivex-studio}
work=$(pwd)/bench/out/preview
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

ours_port=18431
nginx_port=18432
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
"$binary" serve "$site" --port $ours_port > "$work/serve.out" &
ours_pid=$!
trap 'kill $nginx_pid $ours_pid 2>/dev/null || true' EXIT
sleep 1
: > "$work/wrk.log"

rate() {  # URL [extra wrk arguments] -> requests per second; wrk's report goes to bench/out/preview/wrk.log
  wrk -t2 -c"$connections" -d"${seconds}s" "$@" > "$work/wrk.last"
  cat "$work/wrk.last" >> "$work/wrk.log"
  if grep -q -e "Non-2xx" -e "Socket errors" "$work/wrk.last"; then
    echo "warning: errors for $1: $(grep -e "Non-2xx" -e "Socket errors" "$work/wrk.last" | tr '\n' ' ')" >&2
  fi
  awk '/Requests\/sec/ {print $2}' "$work/wrk.last"
}

printf '%-16s %14s %14s %8s\n' file "preview req/s" "nginx req/s" ratio
for file in assets/panorama.jpg index.html; do
  ours=$(rate "http://127.0.0.1:$ours_port/$file" -H "Connection: close")
  theirs=$(rate "http://127.0.0.1:$nginx_port/$file" -H "Connection: close")
  printf '%-16s %14s %14s %8s\n' "$file" "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')"
done
echo
echo "nginx with keep-alive (not comparable: the preview server closes every connection):"
for file in assets/panorama.jpg index.html; do
  printf '%-16s %14s\n' "$file" "$(rate "http://127.0.0.1:$nginx_port/$file")"
done
